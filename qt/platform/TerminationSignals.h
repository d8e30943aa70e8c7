#pragma once

#include <functional>

class QObject;

namespace zelvor {

// Makes SIGTERM, SIGINT and SIGHUP (unless the program was started to outlive its terminal) ask the
// program to close: the signal only writes into a pipe, and the event loop, reading it, calls onRequest.
// The watch lives as long as owner.
void watchTerminationSignals(QObject& owner, std::function<void()> onRequest);

} // namespace zelvor
