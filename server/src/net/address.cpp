/*
 * Turns "host:port" text into a sockaddr_storage, trying IPv4 and then IPv6 with inet_pton. It
 * also formats socket addresses back as text and opens and queries listening sockets.
 */
#include "net/address.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace server::net {

namespace {

// Accepts digits only: an empty text, trailing characters or a value over 65535 fail, and "0"
// passes.
std::optional<uint16_t> parse_port(std::string_view text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
    std::string host;
    std::string_view port_text;
    // For "[::1]:63444", close is 4, so the host is "::1" and the port text starts two places
    // after close.
    if (text.starts_with('[')) {
        size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        host = std::string(text.substr(1, close - 1));
        port_text = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = std::string(text.substr(0, colon));
        port_text = text.substr(colon + 1);
        // "::1:80" splits at its last colon into host "::1", which still holds a colon and is
        // rejected.
        if (host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
    }
    auto port = parse_port(port_text);
    if (!port) return std::nullopt;

    ListenAddress out;
    // Both views share the same storage; only the family that inet_pton accepts is filled in.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(*port);
        out.length = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(*port);
        out.length = sizeof(sockaddr_in6);
    } else {
        return std::nullopt;
    }
    return out;
}

std::string address_text(const sockaddr* addr) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(addr);
        inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        return std::string(buf) + ":" + std::to_string(ntohs(v4->sin_port));
    }
    if (addr->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(addr);
        inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
        return "[" + std::string(buf) + "]:" + std::to_string(ntohs(v6->sin6_port));
    }
    return "?";
}

// Cuts at the last colon, so "[::1]:63444" gives "[::1]" and a text without a colon comes back
// whole.
std::string_view host_of(std::string_view peer) {
    const size_t colon = peer.rfind(':');
    return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

int open_listener(const ListenAddress& addr, int backlog) {
    int family = addr.storage.ss_family;
    int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::system_category(), "socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr.storage), addr.length) != 0) {
        // errno is saved because close may overwrite it.
        int err = errno;
        ::close(fd);
        throw std::system_error(err, std::system_category(),
                                "bind " + address_text(reinterpret_cast<const sockaddr*>(&addr.storage)));
    }
    if (::listen(fd, backlog) != 0) {
        int err = errno;
        ::close(fd);
        throw std::system_error(err, std::system_category(), "listen");
    }
    return fd;
}

// After binding port 0, getsockname reports the port the system chose. It returns 0 when that call
// fails or the family is neither IPv4 nor IPv6.
uint16_t bound_port(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return 0;
}

}  // namespace server::net
