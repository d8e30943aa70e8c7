#include "qt/platform/StartupEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zelvor {

namespace {

// A toolkit setting that scales the window: its value divided by `unitsPerScale` is the scale.
struct ScaleSetting {
    const char* name;
    double unitsPerScale = 1;
    // One factor for each screen, separated by ';', each by order ("2;1") or by name ("HDMI-1=2").
    bool perScreen = false;
};

constexpr std::array scaleSettings{
    ScaleSetting{"QT_SCALE_FACTOR"}, ScaleSetting{"QT_SCREEN_SCALE_FACTORS", 1, true},
    ScaleSetting{"QT_FONT_DPI", 96}, // Dots per inch, 96 to the scale of 1.
};

// At this scale the window already spans 5512 x 4112 pixels. Far beyond it the toolkit spends
// gigabytes on the window, and at the extremes it draws no window at all.
constexpr double largestScale = 8;

bool isUsableScale(const QByteArray& text, double unitsPerScale)
{
    bool isNumber = false;
    const double scale = text.toDouble(&isNumber) / unitsPerScale;
    return isNumber && std::isfinite(scale) && scale > 0 && scale <= largestScale;
}

bool isUsable(const ScaleSetting& setting, const QByteArray& value)
{
    if (!setting.perScreen)
        return isUsableScale(value, setting.unitsPerScale);
    for (const QByteArray& factor : value.split(';')) {
        if (!factor.isEmpty() && !isUsableScale(factor.mid(factor.lastIndexOf('=') + 1), setting.unitsPerScale))
            return false;
    }
    return true;
}

extern "C" void letTheWriteFail(int) {}

// As many descriptors as the toolkit opens at once while it starts, the display connection and the
// wake-up pipes of its first threads among them. With one fewer free it stops in a trap.
constexpr int descriptorsToStart = 7;

} // namespace

void openMissingStandardStreams()
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // The lower streams are open by now, so /dev/null takes this stream's number.
        if (fcntl(stream, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

void letWritesToClosedPipesFail()
{
    // A handler that does nothing, rather than ignoring the signal: the write then fails, and a program
    // started from here still gets the signal's default.
    struct sigaction current {};
    sigaction(SIGPIPE, nullptr, &current);
    if (current.sa_handler == SIG_DFL) {
        struct sigaction onBrokenPipe {};
        onBrokenPipe.sa_handler = letTheWriteFail;
        sigemptyset(&onBrokenPipe.sa_mask);
        onBrokenPipe.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &onBrokenPipe, nullptr);
    }
}

void dropUnusableScaleSettings()
{
    for (const ScaleSetting& setting : scaleSettings) {
        if (!qEnvironmentVariableIsSet(setting.name))
            continue;
        const QByteArray value = qgetenv(setting.name);
        if (isUsable(setting, value))
            continue;
        // Taken away for good: the toolkit may read it again when a screen is added.
        qunsetenv(setting.name);
        std::fprintf(stderr,
                     "zelvor-blocks: ignoring %s: its value does not scale the window by a number above 0 and at "
                     "most %g; starting at scale 1\n",
                     setting.name, largestScale);
    }
    std::fflush(stderr);
}

void requireFreeDescriptors()
{
    // Opened for the count and closed at once: the toolkit opens its own in the same place.
    std::array<int, descriptorsToStart> opened{};
    int free = 0;
    for (int& descriptor : opened) {
        descriptor = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            break;
        ++free;
    }
    for (int i = 0; i < free; ++i)
        close(opened[static_cast<std::size_t>(i)]);
    if (free == descriptorsToStart)
        return;
    std::fprintf(stderr,
                 "zelvor-blocks: cannot start: too few files may be open (ulimit -n): %d more, and the toolkit needs "
                 "%d for its display connection and pipes\n",
                 free, descriptorsToStart);
    std::fflush(stderr);
    std::_Exit(-1);
}

bool fewDescriptorsToSpare()
{
    constexpr rlim_t plentyOfDescriptors = 64;
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < plentyOfDescriptors;
}

} // namespace zelvor
