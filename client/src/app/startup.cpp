/*
 * Builds the App at start-up: register_services fills the container with the network manager and
 * the scenes, and register_with_startup has to follow, since it fetches those scenes back from the
 * container to hand them to the App. The server host comes from the server_addr option or the
 * compiled-in default. resolve_server_ip turns it into an address, which is written into the App's
 * global state. A local config file, when one is read, then replaces the default configuration.
 */
#include "app/startup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "log_targets.h"
#include "network/network_manager.h"
#include "scene/auth_scene.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/main_menu.h"
#include "scene/market.h"
#include "scene/options.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/wiki.h"
#include "util/fatal.h"
#include "version.h"

#ifndef BRASSWICK_DEFAULT_SERVER_HOST
// The build may define its own default host; otherwise the name localhost is resolved.
#define BRASSWICK_DEFAULT_SERVER_HOST "localhost"
#endif

namespace client::app {

namespace {

// The resolver wants a service; the port plays no part in the answer.
constexpr const char* kLookupService = "80";

// Copies the raw address bytes out of the family-specific sockaddr; an entry of any other family
// gives nothing, so the caller moves on to the next one.
std::optional<network::IpAddress> address_of(const addrinfo& entry) {
    if (entry.ai_family == AF_INET) {
        std::array<std::uint8_t, 4> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in*>(entry.ai_addr)->sin_addr, bytes.size());
        return network::IpAddress::v4(bytes);
    }
    if (entry.ai_family == AF_INET6) {
        std::array<std::uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(entry.ai_addr)->sin6_addr, bytes.size());
        return network::IpAddress::v6(bytes);
    }
    return std::nullopt;
}

}  // namespace

std::string build_description() {
#ifdef NDEBUG
    constexpr std::string_view profile = "release";
#else
    constexpr std::string_view profile = "debug";
#endif
    return fmt::format("{}-x86_64-Linux-{}", common::kVersion, profile);
}

std::variant<network::IpAddress, ResolveError> resolve_server_ip(std::string_view host) {
    if (auto ip = network::IpAddress::parse_v4(host)) return *ip;
    if (auto ip = network::IpAddress::parse_v6(host)) return *ip;
    // A name with an embedded NUL would be cut short by c_str, so it is refused before the
    // resolver sees it.
    if (host.find('\0') != std::string_view::npos) return ResolveError::Lookup;

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Asking for stream sockets only keeps the resolver from listing each address once per socket
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(std::string(host).c_str(), kLookupService, &hints, &found) != 0) return ResolveError::Lookup;
    std::optional<network::IpAddress> first;
    // Stops at the first entry that yields an address, keeping the resolver's order.
    for (const addrinfo* entry = found; entry != nullptr && !first; entry = entry->ai_next) first = address_of(*entry);
    ::freeaddrinfo(found);
    if (!first) return ResolveError::NoAddress;
    return *first;
}

void register_services(const std::shared_ptr<common::ServiceContainer>& container) {
    using namespace client::scene;
    container->insert(std::make_shared<network::NetworkManager>(container));
    container->insert(std::make_shared<main_menu::MainMenuScene>(container));
    container->insert(std::make_shared<market::MarketScene>(container));
    container->insert(std::make_shared<options::OptionsScene>(container));
    container->insert(std::make_shared<inventory::InventoryScene>(container));
    container->insert(std::make_shared<auth_scene::AuthScene>(container));
    container->insert(std::make_shared<pvp::PvpScene>(container));
    container->insert(std::make_shared<wiki::WikiScene>(container));
}

std::shared_ptr<App> register_with_startup(const std::shared_ptr<common::ServiceContainer>& container) {
    // These are the scene instances register_services put in the container, so that call must come
    // first.
    std::vector<std::shared_ptr<Scene>> scenes{
        container->get<scene::main_menu::MainMenuScene>(),  container->get<scene::pvp::PvpScene>(),
        container->get<scene::market::MarketScene>(),       container->get<scene::wiki::WikiScene>(),
        container->get<scene::inventory::InventoryScene>(), container->get<scene::options::OptionsScene>(),
        container->get<scene::auth_scene::AuthScene>(),
    };
    auto app = std::make_shared<App>(container, std::move(scenes), build_description());
    container->insert(app);

    const std::string host = container->get_option_value("server_addr").value_or(BRASSWICK_DEFAULT_SERVER_HOST);
    const auto resolved = resolve_server_ip(host);
    // Either failure ends the process; the message tells a failed lookup apart from an answer
    // without an address.
    if (const auto* failure = std::get_if<ResolveError>(&resolved)) {
        common::exit_with_error(kTarget, *failure == ResolveError::Lookup ? "Unable to resolve server addr"
                                                                          : "Unable to resolve server ip");
    }
    const network::IpAddress ip = std::get<network::IpAddress>(resolved);
    app->alter_state([&](GlobalState& global) { global.server_ip = ip; });

    // Without a config file read here, the App keeps the configuration it was built with.
    if (auto config = read_local_config_file(kConfigFile)) app->set_local_config(std::move(*config));
    return app;
}

}  // namespace client::app
