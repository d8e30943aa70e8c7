/*
 * Tests openWebAddress against shell scripts that take the place of the system's commands.
 * FakeCommands points PATH at a temporary folder, add puts a script there, and given reads back
 * the addresses that script was started with. answerOf starts an opening and turns the event loop
 * until the callback has run. Each case compares the reported answer with what the scripts noted
 * down, so a right answer reached through the wrong command still fails.
 */
#include "qt/platform/WebAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <gtest/gtest.h>
#include <optional>

using namespace zelvor;

namespace {

// A stand-in for the desktop's opener or the registered browser command, on a PATH of its own: it
// writes down the address it was given and ends as it is told.
class FakeCommands {
public:
    // The old PATH is saved before the body replaces it. The new one holds just the temporary
    // folder, so the desktop's own commands are not found through it, and a case without a script
    // really lacks that command.
    FakeCommands()
        : m_path(qgetenv("PATH"))
    {
        qputenv("PATH", m_folder.path().toUtf8());
    }
    // PATH is put back here before the members, and with them the temporary folder, are destroyed.
    ~FakeCommands() { qputenv("PATH", m_path); }

    // The ending is shell code run after the address has been logged, so even a script that kills
    // itself leaves its note. The log is appended to, which makes a second start show up as a
    // second line.
    void add(const QString& name, const QString& ending)
    {
        QFile script(m_folder.filePath(name));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n%2\n")
                         .arg(m_folder.filePath(name + QStringLiteral(".log")), ending)
                         .toUtf8());
        // Closing writes out the buffered text, so the script is complete before it can be run.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A missing log means the command has not run and gives an empty list. The log ends in a
    // newline, so the empty piece after it is skipped: one start gives one entry.
    QStringList given(const QString& name) const
    {
        QFile log(m_folder.filePath(name + QStringLiteral(".log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};

// Runs the event loop until the opening has given its answer (or ten seconds have passed).
std::optional<bool> answerOf(std::string_view address)
{
    std::optional<bool> answer;
    openWebAddress(address, [&](bool opened) {
        EXPECT_FALSE(answer.has_value()) << "answered twice";
        answer = opened;
    });
    const QDeadlineTimer patience(10'000);
    while (!answer && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // After a timeout this is still empty, which equals neither true nor false, so the callers'
    // comparison fails in both cases.
    return answer;
}

TEST(OpeningAWebAddress, triesTheRegisteredBrowserCommandWhenTheOpenerFailsAndTellsWhetherThePageOpened)
{
    struct Case {
        const char* what;
        std::optional<QString> openerEnding; // None: there is no opener.
        bool browserPresent;
        bool opened;
        bool browserStarted;
    };
    const std::array cases{
        Case{"the opener succeeds", QStringLiteral("exit 0"), true, true, false},
        Case{"the opener ends in failure", QStringLiteral("exit 4"), true, true, true},
        Case{"the opener is killed", QStringLiteral("kill -9 $$"), true, true, true},
        Case{"the opener fails and there is no browser command", QStringLiteral("exit 3"), false, false, false},
        Case{"there is no opener", std::nullopt, true, true, true},
        Case{"there is neither", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps scripts and logs of the previous case out of this one.
        FakeCommands commands;
        if (c.openerEnding)
            commands.add(QStringLiteral("xdg-open"), *c.openerEnding);
        if (c.browserPresent)
            commands.add(QStringLiteral("x-www-browser"), QStringLiteral("exit 0"));

        EXPECT_EQ(answerOf("http://zelvor.example"), c.opened);
        if (c.openerEnding) {
            EXPECT_EQ(commands.given(QStringLiteral("xdg-open")), QStringList{QStringLiteral("http://zelvor.example")});
        }
        if (c.browserStarted) {
            // The browser is started and not waited for: its note comes when it comes.
            const QDeadlineTimer patience(10'000);
            while (commands.given(QStringLiteral("x-www-browser")).isEmpty() && !patience.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(commands.given(QStringLiteral("x-www-browser")),
                  c.browserStarted ? QStringList{QStringLiteral("http://zelvor.example")} : QStringList());
    }
}

TEST(OpeningAWebAddress, anEmptyAddressOpensNothing)
{
    FakeCommands commands;
    commands.add(QStringLiteral("xdg-open"), QStringLiteral("exit 0"));
    // The callback must still run and say false; an opening that never answers would fail here.
    EXPECT_EQ(answerOf(""), false);
    EXPECT_TRUE(commands.given(QStringLiteral("xdg-open")).isEmpty());
}

} // namespace
