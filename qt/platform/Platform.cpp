#include "qt/platform/Platform.h"

#include "core/FatalError.h"
#include "qt/platform/FatalErrorBox.h"
#include "qt/platform/LargePageHeap.h"
#include "qt/platform/LegacyWindowTitles.h"
#include "qt/platform/StartupEnvironment.h"
#include "qt/platform/TerminationSignals.h"
#include "qt/platform/TextLanguage.h"
#include "qt/platform/ToolkitStart.h"

#include <QFontDatabase>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace zelvor {

void Platform::start()
{
    if (m_application)
        return;
    routeToolkitMessages();
    if (!hasDisplay())
        endWithoutDisplay();
    dropUnusableScaleSettings();
    requireFreeDescriptors();
    drawTextsInSimplifiedChinese();
    // Under Wayland the desktop finds the window's name and icon by its app id, which names the desktop
    // entry the packages install (desktop/zelvor-blocks.desktop.in), whatever the binary is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvor-blocks"));
    // Qt reads these while it starts. They are set for this program only and taken back once Qt
    // runs, so that a browser opened from the link does not inherit them; a value the user set stays.
    // - Qt's own event dispatcher waits with nanosecond timeouts where the GLib one rounds every wait
    //   up to a whole millisecond, which would make many of the canvas's ticks a millisecond late.
    // - Through shared memory every repaint waits for the X server to answer before the next one may
    //   paint: a round trip and two thread wake-ups for each tick that moves a sprite. The canvas
    //   repaints small areas, which cost less sent over the connection.
    std::vector<const char*> setHere;
    for (const char* name : {"QT_NO_GLIB", "QT_XCB_NO_MITSHM"}) {
        if (!qEnvironmentVariableIsSet(name)) {
            qputenv(name, "1");
            setHere.push_back(name);
        }
    }
    // Before the toolkit takes its first large blocks.
    layHeapOnLargePages();
    m_application = startToolkit(m_argc, m_argv);
    for (const char* name : setHere)
        qunsetenv(name);
    // Under a low limit on open files (ulimit -n 10) the fonts are read now, while descriptors are
    // free: a thread the toolkit has just started takes its own soon after, and the font library would
    // then fail to open its configuration and the window would show its text in a wrong font.
    if (fewDescriptorsToSpare())
        (void)QFontDatabase::families();
    m_keys = new HeldKeys(m_application.get());
    LegacyWindowTitles::watchAll();
    setFatalErrorReporter(showFatalErrorBox);
    watchTerminationSignals(*m_application, [this] {
        if (m_onTerminationRequest)
            m_onTerminationRequest();
        else
            QApplication::closeAllWindows();
    });
}

Platform::~Platform()
{
    setFatalErrorReporter({});
    // Qt's Wayland plugin may deadlock while it is torn down: its event thread waits for a read that the
    // main thread has prepared and never finishes, and the main thread waits for that thread. Everything
    // the game had to do is done by now, so the toolkit is left for the system to reclaim with the process.
    if (m_application && QGuiApplication::platformName() == QLatin1String("wayland"))
        (void)m_application.release();
}

void Platform::runEventLoop()
{
    QApplication::exec();
}

int Platform::finish(int status)
{
    if (m_finished)
        return status;
    m_finished = true;
    if (m_endHook)
        m_endHook();
    // A sound server that does not answer keeps the sound thread waiting on it, maybe for good. The
    // program does not wait with it: past a short while it ends at once, without running the
    // destructors of the libraries that thread is still inside.
    if (!m_sound.closeDevice(SoundPlayer::closingPatience)) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}

} // namespace zelvor
