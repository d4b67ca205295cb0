#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tolvane::platform {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
bool SetNonBlocking(Socket s)
{
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}
bool ConnectedNow(Socket s)
{
    WSAPOLLFD wait = {s, POLLWRNORM, 0};
    return WSAPoll(&wait, 1, 0) > 0;
}
struct SocketsInUse {
    SocketsInUse() { WSAStartup(MAKEWORD(2, 2), &data); }
    ~SocketsInUse() { WSACleanup(); }
    WSADATA data{};
};
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { close(s); }
bool SetNonBlocking(Socket s) { return fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK) == 0; }
bool ConnectedNow(Socket s)
{
    pollfd wait = {s, POLLOUT, 0};
    return poll(&wait, 1, 0) > 0;
}
struct SocketsInUse {};
#endif

class Owned {
public:
    explicit Owned(Socket s = kNoSocket) : m_socket(s) {}
    ~Owned()
    {
        if (m_socket != kNoSocket)
            CloseSocket(m_socket);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Socket Get() const { return m_socket; }

private:
    Socket m_socket;
};

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Connect(Socket s, int port)
{
    const sockaddr_in address = Loopback(port);
    return connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A socket listening on 127.0.0.1 with a queue of `backlog`; its port.
int Listen(const Owned& listener, int backlog)
{
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener.Get(), backlog) != 0 ||
        getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// TcpExchange on a thread of its own, so that a call that hangs fails the
// test instead of holding it.
std::future<std::optional<std::string>> ExchangeAside(int port, const std::string& request, int seconds)
{
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto result = promise->get_future();
    std::thread([=] { promise->set_value(TcpExchange("127.0.0.1", port, request, nullptr, seconds)); }).detach();
    return result;
}

constexpr auto kGenerousLimit = std::chrono::seconds(60);

class TcpExchangeTest : public ::testing::Test {
    SocketsInUse m_use;
};

TEST_F(TcpExchangeTest, AskAndGetTheAnswer)
{
    Owned listener(socket(AF_INET, SOCK_STREAM, 0));
    const int port = Listen(listener, 4);
    ASSERT_NE(port, 0);
    std::thread server([&] {
        Owned client(accept(listener.Get(), nullptr, nullptr));
        char buffer[16] = {};
        if (recv(client.Get(), buffer, sizeof buffer, 0) == 4 && std::string(buffer, 4) == "ping")
            send(client.Get(), "pong", 4, 0);
    });
    auto answer = ExchangeAside(port, "ping", 30);
    const bool ended = answer.wait_for(kGenerousLimit) == std::future_status::ready;
    if (!ended) {
        server.detach();
        FAIL() << "no answer within the limit";
    }
    server.join();
    EXPECT_EQ(answer.get(), std::optional<std::string>("pong"));
}

// A listener whose queue is full drops further handshakes, as a host behind
// a firewall that drops them does: the connect itself must keep the limit.
TEST_F(TcpExchangeTest, AConnectNobodyAnswersEndsAtTheLimit)
{
    Owned listener(socket(AF_INET, SOCK_STREAM, 0));
    const int port = Listen(listener, 0);
    ASSERT_NE(port, 0);
    // Nothing is accepted: the first connection fills the queue.
    Owned filler(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(Connect(filler.Get(), port));
    Owned witness(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(SetNonBlocking(witness.Get()));
    Connect(witness.Get(), port);

    auto answer = ExchangeAside(port, "ping", 2);
    ASSERT_EQ(answer.wait_for(kGenerousLimit), std::future_status::ready)
        << "the connect outlasted its limit of 2 seconds by far";
    EXPECT_FALSE(answer.get().has_value());
    // Had the queue taken it, this would prove nothing: the witness started
    // first and is still waiting for its handshake.
    EXPECT_FALSE(ConnectedNow(witness.Get())) << "the listener's queue was not full";
}

}  // namespace
}  // namespace tolvane::platform
