#include "database/EncryptionProbe.h"

#include "platform/AsciiCase.h"
#include "platform/Sockets.h"

#include <cstdint>

namespace tolvane {
namespace {

constexpr unsigned char kPrelogin = 0x12;
constexpr unsigned char kReply = 0x04;
constexpr unsigned char kEncryptOn = 0x01;
constexpr int kEncryptNotSupported = 0x02;
constexpr int kBrowserPort = 1434;

unsigned Byte(const std::string& data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

unsigned BigEndian16(const std::string& data, std::size_t at) { return Byte(data, at) << 8 | Byte(data, at + 1); }

// One PRELOGIN message with VERSION and ENCRYPTION (ON), nothing else.
std::string PreloginRequest()
{
    const std::string options = std::string("\x00\x00\x0B\x00\x06", 5) + std::string("\x01\x00\x11\x00\x01", 5) +
                                std::string("\xFF", 1);
    const std::string data = std::string("\x0C\x00\x00\x00\x00\x00", 6) + std::string(1, char(kEncryptOn));
    const std::string payload = options + data;
    const std::size_t length = 8 + payload.size();
    std::string packet = {char(kPrelogin), 0x01, char(length >> 8), char(length & 0xFF), 0, 0, 0, 0};
    return packet + payload;
}

bool WholeMessage(const std::string& received)
{
    return received.size() >= 4 && received.size() >= BigEndian16(received, 2);
}

}  // namespace

std::optional<int> PreloginEncryption(const std::string& reply)
{
    if (!WholeMessage(reply) || Byte(reply, 0) != kReply)
        return std::nullopt;
    const std::string payload = reply.substr(8, BigEndian16(reply, 2) - 8);
    for (std::size_t at = 0; at + 5 <= payload.size() && Byte(payload, at) != 0xFF; at += 5) {
        if (Byte(payload, at) != 0x01)
            continue;
        const unsigned offset = BigEndian16(payload, at + 1);
        if (BigEndian16(payload, at + 3) < 1 || offset >= payload.size())
            return std::nullopt;
        return static_cast<int>(Byte(payload, offset));
    }
    return std::nullopt;
}

std::optional<int> BrowserPort(const std::string& reply)
{
    if (reply.size() < 3 || Byte(reply, 0) != 0x05)
        return std::nullopt;
    const std::string text = LowerAscii(reply.substr(3));
    const auto tcp = text.find(";tcp;");
    if (tcp == std::string::npos)
        return std::nullopt;
    int port = 0;
    std::size_t at = tcp + 5;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && port <= 65535; ++at)
        port = port * 10 + (text[at] - '0');
    if (at == tcp + 5 || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<bool> ServerCanEncrypt(const ServerName& name, int seconds)
{
    int port = name.port;
    if (port == 0 && !name.instance.empty()) {
        const auto answer =
            platform::UdpExchange(name.host, kBrowserPort, "\x04" + name.instance + std::string(1, '\0'), seconds);
        if (!answer)
            return std::nullopt;
        const auto found = BrowserPort(*answer);
        if (!found)
            return std::nullopt;
        port = *found;
    }
    const auto reply = platform::TcpExchange(name.host, port == 0 ? 1433 : port, PreloginRequest(), WholeMessage,
                                             seconds);
    if (!reply)
        return std::nullopt;
    const auto encryption = PreloginEncryption(*reply);
    if (!encryption)
        return std::nullopt;
    return *encryption != kEncryptNotSupported;
}

std::string EncryptionFailureAdvice(const ServerTarget& target, const std::string& sqlState)
{
    // The server refused the login, or said why itself: it was reached, encrypted or not.
    if (target.encryption == Encryption::Optional || sqlState != "08001")
        return {};
    const auto parsed = ParseServerName(target.server);
    const auto* name = std::get_if<ServerName>(&parsed);
    if (!name)
        return {};
    const std::optional<bool> canEncrypt = ServerCanEncrypt(*name);
    if (!canEncrypt)
        return {};
    if (!*canEncrypt)
        return "the server cannot encrypt (it has no certificate), and encryption is " +
               std::string(target.encryption == Encryption::Strict ? "strict" : "mandatory") +
               "; --encrypt optional would send the session in the clear";
    return CertificateAdvice(target);
}

}  // namespace tolvane
