#include "win32/platform/Platform.h"

#include "core/FatalError.h"
#include "win32/platform/FatalErrorBox.h"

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
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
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
