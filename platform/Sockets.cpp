#include "platform/Sockets.h"

#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
using Socket = int;
constexpr Socket kNoSocket = -1;
#endif

namespace tolvane::platform {
namespace {

#ifdef _WIN32
struct WinsockUse {
    WinsockUse() { ok = WSAStartup(MAKEWORD(2, 2), &data) == 0; }
    ~WinsockUse()
    {
        if (ok)
            WSACleanup();
    }
    WSADATA data{};
    bool ok = false;
};
void CloseSocket(Socket s) { closesocket(s); }
int WaitReadable(Socket s, int milliseconds)
{
    WSAPOLLFD wait = {s, POLLRDNORM, 0};
    return WSAPoll(&wait, 1, milliseconds);
}
#else
struct WinsockUse {
    bool ok = true;
};
void CloseSocket(Socket s) { close(s); }
int WaitReadable(Socket s, int milliseconds)
{
    pollfd wait = {s, POLLIN, 0};
    return poll(&wait, 1, milliseconds);
}
#endif

class OwnedSocket {
public:
    explicit OwnedSocket(Socket s) : m_socket(s) {}
    ~OwnedSocket()
    {
        if (m_socket != kNoSocket)
            CloseSocket(m_socket);
    }
    OwnedSocket(const OwnedSocket&) = delete;
    OwnedSocket& operator=(const OwnedSocket&) = delete;
    Socket Get() const { return m_socket; }

private:
    Socket m_socket;
};

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Sends a whole request; a blocking socket, so each send takes what it can.
bool SendAll(Socket s, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const auto sent = send(s, data.data() + done, static_cast<int>(data.size() - done), 0);
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

std::optional<std::string> Exchange(const std::string& host, int port, const std::string& request, int type,
                                    bool (*enough)(const std::string&), int seconds)
{
    WinsockUse use;
    if (!use.ok)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    std::optional<std::string> answer;
    for (addrinfo* at = found; at && !answer; at = at->ai_next) {
        OwnedSocket s(socket(at->ai_family, at->ai_socktype, at->ai_protocol));
        if (s.Get() == kNoSocket)
            continue;
        if (connect(s.Get(), at->ai_addr, static_cast<int>(at->ai_addrlen)) != 0 || !SendAll(s.Get(), request))
            continue;
        std::string received;
        while (true) {
            const int ready = WaitReadable(s.Get(), MillisecondsLeft(deadline));
            if (ready <= 0)
                break;
            char buffer[4096];
            const auto got = recv(s.Get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
            if (!enough || enough(received))
                break;
        }
        if (!received.empty())
            answer = received;
    }
    freeaddrinfo(found);
    return answer;
}

}  // namespace

std::optional<std::string> TcpExchange(const std::string& host, int port, const std::string& request,
                                       bool (*enough)(const std::string& received), int seconds)
{
    return Exchange(host, port, request, SOCK_STREAM, enough, seconds);
}

std::optional<std::string> UdpExchange(const std::string& host, int port, const std::string& request,
                                       int seconds)
{
    return Exchange(host, port, request, SOCK_DGRAM, nullptr, seconds);
}

}  // namespace tolvane::platform
