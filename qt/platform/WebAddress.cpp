#include "qt/platform/WebAddress.h"

#include "qt/platform/QtText.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zelvor {

namespace {

// A program started from here gets the standard streams and nothing else. The libraries under the
// game open descriptors without closing them on exec, the sound output's among them, and the browser
// would otherwise keep them open as long as it runs.
void keepDescriptorsFromChildren()
{
    constexpr unsigned firstAfterStandardStreams = 3;
    if (close_range(firstAfterStandardStreams, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 cannot mark them all at once.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        const int descriptor = std::atoi(entry->path().filename().c_str());
        if (descriptor >= static_cast<int>(firstAfterStandardStreams))
            fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
    }
}

} // namespace

void openWebAddress(std::string_view address, std::function<void(bool opened)> done)
{
    if (address.empty()) {
        done(false);
        return;
    }
    const QString url = toQString(address);
    // Should the program end first, the opener ends with it; a browser it has started goes on.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // The opener failed: the system's registered browser command gets the address instead.
    const auto fallBack = [opener, url, done] {
        opener->deleteLater();
        done(QProcess::startDetached(QStringLiteral("x-www-browser"), {url}));
    };
    const auto ended = [opener, fallBack, done](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) {
            fallBack();
            return;
        }
        opener->deleteLater();
        done(true);
    };
    QObject::connect(opener, &QProcess::finished, opener, ended);
    QObject::connect(opener, &QProcess::errorOccurred, opener, [fallBack](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fallBack();
    });
    keepDescriptorsFromChildren();
    opener->start();
}

} // namespace zelvor
