#pragma once

// An IPv4 or IPv6 address, the way the server address is kept and shown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client::network {

// The game server's port.
inline constexpr std::uint16_t kServerPort = 63444;

class IpAddress {
  public:
    static IpAddress localhost_v4() { return IpAddress(false, {127, 0, 0, 1}); }
    static IpAddress v4(const std::array<std::uint8_t, 4>& bytes);
    static IpAddress v6(const std::array<std::uint8_t, 16>& bytes);

    // Dotted decimal: four parts 0..255 without leading zeros.
    static std::optional<IpAddress> parse_v4(std::string_view text);
    // The textual forms of RFC 4291 (with "::" and an embedded IPv4 tail), no zone.
    static std::optional<IpAddress> parse_v6(std::string_view text);

    bool is_v6() const { return v6_; }
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }  // IPv4 in the first four

    // "10.0.0.5", "::1" (IPv6 in its shortest form).
    std::string to_string() const;

    bool operator==(const IpAddress&) const = default;

  private:
    IpAddress(bool v6, const std::array<std::uint8_t, 16>& bytes) : v6_(v6), bytes_(bytes) {}

    bool v6_ = false;
    std::array<std::uint8_t, 16> bytes_{};
};

// "10.0.0.5:63444", "[::1]:63444".
std::string socket_address(const IpAddress& ip, std::uint16_t port);

}  // namespace client::network
