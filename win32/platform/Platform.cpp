#include "win32/platform/Platform.h"

#include "core/FatalError.h"
#include "win32/platform/FatalErrorBox.h"
#include "win32/platform/MessageLoops.h"
#include "win32/platform/TickTimer.h"

#include <cstdio>
#include <cstdlib>

namespace zelvor {

void Platform::start()
{
    setFatalErrorReporter(showFatalErrorBox);
}

Platform::~Platform()
{
    setFatalErrorReporter({});
}

void Platform::runEventLoop()
{
    // The loop waits on the canvas's timer itself: a tick then needs no helper thread and no message.
    // Once woken for messages it takes all that are there, as a plain message loop would.
    const MessageLoops::Own ownLoop;
    MSG message;
    for (;;) {
        HANDLE timers[TickTimer::maxWaited];
        const auto count = static_cast<DWORD>(TickTimer::waitHandles(timers));
        const DWORD woke = MsgWaitForMultipleObjectsEx(count, timers, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke < WAIT_OBJECT_0 + count) {
            TickTimer::fire(woke - WAIT_OBJECT_0);
            continue;
        }
        if (woke == WAIT_FAILED) {
            // Waiting for messages alone still works: the timers post.
            const MessageLoops::Nested messagesOnly;
            if (GetMessageW(&message, nullptr, 0, 0) <= 0)
                return;
            dispatch(message);
            continue;
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            MessageLoops::messageTaken();
            if (message.message == WM_QUIT)
                return;
            dispatch(message);
        }
    }
}

void Platform::dispatch(const MSG& message)
{
    const bool keyboard = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
    if (keyboard && m_keyboardFilter && m_keyboardFilter(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int Platform::finish(int status)
{
    if (m_finished)
        return status;
    m_finished = true;
    if (m_endHook)
        m_endHook();
    // A sound device that does not answer keeps the sound thread waiting on it, maybe for good. The
    // program does not wait with it: past a short while it ends at once. The window is gone by then;
    // nobody waits on the wait.
    if (!m_sound.closeDevice(SoundPlayer::closingPatience)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace zelvor
