/*
 * Builds IpAddress values from raw bytes or text and formats them back, always keeping sixteen
 * bytes with IPv4 in the first four. Parsing goes through inet_pton, printing through inet_ntop
 * with the family taken from the v6 flag, and socket_address adds the port, bracketing IPv6 so its
 * colons stay apart from the port's.
 */
#include "network/ip_address.h"

#include <algorithm>

#include <arpa/inet.h>
#include <fmt/format.h>

namespace client::network {

IpAddress IpAddress::v4(const std::array<std::uint8_t, 4>& bytes) {
    std::array<std::uint8_t, 16> all{};
    // The other twelve bytes stay zero, so the defaulted operator== finds two IPv4 addresses equal
    // exactly when their four bytes match.
    std::copy(bytes.begin(), bytes.end(), all.begin());
    return IpAddress(false, all);
}

IpAddress IpAddress::v6(const std::array<std::uint8_t, 16>& bytes) { return IpAddress(true, bytes); }

std::optional<IpAddress> IpAddress::parse_v4(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    // inet_pton reads up to a NUL, so a text holding one is no address.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // The std::string copy gives inet_pton the NUL-terminated text it reads.
    if (inet_pton(AF_INET, std::string(text).c_str(), bytes.data()) != 1) return std::nullopt;
    return v4(bytes);
}

std::optional<IpAddress> IpAddress::parse_v6(std::string_view text) {
    std::array<std::uint8_t, 16> bytes{};
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (inet_pton(AF_INET6, std::string(text).c_str(), bytes.data()) != 1) return std::nullopt;
    return v6(bytes);
}

std::string IpAddress::to_string() const {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6_ ? AF_INET6 : AF_INET, bytes_.data(), text, sizeof text);
    return text;
}

std::string socket_address(const IpAddress& ip, std::uint16_t port) {
    if (ip.is_v6()) return fmt::format("[{}]:{}", ip.to_string(), port);
    return fmt::format("{}:{}", ip.to_string(), port);
}

}  // namespace client::network
