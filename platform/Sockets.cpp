/*
 * Sends one request to a host and collects the reply, over TCP or UDP, with the differences
 * between Winsock and POSIX sockets hidden behind a few small helpers. Both public functions end
 * in Exchange, which resolves the name and tries each address in turn until one yields data.
 * Sockets are non-blocking, and whenever a call cannot go on the code polls for the time left
 * until one shared deadline. Failures of any kind come back as an empty optional, without a
 * reason.
 */
#include "platform/Sockets.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
#else
#include <fcntl.h>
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
// Winsock counts its users, so each exchange may start it and clean up again; the clean-up must
// match a successful start only.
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
int Wait(Socket s, short events, int milliseconds)
{
    WSAPOLLFD wait = {s, events, 0};
    return WSAPoll(&wait, 1, milliseconds);
}
constexpr short kReadable = POLLRDNORM;
constexpr short kWritable = POLLWRNORM;
constexpr int kSendFlags = 0;
bool SetNonBlocking(Socket s)
{
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}
// Reads the last error of the thread, so it must be asked right after the failed call, before
// anything else can change it.
bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool Interrupted() { return WSAGetLastError() == WSAEINTR; }
#else
// Nothing to start here; it lets Exchange read the same on both platforms.
struct WinsockUse {
    bool ok = true;
};
void CloseSocket(Socket s) { close(s); }
int Wait(Socket s, short events, int milliseconds)
{
    pollfd wait = {s, events, 0};
    return poll(&wait, 1, milliseconds);
}
constexpr short kReadable = POLLIN;
constexpr short kWritable = POLLOUT;
// A peer that closed early fails the send rather than raising SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
bool SetNonBlocking(Socket s)
{
    const int flags = fcntl(s, F_GETFL);
    return flags != -1 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
// A non-blocking connect that has begun reports EINPROGRESS; a send or recv that must wait reports
// one of the other two.
bool WouldBlock() { return errno == EINPROGRESS || errno == EAGAIN || errno == EWOULDBLOCK; }
bool Interrupted() { return errno == EINTR; }
#endif

// Closes the socket however a pass of the address loop ends, `continue` included. Not copyable,
// since two owners would close the same descriptor twice.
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
    // Never negative, because poll takes a negative timeout as no limit. Past the deadline it
    // gives 0, which still checks once for what is already there.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` until the deadline, through signals that cut the wait
// short: true when they came.
bool WaitUntil(Socket s, short events, Clock::time_point deadline)
{
    while (true) {
        // The time left is worked out anew each round, so repeated signals cannot stretch the
        // wait. A positive result may also mean an error or a hang-up, which the caller's next
        // call on the socket brings out.
        const int ready = Wait(s, events, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || !Interrupted())
            return false;
    }
}

// A connect the deadline bounds: a host that drops the handshake would
// otherwise hold a blocking connect for the system's own limit (minutes).
bool ConnectBy(Socket s, const addrinfo& address, Clock::time_point deadline)
{
    if (!SetNonBlocking(s))
        return false;
    if (connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0)
        return true;
    if (!WouldBlock() || !WaitUntil(s, kWritable, deadline))
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    // Writable means only that the connect has finished, not that it worked: a refused connection
    // also ends the wait, and its error is found in SO_ERROR.
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
}

// Sends a whole request by the deadline; the socket does not block, so a
// full send buffer waits until it can take more.
bool SendAll(Socket s, const std::string& data, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const auto sent = send(s, data.data() + done, static_cast<int>(data.size() - done), kSendFlags);
        if (sent > 0) {
            // send may take only part: if 1000 of 1500 bytes go, the next round offers the last
            // 500.
            done += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent == 0 || !(WouldBlock() || Interrupted()) || !WaitUntil(s, kWritable, deadline))
            return false;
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
    // Takes both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    // One deadline for all the addresses: time spent on the first is gone for the next. It starts
    // after the name lookup, which it does not bound.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    std::optional<std::string> answer;
    for (addrinfo* at = found; at && !answer; at = at->ai_next) {
        OwnedSocket s(socket(at->ai_family, at->ai_socktype, at->ai_protocol));
        if (s.Get() == kNoSocket)
            continue;
        if (!ConnectBy(s.Get(), *at, deadline) || !SendAll(s.Get(), request, deadline))
            continue;
        std::string received;
        while (true) {
            if (!WaitUntil(s.Get(), kReadable, deadline))
                break;
            char buffer[4096];
            const auto got = recv(s.Get(), buffer, sizeof buffer, 0);
            // A socket reported readable can still have nothing to give; wait again rather than
            // take it for the end.
            if (got < 0 && (WouldBlock() || Interrupted()))
                continue;
            // For TCP, 0 means the other side has closed, which ends the answer normally.
            if (got <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(got));
            // Without `enough` the first piece received is the answer. With it, the test sees
            // everything gathered so far, not just the latest piece.
            if (!enough || enough(received))
                break;
        }
        // Whatever arrived is returned, even if the deadline or a close came before `enough`
        // agreed; with nothing received the next address is tried.
        if (!received.empty())
            answer = received;
    }
    // Only now, since `at` walks this list throughout the loop.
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
    // Connecting a datagram socket sends nothing; it fixes the peer, so that send needs no address
    // and recv takes datagrams from that peer only.
    return Exchange(host, port, request, SOCK_DGRAM, nullptr, seconds);
}

}  // namespace tolvane::platform
