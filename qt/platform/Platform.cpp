#include "qt/platform/Platform.h"

#include "core/FatalError.h"
#include "qt/platform/LegacyWindowTitles.h"
#include "qt/platform/StartupEnvironment.h"
#include "qt/platform/TextLanguage.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QMessageBox>
#include <QSocketNotifier>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

namespace {

// Both desktops the game runs on are named, in the game's language and in English.
constexpr std::string_view noDisplayExplanation =
    "zelvor-blocks: 无法打开游戏窗口：没有可用的显示（请把 DISPLAY 设为正在运行的 X 服务器，或把 WAYLAND_DISPLAY "
    "设为正在运行的 Wayland 合成器）。\n"
    "zelvor-blocks: cannot open the game window: no display is available (set DISPLAY to a running X server, or "
    "WAYLAND_DISPLAY to a running Wayland compositor).\n";

// A display that takes the connection but never answers would keep the toolkit waiting inside its
// start for good. On a display that answers, the toolkit is ready within a fraction of a second, and
// within seconds even over a slow network; if it is not ready after this long, the program ends with
// the no-display error.
constexpr unsigned toolkitStartLimitSeconds = 8;

// The text of a fatal error for a terminal: line feeds only.
constexpr std::string forTerminal(const std::string& text)
{
    std::string plain;
    for (char c : text) {
        if (c != '\r')
            plain += c;
    }
    return plain;
}

constexpr std::string noDisplayText()
{
    return forTerminal(fatalErrorText(FatalMessage::startupWindowFailed)) + std::string(noDisplayExplanation);
}

// Put together at compile time, so that a signal handler may write it.
constexpr auto noDisplayMessage = [] {
    std::array<char, noDisplayText().size()> message{};
    std::ranges::copy(noDisplayText(), message.begin());
    return message;
}();

[[noreturn]] void endWithoutDisplay()
{
    [[maybe_unused]] const auto written = write(STDERR_FILENO, noDisplayMessage.data(), noDisplayMessage.size());
    std::_Exit(-1);
}

extern "C" void onToolkitStartTimeout(int)
{
    endWithoutDisplay();
}

// The start-up error for a platform plugin of the toolkit that could not be loaded, naming it.
[[noreturn]] void endWithoutPlatformPlugin()
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString plugin = asked.isEmpty() ? QStringLiteral("xcb") : asked;
    std::fputs(forTerminal(fatalErrorText(FatalMessage::startupWindowFailed)).c_str(), stderr);
    std::fprintf(stderr,
                 "zelvor-blocks: cannot open the game window: the Qt platform plugin \"%s\" could not be loaded.\n",
                 qPrintable(plugin));
    std::fflush(stderr);
    std::_Exit(-1);
}

// Normal runs print nothing: the toolkit's warnings stay quiet unless asked for. What the toolkit
// reports about the display becomes the game's own message, and a fatal message from it becomes the
// game's start-up error instead of an abort.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool aboutDisplay = context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0;
    if (aboutDisplay && message.startsWith(QLatin1String("could not connect to display")))
        endWithoutDisplay();
    // The toolkit ends the program itself, with status 1, once it has said this.
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        std::fputs("zelvor-blocks: the display connection was lost; the game cannot go on.\n", stderr);
        std::fflush(stderr);
    }
    if (type == QtFatalMsg) {
        // The plugin's failure is told first: its message lists the plugins there are, and one of
        // them has "display" in its name.
        if (message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive))
            endWithoutPlatformPlugin();
        if (message.contains(QLatin1String("display"), Qt::CaseInsensitive))
            endWithoutDisplay();
        std::fputs(forTerminal(fatalErrorText(message.toStdString())).c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(-1);
    }
    if (std::getenv("ZELVOR_VERBOSE"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A signal only writes a byte into this pipe; the event loop reads it and closes the window.
int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = write(g_signalPipe[1], &byte, 1);
}

} // namespace

void showFatalErrorBox(const std::string& caption, const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(forTerminal(text)),
                    QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, minimal and the like need no display.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

void Platform::start()
{
    if (m_application)
        return;
    qInstallMessageHandler(quietMessages);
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
    //   up to a whole millisecond, which would make many ball steps a millisecond late.
    // - Through shared memory every repaint waits for the X server to answer before the next one may
    //   paint: a round trip and two thread wake-ups for each ball step. The canvas repaints small
    //   areas, which cost less sent over the connection.
    std::vector<const char*> setHere;
    for (const char* name : {"QT_NO_GLIB", "QT_XCB_NO_MITSHM"}) {
        if (!qEnvironmentVariableIsSet(name)) {
            qputenv(name, "1");
            setHere.push_back(name);
        }
    }
    startToolkit();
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
    watchTerminationSignals();
}

void Platform::startToolkit()
{
    struct sigaction onTimeout {};
    onTimeout.sa_handler = onToolkitStartTimeout;
    sigemptyset(&onTimeout.sa_mask);
    struct sigaction before {};
    sigaction(SIGALRM, &onTimeout, &before);
    alarm(toolkitStartLimitSeconds);
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
    alarm(0);
    sigaction(SIGALRM, &before, nullptr);
}

void Platform::watchTerminationSignals()
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, m_application.get());
    QObject::connect(notifier, &QSocketNotifier::activated, m_application.get(), [this] {
        char bytes[16];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (m_onTerminationRequest)
            m_onTerminationRequest();
        else
            QApplication::closeAllWindows();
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
    constexpr auto closingPatience = std::chrono::milliseconds(100);
    if (!m_sound.closeDevice(closingPatience)) {
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}
