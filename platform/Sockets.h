#pragma once

// One question and its first answer over the network, for the few bytes a
// client asks a server before its driver connects.

#include <optional>
#include <string>

namespace tolvane::platform {

// Connects to host:port over TCP, sends `request` and returns what arrives
// until `enough` says the answer is whole (or the other side closes); nothing
// when no connection or answer came within `seconds`.
std::optional<std::string> TcpExchange(const std::string& host, int port, const std::string& request,
                                       bool (*enough)(const std::string& received), int seconds);

// Sends one UDP datagram to host:port and returns the first datagram that
// comes back within `seconds`.
std::optional<std::string> UdpExchange(const std::string& host, int port, const std::string& request,
                                       int seconds);

}  // namespace tolvane::platform
