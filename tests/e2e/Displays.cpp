#include "tests/e2e/Displays.h"

#include "tests/e2e/XHarness.h"

#include <filesystem>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace e2e {
namespace {

constexpr int firstSpareNumber = 300;
constexpr int lastSpareNumber = 399;
const std::string socketFolder = "/tmp/.X11-unix";

} // namespace

std::string displayName(int number)
{
    std::string name = ":";
    name += std::to_string(number);
    return name;
}

std::string socketPath(int number)
{
    return socketFolder + "/X" + std::to_string(number);
}

int unusedDisplayNumber()
{
    for (int number = firstSpareNumber; number <= lastSpareNumber; ++number) {
        if (!std::filesystem::exists(socketPath(number)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return number;
    }
    throw std::runtime_error("no free X display number between " + std::to_string(firstSpareNumber) + " and " +
                             std::to_string(lastSpareNumber));
}

FakeDisplay::FakeDisplay(Answer answer)
    : m_number(unusedDisplayNumber())
    , m_path(socketPath(m_number))
{
    std::filesystem::create_directories(socketFolder);
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    m_path.copy(address.sun_path, sizeof address.sun_path - 1);
    // A connection waits in the backlog, accepted by the system, until the program takes it: if it never
    // does, the client's greeting is never answered.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 8) != 0) {
        ::close(m_socket);
        throw std::runtime_error("cannot listen on " + m_path);
    }
    if (answer == Answer::Garbage)
        m_answering = std::jthread([this] { answerWithGarbage(); });
}

std::string FakeDisplay::name() const
{
    return displayName(m_number);
}

FakeDisplay::~FakeDisplay()
{
    // Wakes the thread waiting for a connection; it then ends.
    ::shutdown(m_socket, SHUT_RDWR);
    if (m_answering.joinable())
        m_answering.join();
    ::close(m_socket);
    ::unlink(m_path.c_str());
}

void FakeDisplay::answerWithGarbage()
{
    // What a web server might say: read as an X server's answer it announces a long reply that never comes.
    constexpr std::string_view garbage = "HTTP/1.1 400 Bad Request\r\nConnection: keep-alive\r\n\r\n";
    std::vector<int> connections;
    for (int connection; (connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        char greeting[64];
        [[maybe_unused]] const auto heard = ::read(connection, greeting, sizeof greeting);
        [[maybe_unused]] const auto said = ::write(connection, garbage.data(), garbage.size());
        connections.push_back(connection); // Held open: the client is left waiting for the rest.
    }
    for (int connection : connections)
        ::close(connection);
}

PrivateXServer::PrivateXServer()
    : m_number(unusedDisplayNumber())
{
    m_pid = m_processes.launch("Xvfb", {name(), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    const bool listening = XHarness::waitUntil(
        [&] { return std::filesystem::exists(socketPath(m_number)) || !m_processes.isRunning(m_pid); },
        std::chrono::seconds(10));
    if (!listening || !m_processes.isRunning(m_pid))
        throw std::runtime_error("Xvfb did not start on " + name() + ": " + m_processes.capturedStderr(m_pid));
}

std::string PrivateXServer::name() const
{
    return displayName(m_number);
}

void PrivateXServer::kill()
{
    m_processes.terminate(m_pid);
}

} // namespace e2e
