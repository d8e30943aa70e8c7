/*
 * Runs ThreadedSoundPlayer against a fake device and checks which steps the device saw, and in
 * what order. The test thread calls the player and sets the fake's switches, while open and
 * playUntilClosed hold the sound thread until a switch or a closing releases it. Both threads
 * share the fake's state under one mutex and wake each other through one condition variable. Each
 * test calls closeDevice before it reads the steps, so that the list also covers the end of the
 * device's life.
 */
#include "window/ThreadedSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace zelvor;

namespace {

using namespace std::chrono_literals;

// A device that takes any data but an empty one, and writes down what the sound thread and the player ask of
// it. Its opening can be held at a gate, as a sound server that is slow or hung holds it; playing ends as the
// test chooses.
class FakeDevice final : public SoundDevice {
public:
    bool keep(std::span<const std::uint8_t> wave) override { return !wave.empty(); }
    void start(std::size_t index) override { note("start " + std::to_string(index)); }
    void reportNoDevice(const char* reason) override { note(std::string("no device: ") + reason); }

    bool open(Opening opening) override
    {
        // Noted before the lock is taken, because note locks the same non-recursive mutex. It also
        // lets waitFor("open") return while the gate still holds the sound thread.
        note(opening == Opening::First ? "open" : "open again");
        std::unique_lock lock(m_mutex);
        // The wait gives up the mutex, so the test can still read steps and open the gate while
        // the sound thread is stuck here.
        m_changed.wait(lock, [this] { return !m_gateShut; });
        return m_opens;
    }
    void makeSoundsReady() override { note("ready"); }
    // Looks for an ending set by the test about once a millisecond, between waits for the closing.
    // A closing gives Asked; otherwise playing goes on until endPlaying has stored a value.
    Ending playUntilClosed(Waiting& waiting) override
    {
        while (!waiting.untilClosing(1ms)) {
            std::scoped_lock lock(m_mutex);
            if (m_ending) {
                const Ending ending = *m_ending;
                // Used up once, so that a device opened again after Lost keeps playing instead of
                // being lost again at once.
                m_ending.reset();
                return ending;
            }
        }
        return Ending::Asked;
    }
    void releaseSounds() override { note("release"); }
    void close(Ending) override { note("close"); }

    void shutGate()
    {
        set([this] { m_gateShut = true; });
    }
    void openGate()
    {
        set([this] { m_gateShut = false; });
    }
    void refuseToOpen()
    {
        set([this] { m_opens = false; });
    }
    void endPlaying(Ending ending)
    {
        set([this, ending] { m_ending = ending; });
    }

    std::vector<std::string> steps() const
    {
        std::scoped_lock lock(m_mutex);
        return m_steps;
    }
    // Waits until `step` has been written down `times` times.
    bool waitFor(const std::string& step, int times = 1)
    {
        std::unique_lock lock(m_mutex);
        // Counts from the start of the test, not from this call: a step that has already happened
        // satisfies it at once. After five seconds it gives false rather than hanging the test.
        return m_changed.wait_for(lock, 5s, [&] { return std::count(m_steps.begin(), m_steps.end(), step) >= times; });
    }

private:
    void note(std::string step)
    {
        set([&] { m_steps.push_back(std::move(step)); });
    }
    template<typename Change>
    void set(Change change)
    {
        std::scoped_lock lock(m_mutex);
        change();
        // Wakes all waiters, since the sound thread at the gate and a test in waitFor use the same
        // condition variable for different conditions.
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_steps;
    bool m_gateShut = false;
    bool m_opens = true;
    std::optional<Ending> m_ending;
};

struct Player {
    // Declared before the player, whose initializer uses it. The test keeps its own share to steer
    // the device and read its steps.
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    ThreadedSoundPlayer player{device, 1s};
};

const std::vector<std::uint8_t> someWave{1, 2, 3};

TEST(ThreadedSoundPlayer, numbersTheSoundsItKeepsAndGivesNoSoundForDataTheDeviceRefuses)
{
    Player p;
    // Handles count from 1 while the device's indexes count from 0, so handle 2 shows up below as
    // "start 1". Refused data uses up no number.
    EXPECT_EQ(p.player.prepare(someWave).handle, 1);
    EXPECT_TRUE(p.player.prepare({}).isNone());
    EXPECT_EQ(p.player.prepare(someWave).handle, 2);
    ASSERT_TRUE(p.player.openDevice());
    p.player.play(Sound{});
    p.player.play(Sound{3});
    p.player.play(Sound{2});
    EXPECT_TRUE(p.player.closeDevice());
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "start 1", "release", "close"}));
}

TEST(ThreadedSoundPlayer, dropsSoundsAskedForBeforeTheDeviceIsReadyOrAfterItClosed)
{
    Player p;
    const Sound sound = p.player.prepare(someWave);
    // The first of three plays that must leave no "start 0": before opening, during opening and
    // after closing.
    p.player.play(sound);
    p.device->shutGate();
    p.player.startOpening();
    ASSERT_TRUE(p.device->waitFor("open"));
    EXPECT_FALSE(p.player.waitUntilOpened(20ms));
    p.player.play(sound);
    p.device->openGate();
    EXPECT_TRUE(p.player.waitUntilOpened(5s));
    EXPECT_TRUE(p.player.isOpen());
    EXPECT_TRUE(p.player.closeDevice());
    EXPECT_FALSE(p.player.isOpen());
    p.player.play(sound);
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "release", "close"}));
}

