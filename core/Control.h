#pragma once

namespace zelvor {

// The main window and its controls, as the game and the window description name them.
enum class Control { MainWindow, HomeLink, InstructionsLabel, PaddleTemplate, BlockTemplate, BallTemplate, Canvas };

} // namespace zelvor
