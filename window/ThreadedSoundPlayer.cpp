#include "window/ThreadedSoundPlayer.h"
#include "window/SoundRules.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

// How soon a lost device is tried again: a sound server that comes back is heard again well within a second.
constexpr auto reopenEvery = std::chrono::milliseconds(200);

} // namespace

// What the player and its sound thread share. The thread holds it too, so that a thread left stuck in a sound
// server that never answers outlives the player safely. The lock is never held across a call into the device
// that may wait on the server.
struct ThreadedSoundPlayer::Shared : SoundDevice::Waiting {
    enum class Phase { Closed, Opening, Open };

    explicit Shared(std::shared_ptr<SoundDevice> soundDevice)
        : device(std::move(soundDevice))
    {
    }

    std::shared_ptr<SoundDevice> device;
    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Closed;
    bool threadRunning = false;
    bool closeAsked = false;
    // Set once the device is open and the sounds ready for it; play() reads only this until then.
    std::atomic<bool> ready = false;
    // When each kept sound last started.
    std::vector<std::optional<std::chrono::steady_clock::time_point>> started;

    bool untilClosing(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return closeAsked; });
    }

    // The sound thread: opens the device and keeps it open until asked to close it. A device that is lost
    // meanwhile is closed and opened again as soon as it can be; sounds asked for until then are dropped, as
    // before the first opening.
    void run()
    {
        using Ending = SoundDevice::Ending;
        bool lost = false;
        std::unique_lock lock(mutex);
        while (!closeAsked) {
            lock.unlock();
            const bool opened = device->open(lost ? SoundDevice::Opening::AfterLoss : SoundDevice::Opening::First);
            lock.lock();
            if (!opened) {
                if (!lost)
                    break;
                phase = Phase::Closed;
                changed.wait_for(lock, reopenEvery, [this] { return closeAsked; });
                phase = Phase::Opening;
                continue;
            }
            device->makeSoundsReady();
            phase = Phase::Open;
            ready = !closeAsked;
            changed.notify_all();
            lock.unlock();
            const Ending ending = device->playUntilClosed(*this);
            lock.lock();
            ready = false;
            device->releaseSounds();
            lock.unlock();
            device->close(ending);
            lock.lock();
            lost = ending == Ending::Lost;
            phase = lost ? Phase::Opening : Phase::Closed;
            if (ending == Ending::Failed)
                break;
        }
        phase = Phase::Closed;
        threadRunning = false;
        changed.notify_all();
    }
};

ThreadedSoundPlayer::ThreadedSoundPlayer(std::shared_ptr<SoundDevice> device, std::chrono::milliseconds closingPatience)
    : m_shared(std::make_shared<Shared>(std::move(device)))
    , m_closingPatience(closingPatience)
{
}

ThreadedSoundPlayer::~ThreadedSoundPlayer()
{
    closeDevice(m_closingPatience);
}

Sound ThreadedSoundPlayer::prepare(std::span<const std::uint8_t> wave)
{
    std::scoped_lock lock(m_shared->mutex);
    if (!m_shared->device->keep(wave))
        return {};
    m_shared->started.emplace_back();
    return {static_cast<int>(m_shared->started.size())};
}

void ThreadedSoundPlayer::startOpening()
{
    std::scoped_lock lock(m_shared->mutex);
    if (m_shared->threadRunning)
        return;
    if (!m_shared->device->prepareClosing())
        return;
    try {
        std::thread([shared = m_shared] { shared->run(); }).detach();
    } catch (const std::system_error& error) {
        m_shared->device->reportNoDevice(error.what());
        return;
    }
    m_shared->threadRunning = true;
    m_shared->closeAsked = false;
    m_shared->phase = Shared::Phase::Opening;
}

bool ThreadedSoundPlayer::waitUntilOpened(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait_for(lock, limit, [this] { return m_shared->phase != Shared::Phase::Opening; });
    return m_shared->phase == Shared::Phase::Open;
}

bool ThreadedSoundPlayer::openDevice()
{
    startOpening();
    return waitUntilOpened(std::chrono::hours(1));
}

bool ThreadedSoundPlayer::closeDevice(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->ready = false;
    if (!m_shared->threadRunning)
        return true;
    m_shared->closeAsked = true;
    m_shared->device->closeRequested();
    m_shared->changed.notify_all();
    // A device still opening is waited for too, within the same limit: the thread closes it as soon as it has
    // opened, and a program that ended while its sound thread was still inside the audio system's opening
    // could crash on its way out.
    return m_shared->changed.wait_for(lock, limit, [this] { return !m_shared->threadRunning; });
}

bool ThreadedSoundPlayer::isOpen() const
{
    return m_shared->ready;
}

void ThreadedSoundPlayer::play(const Sound& sound)
{
    if (!m_shared->ready)
        return;
    std::scoped_lock lock(m_shared->mutex);
    auto& started = m_shared->started;
    if (sound.handle <= 0 || sound.handle > static_cast<int>(started.size()))
        return;
    const auto index = static_cast<std::size_t>(sound.handle - 1);
    // The same sound started again at the same moment (many sprites destroyed at once, each with it) would
    // only add up to one sound many times as loud, clipped: it is heard once.
    const auto now = std::chrono::steady_clock::now();
    if (started[index] && now - *started[index] < sameSoundMoment)
        return;
    started[index] = now;
    m_shared->device->start(index);
}

} // namespace zelvor