TEST(ThreadedSoundPlayer, theSameSoundStartedManyTimesAtOneMomentIsHeardOnce)
{
    // Fifty blocks cleared at once would otherwise sound as one knock fifty times as loud, clipped. Another
    // sound at the same moment, or the same one a little later, is heard.
    Player p;
    const Sound knock = p.player.prepare(someWave);
    const Sound other = p.player.prepare(someWave);
    ASSERT_TRUE(p.player.openDevice());
    // These 49 plays count as one start. The play after the pause adds the second, while the other
    // sound keeps its own count.
    for (int i = 0; i < 49; ++i)
        p.player.play(knock);
    p.player.play(other);
    std::this_thread::sleep_for(20ms);
    p.player.play(knock);
    p.player.closeDevice();
    const std::vector<std::string> steps = p.device->steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "start 0"), 2);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "start 1"), 1);
}

TEST(ThreadedSoundPlayer, closingWhileTheDeviceIsStillOpeningWaitsUntilItHasOpenedAndClosed)
{
    Player p;
    p.player.prepare(someWave);
    p.device->shutGate();
    p.player.startOpening();
    ASSERT_TRUE(p.device->waitFor("open"));
    // The gate has to be opened from a second thread, because closeDevice blocks this one. The
    // lambda holds its own share of the device.
    std::thread slowServer([device = p.device] {
        std::this_thread::sleep_for(50ms);
        device->openGate();
    });
    // EXPECT, not ASSERT: a failed ASSERT would return before the join, and destroying a joinable
    // std::thread ends the program.
    EXPECT_TRUE(p.player.closeDevice(5s)) << "the sound thread was left inside the opening";
    slowServer.join();
    EXPECT_FALSE(p.player.isOpen());
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "release", "close"}));
}

TEST(ThreadedSoundPlayer, anOpeningThatHangsCostsTheCallerNoMoreThanTheLimitItGave)
{
    Player p;
    const Sound sound = p.player.prepare(someWave);
    p.device->shutGate();
    p.player.startOpening();
    EXPECT_FALSE(p.player.waitUntilOpened(50ms));
    // Taken after the 50 ms wait, so that only the fifty plays and the 100 ms closing count
    // against the one second.
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        p.player.play(sound);
    EXPECT_FALSE(p.player.closeDevice(100ms)) << "the device cannot have closed";
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "the caller was held up";
    // The thread left behind finishes on its own once the server answers.
    p.device->openGate();
    // A closing that ran out of time can be asked for again. The list below still holds one
    // release and one close, and no start from the fifty plays.
    EXPECT_TRUE(p.player.closeDevice(5s));
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "release", "close"}));
}

TEST(ThreadedSoundPlayer, withoutADeviceStaysSilentAndCanTryAgainLater)
{
    Player p;
    const Sound sound = p.player.prepare(someWave);
    p.device->refuseToOpen();
    EXPECT_FALSE(p.player.openDevice());
    EXPECT_FALSE(p.player.isOpen());
    p.player.play(sound);
    EXPECT_TRUE(p.player.closeDevice(1s));
    // A failed opening is followed by no ready, release or close, yet closeDevice still reports
    // success.
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open"}));
}

TEST(ThreadedSoundPlayer, aLostDeviceIsOpenedAgainAndDropsTheSoundsAskedForMeanwhile)
{
    Player p;
    const Sound sound = p.player.prepare(someWave);
    ASSERT_TRUE(p.player.openDevice());
    // Shut before the device is lost; otherwise the second opening could be over before the test
    // sees the player closed.
    p.device->shutGate();
    p.device->endPlaying(SoundDevice::Ending::Lost);
    ASSERT_TRUE(p.device->waitFor("open again"));
    EXPECT_FALSE(p.player.isOpen());
    p.player.play(sound);
    p.device->openGate();
    // The first opening already wrote one "ready", so the second one is what shows that the device
    // is back.
    ASSERT_TRUE(p.device->waitFor("ready", 2));
    EXPECT_TRUE(p.player.waitUntilOpened(5s));
    std::this_thread::sleep_for(10ms);
    p.player.play(sound);
    EXPECT_TRUE(p.player.closeDevice());
    // The single "start 0" after the second "ready" comes from the later play; the one asked for
    // at the shut gate was dropped, not kept for later.
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "release", "close", "open again", "ready",
                                                           "start 0", "release", "close"}));
}

TEST(ThreadedSoundPlayer, aDeviceThatFailsWhilePlayingLeavesTheGameSilentForGood)
{
    Player p;
    const Sound sound = p.player.prepare(someWave);
    ASSERT_TRUE(p.player.openDevice());
    p.device->endPlaying(SoundDevice::Ending::Failed);
    // Starts the pause only once the device has closed. Unlike Lost, Failed must leave no "open
    // again" in the list.
    ASSERT_TRUE(p.device->waitFor("close"));
    // Long past the time a lost device would have been tried again.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(p.player.isOpen());
    p.player.play(sound);
    EXPECT_TRUE(p.player.closeDevice(1s));
    EXPECT_EQ(p.device->steps(), (std::vector<std::string>{"open", "ready", "release", "close"}));
}

} // namespace
