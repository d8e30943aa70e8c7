#pragma once

#include "Host.h"

// The host that startProgram (or a test) handed in, for the game's own files.
Host& gameHost();
