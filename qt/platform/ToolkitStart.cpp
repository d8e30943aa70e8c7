#include "qt/platform/ToolkitStart.h"

#include "core/FatalError.h"
#include "qt/platform/FatalErrorBox.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zelvor {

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

} // namespace

bool hasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, minimal and the like need no display.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

void endWithoutDisplay()
{
    [[maybe_unused]] const auto written = write(STDERR_FILENO, noDisplayMessage.data(), noDisplayMessage.size());
    std::_Exit(-1);
}

void routeToolkitMessages()
{
    qInstallMessageHandler(quietMessages);
}

std::unique_ptr<QApplication> startToolkit(int& argc, char** argv)
{
    struct sigaction onTimeout {};
    onTimeout.sa_handler = onToolkitStartTimeout;
    sigemptyset(&onTimeout.sa_mask);
    struct sigaction before {};
    sigaction(SIGALRM, &onTimeout, &before);
    alarm(toolkitStartLimitSeconds);
    auto application = std::make_unique<QApplication>(argc, argv);
    alarm(0);
    sigaction(SIGALRM, &before, nullptr);
    return application;
}

} // namespace zelvor
