#include "qt/platform/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace zelvor {

namespace {

// A signal only writes a byte into this pipe; the event loop reads it and closes the window.
int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signalPipe[1], &byte, 1);
}

} // namespace

void watchTerminationSignals(QObject& owner, std::function<void()> onRequest)
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, [onRequest = std::move(onRequest)] {
        char bytes[16];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onRequest();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal ends the game as cleanly, unless the game was started to outlive it (nohup).
    // SIGQUIT keeps its core dump.
    struct sigaction onHangup {};
    sigaction(SIGHUP, nullptr, &onHangup);
    if (onHangup.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    // A parent may have started the game with these signals blocked, and the mask is inherited: they
    // would wait for ever. The threads the toolkit started already keep them blocked, so they come here.
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&handled, signal);
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

} // namespace zelvor
