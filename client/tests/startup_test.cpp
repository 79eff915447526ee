/*
 * Tests the client's start-up path: server address resolution, the build description string, and
 * register_with_startup running inside a scratch working directory. The address tests call
 * resolve_server_ip directly and check which alternative of the result variant holds. The Startup
 * fixture builds a service container from a fake argv, registers the services, then checks the
 * resulting App's state, local configuration and scene choice. Fatal start-up paths run as gtest
 * death tests in the threadsafe style, each matching an exit code or a message written to stderr.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/startup.h"
#include "log/log.h"
#include "network/network_manager.h"
#include "scene/auth_scene.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/main_menu.h"
#include "scene/market.h"
#include "scene/options.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/wiki.h"
#include "scratch_dir.h"
#include "version.h"
#include "whole_run_container.h"

namespace startup_test {
namespace {

namespace fs = std::filesystem;
using client::app::resolve_server_ip;
using client::app::ResolveError;
using client::network::IpAddress;

// Each literal must keep its own family and print in canonical text. The fully written IPv6
// address drops its leading zeros and collapses the zero run, so
// 2001:0db8:0000:0000:0000:0000:0000:0001 becomes 2001:db8::1, while the IPv4-mapped form keeps
// its dotted tail.
TEST(ServerAddress, LiteralsAreUsedWithoutALookup) {
    struct Case {
        const char* host;
        bool v6;
        const char* shown;
    };
    const Case cases[] = {
        {"10.0.0.5", false, "10.0.0.5"},
        {"127.0.0.1", false, "127.0.0.1"},
        {"::1", true, "::1"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", true, "2001:db8::1"},
        {"::ffff:10.0.0.5", true, "::ffff:10.0.0.5"},
    };
    for (const Case& c : cases) {
        const auto resolved = resolve_server_ip(c.host);
        ASSERT_TRUE(std::holds_alternative<IpAddress>(resolved)) << c.host;
        EXPECT_EQ(std::get<IpAddress>(resolved).is_v6(), c.v6) << c.host;
        EXPECT_EQ(std::get<IpAddress>(resolved).to_string(), c.shown) << c.host;
    }
}

// localhost may resolve to either family depending on the host's resolver, so both loopback forms
// are accepted.
TEST(ServerAddress, NamesGoThroughTheResolver) {
    const auto resolved = resolve_server_ip("localhost");
    ASSERT_TRUE(std::holds_alternative<IpAddress>(resolved));
    const std::string shown = std::get<IpAddress>(resolved).to_string();
    EXPECT_TRUE(shown == "127.0.0.1" || shown == "::1") << shown;
}

// The second name is a ten-byte view with a NUL inside, which would read as the shorter name
// "local" if treated as a C string; it still has to fail. The .invalid top-level domain is
// reserved and never resolves.
TEST(ServerAddress, EmptyNameAndNulFailTheLookup) {
    EXPECT_EQ(std::get<ResolveError>(resolve_server_ip("")), ResolveError::Lookup);
    EXPECT_EQ(std::get<ResolveError>(resolve_server_ip(std::string_view("local\0host", 10))), ResolveError::Lookup);
    EXPECT_EQ(std::get<ResolveError>(resolve_server_ip("no-such-host.invalid")), ResolveError::Lookup);
}

// IPv6 addresses are bracketed so that the colon before the port cannot be mistaken for part of
// the address.
TEST(ServerAddress, SocketAddressBracketsIpv6) {
    EXPECT_EQ(client::network::socket_address(*IpAddress::parse_v4("10.0.0.5"), 63444), "10.0.0.5:63444");
    EXPECT_EQ(client::network::socket_address(*IpAddress::parse_v6("::1"), 63444), "[::1]:63444");
}

// The expected string fixes x86_64 and Linux, so it holds only on that platform; the profile
// suffix follows NDEBUG.
TEST(BuildDescription, JoinsVersionProcessorSystemAndProfile) {
#ifdef NDEBUG
    EXPECT_EQ(client::app::build_description(), std::string(common::kVersion) + "-x86_64-Linux-release");
#else
    EXPECT_EQ(client::app::build_description(), std::string(common::kVersion) + "-x86_64-Linux-debug");
#endif
}

// register_with_startup in a scratch working directory, with the services
// start-up registers before it.
class Startup : public testing::Test {
  protected:
    // Each test gets its own working directory, so the relative cfg file a test writes lands there
    // and not in the next test's.
    void SetUp() override {
        scratch_.emplace("bw-startup");
        dir_ = scratch_->path();
    }
    // Resetting the optional restores the previous working directory and deletes the scratch
    // before the next test starts.
    void TearDown() override { scratch_.reset(); }

    // Puts a program path in front as argv[0], so the given strings are the arguments after it. It
    // then registers the services that register_with_startup expects.
    static std::shared_ptr<common::ServiceContainer> container(std::vector<std::string> args) {
        args.insert(args.begin(), "/opt/bw/brasswick");
        auto services = whole_run_container(std::move(args));
        client::app::register_services(services);
        return services;
    }

    std::optional<test_support::ScratchDir> scratch_;
    fs::path dir_;
};

TEST_F(Startup, RegistersTheAppWithServerAddressAndConfiguration) {
    // cfg is read from the working directory. The expected LocalConfig lists window, key and pid
    // in the order they appear in the JSON.
    std::ofstream("cfg") << R"({"window": [800, 600], "key": "k", "pid": "42"})";
    auto services = container({"server_addr=::1"});
    const auto app = client::app::register_with_startup(services);

    // The App that is returned must be the same instance the container holds.
    EXPECT_EQ(services->get<client::app::App>(), app);
    const auto state = app->get_state();
    EXPECT_EQ(state.state.kind, client::app::AppStateKind::MainLoading);
    EXPECT_EQ(state.server_ip.to_string(), "::1");
    EXPECT_EQ(app->get_local_config(), (client::app::LocalConfig{{800, 600}, "k", "42"}));
    EXPECT_EQ(app->build_description(), client::app::build_description());
}

TEST_F(Startup, WithoutCfgTheDefaultsStay) {
    const auto app = client::app::register_with_startup(container({"server_addr=10.0.0.5"}));
    EXPECT_EQ(app->get_local_config(), client::app::LocalConfig{});
    EXPECT_EQ(app->get_state().server_ip.to_string(), "10.0.0.5");
}

// All cases run in list order on one App. BotDeckTypeSelect with a rarity still shows the main
// menu, and states without a scene must give nullptr, which shows as an empty name.
TEST_F(Startup, ActiveSceneFollowsTheStateInListOrder) {
    using client::app::AppStateKind;
    const auto app = client::app::register_with_startup(container({"server_addr=127.0.0.1"}));
    EXPECT_EQ(app->get_active_scene(), nullptr);  // MainLoading shows only the loader

    struct Case {
        client::app::AppState state;
        std::string_view expected;
    };
    const Case cases[] = {
        {AppStateKind::MainMenu, client::scene::main_menu::MainMenuScene::service_name},
        {client::app::AppState(AppStateKind::BotDeckTypeSelect, common::model::Rarity::Epic),
         client::scene::main_menu::MainMenuScene::service_name},
        {AppStateKind::Pvp, client::scene::pvp::PvpScene::service_name},
        {AppStateKind::Market, client::scene::market::MarketScene::service_name},
        {AppStateKind::Wiki, client::scene::wiki::WikiScene::service_name},
        {AppStateKind::Inventory, client::scene::inventory::InventoryScene::service_name},
        {AppStateKind::Options, client::scene::options::OptionsScene::service_name},
        {AppStateKind::AuthRequired, client::scene::auth_scene::AuthScene::service_name},
        {AppStateKind::SearchGame, ""},
        {AppStateKind::Quit, ""},
        {AppStateKind::SystemError, ""},
    };
    // Identifies a scene by dynamic_cast against each known type. The "?" result marks an unknown
    // scene, so it cannot equal any expected name.
    const auto name_of = [](const std::shared_ptr<client::app::Scene>& scene) -> std::string_view {
        using namespace client::scene;
        if (!scene) return "";
        if (dynamic_cast<main_menu::MainMenuScene*>(scene.get())) return main_menu::MainMenuScene::service_name;
        if (dynamic_cast<pvp::PvpScene*>(scene.get())) return pvp::PvpScene::service_name;
        if (dynamic_cast<market::MarketScene*>(scene.get())) return market::MarketScene::service_name;
        if (dynamic_cast<wiki::WikiScene*>(scene.get())) return wiki::WikiScene::service_name;
        if (dynamic_cast<inventory::InventoryScene*>(scene.get())) return inventory::InventoryScene::service_name;
        if (dynamic_cast<options::OptionsScene*>(scene.get())) return options::OptionsScene::service_name;
        if (dynamic_cast<auth_scene::AuthScene*>(scene.get())) return auth_scene::AuthScene::service_name;
        return "?";
    };
    for (const Case& c : cases) {
        app->set_state(c.state);
        EXPECT_EQ(name_of(app->get_active_scene()), c.expected) << client::app::debug_name(c.state);
    }
}

// The lambda turns on stderr mirroring at Error level inside the child process, so the death test
// can match the logged message. Both an empty address and a name that does not resolve must end
// with exit code 1.
TEST_F(Startup, UnresolvableServerEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto start = [](std::vector<std::string> args) {
        common::log::mirror_to_stderr(true);
        common::log::set_max_level(common::log::Level::Error);
        client::app::register_with_startup(container(std::move(args)));
    };
    EXPECT_EXIT(start({"server_addr="}), testing::ExitedWithCode(1),
                "ERROR client::app\\] Unable to resolve server addr");
    EXPECT_EXIT(start({"server_addr=no-such-host.invalid"}), testing::ExitedWithCode(1),
                "Unable to resolve server addr");
}

// An empty JSON object lacks the window field, and start-up aborts naming that field.
TEST_F(Startup, EmptyCfgObjectStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::ofstream("cfg") << "{}";
    EXPECT_DEATH(client::app::register_with_startup(container({"server_addr=127.0.0.1"})), "missing field `window`");
}

// register_services is skipped here, so the main menu scene is never registered and start-up
// stops, naming the missing service.
TEST_F(Startup, MissingSceneStopsWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto services = whole_run_container(std::vector<std::string>{"/opt/bw/brasswick"});
    EXPECT_DEATH(client::app::register_with_startup(services),
                 "Service client::scene::main_menu::MainMenuScene not found");
}

}  // namespace
}  // namespace startup_test
