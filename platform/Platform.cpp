#include "Platform.h"

#include "FatalError.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* noDisplayExplanation =
    "zelvor-blocks: cannot open the game window: no display is available (set DISPLAY to a running X server).\n";

// The text of a fatal error for a terminal: line feeds only.
std::string forTerminal(const std::string& text)
{
    std::string plain;
    for (char c : text) {
        if (c != '\r')
            plain += c;
    }
    return plain;
}

[[noreturn]] void endWithoutDisplay()
{
    std::fputs(forTerminal(fatalErrorText(FatalMessage::startupWindowFailed)).c_str(), stderr);
    std::fputs(noDisplayExplanation, stderr);
    std::fflush(stderr);
    std::_Exit(-1);
}

// Normal runs print nothing: the toolkit's warnings stay quiet unless asked for, and a fatal message
// from it becomes the game's own start-up error instead of an abort.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        if (message.contains(QLatin1String("display"), Qt::CaseInsensitive) ||
            message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive))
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
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(forTerminal(text)), QMessageBox::Ok);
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
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
    for (const char* name : setHere)
        qunsetenv(name);
    m_keys = new HeldKeys(m_application.get());
    setFatalErrorReporter(showFatalErrorBox);
    watchTerminationSignals();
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
}

Platform::~Platform()
{
    setFatalErrorReporter({});
}

void Platform::runEventLoop()
{
    QApplication::exec();
}

int Platform::finish(int status)
{
    if (!m_finished) {
        m_finished = true;
        if (m_endHook)
            m_endHook();
        if (std::getenv("ZELVOR_TRACE_END_HOOK"))
            std::fputs("zelvor-blocks: end hook ran\n", stderr);
        m_sound.closeDevice();
    }
    return status;
}
