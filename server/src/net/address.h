// Listening addresses: "ADDR:PORT" parsing and the bound listening socket.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::net {

struct ListenAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// "127.0.0.1:63444", "[::1]:63444", "0.0.0.0:0" (port 0: any free port).
// Only numeric addresses: the server never waits on a name resolver.
std::optional<ListenAddress> parse_listen_address(std::string_view text);

// "127.0.0.1:63444" / "[::1]:63444".
std::string address_text(const sockaddr* addr);

// The address of a peer text without its port: "127.0.0.1" / "[::1]".
std::string_view host_of(std::string_view peer);

// A non-blocking listening socket with SO_REUSEADDR; throws std::system_error.
int open_listener(const ListenAddress& addr, int backlog);

// The port a socket is bound to.
uint16_t bound_port(int fd);

}  // namespace server::net
