#pragma once

// The start-up step that creates the App: its scene list, the server's
// address and the local configuration.

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "app/app.h"
#include "network/ip_address.h"
#include "service/service_container.h"

namespace client::app {

// Version, processor, system and build profile: "0.4.3-x86_64-Linux-release".
std::string build_description();

// Why a server name gave no address.
enum class ResolveError {
    Lookup,     // the resolver failed, or the name holds a NUL
    NoAddress,  // the resolver answered with no address
};

// A literal IPv4 or IPv6 address as it is; otherwise the first IPv4 or IPv6
// address the system resolver gives for the name.
std::variant<network::IpAddress, ResolveError> resolve_server_ip(std::string_view host);

// Registers the network manager and the seven scenes, in start-up order,
// each made with a reference to the container.
void register_services(const std::shared_ptr<common::ServiceContainer>& container);

// Creates and registers the App (state MainLoading, default configuration),
// stores the server's address (option server_addr, or the build's default
// host) and replaces the configuration with the file "cfg" when there is one.
// A server name that cannot be resolved is an error record and exit status 1.
std::shared_ptr<App> register_with_startup(const std::shared_ptr<common::ServiceContainer>& container);

}  // namespace client::app
