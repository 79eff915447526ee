/*
 * Tests the service container in two parts. The first part covers the command-line options it
 * keeps and looks up as name=value. The second covers the registry, which holds one shared object
 * per service type: insert adds or replaces, and get returns the object or stops the process.
 * Death tests pin the exact stop messages for a missing service, an empty insert and an argument
 * that is not UTF-8. Other tests check that a replaced service is released and that threads can
 * insert and read concurrently.
 */
#include "service/service_container.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using common::Service;
using common::ServiceContainer;

// ---- Command-line options -------------------------------------------------

struct OptionCase {
    const char* what;
    std::vector<std::string> args;
    const char* name;
    std::optional<std::string> expected;
};

// The table fixes the lookup rule. Only a whole argument of the form name=value matches, and the
// first matching argument decides even when it has no value or a second '='. The program path is
// skipped, so a first argument that reads key=x never counts.
TEST(ServiceContainerOptions, GetOptionValue) {
    const OptionCase cases[] = {
        {"name=value", {"/opt/brasswick/brasswick", "pid=42"}, "pid", "42"},
        {"key read the same way", {"/opt/bw", "pid=7", "key=s3cr3t"}, "key", "s3cr3t"},
        {"empty value", {"/opt/bw", "key="}, "key", ""},
        {"name alone", {"/opt/bw", "pid"}, "pid", std::nullopt},
        {"value with a further '='", {"/opt/bw", "key=a=b"}, "key", std::nullopt},
        {"name and text without '='", {"/opt/bw", "pid42"}, "pid", std::nullopt},
        // Only the option itself counts: another option that contains the name, or a
        // value that does, is passed over and the real one found after it.
        {"another option ending in the name", {"/opt/bw", "mykey=v"}, "key", std::nullopt},
        {"another option ending in the name, then the option", {"/opt/bw", "mykey=v", "key=k"}, "key", "k"},
        {"the name inside another option's value", {"/opt/bw", "pid=stupid-42"}, "pid", "stupid-42"},
        {"the name inside another option's value first", {"/opt/bw", "key=stupid-42", "pid=7"}, "pid", "7"},
        {"the name followed by more of a word", {"/opt/bw", "keys=v"}, "key", std::nullopt},
        {"program path containing the name", {"/home/u/pid-tests/bw", "pid=42"}, "pid", "42"},
        {"program path beginning with name=", {"key=x", "key=v"}, "key", "v"},
        {"first match decides even without a value", {"/opt/bw", "key", "key=v"}, "key", std::nullopt},
        {"first of two values", {"/opt/bw", "pid=1", "pid=2"}, "pid", "1"},
        {"case-sensitive", {"/opt/bw", "PID=42"}, "pid", std::nullopt},
        {"absent", {"/opt/bw", "key=v"}, "pid", std::nullopt},
        {"no arguments at all", {}, "pid", std::nullopt},
    };
    for (const auto& c : cases) {
        const ServiceContainer container(c.args);
        // The case's description is streamed into the failure message, so a failed check names its
        // row of the table.
        EXPECT_EQ(container.get_option_value(c.name), c.expected) << c.what;
    }
}

TEST(ServiceContainerOptions, KeepsEveryArgumentProgramPathFirst) {
    const char* argv[] = {"/opt/bw/brasswick", "server_addr=::1", "pid=42"};
    // The argc/argv constructor keeps every argument, the program path included, as std::string in
    // the same order.
    const ServiceContainer container(3, argv);
    EXPECT_EQ(container.args(), (std::vector<std::string>{"/opt/bw/brasswick", "server_addr=::1", "pid=42"}));
    EXPECT_EQ(container.get_option_value("server_addr"), "::1");
}

TEST(ServiceContainerDeathTest, ArgumentThatIsNotUtf8Stops) {
    // The threadsafe style runs each death statement in a newly executed child, so the parent's
    // threads do not affect it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* argv[] = {"/opt/bw/brasswick", "pid=42", "key=\xC3\x28"};
    // The message names the argument by its index in argv, counting the program path as 0.
    EXPECT_DEATH(ServiceContainer(3, argv), "Process argument 2 is not valid UTF-8");
}

// ---- Registry -------------------------------------------------------------

struct Network {
    static constexpr std::string_view service_name = "client::test::Network";
    int id = 0;
};

struct Menu {
    static constexpr std::string_view service_name = "client::test::Menu";
};

struct Missing {
    static constexpr std::string_view service_name = "client::test::Missing";
};

struct Unnamed {};
struct NamedAtRunTime {
    static inline std::string_view service_name = "client::test::NamedAtRunTime";
};
static_assert(Service<Network>);
static_assert(!Service<Unnamed>);
// The Service concept accepts a type only if its service_name is a compile-time constant; an
// inline static that can change at run time is refused.
static_assert(!Service<NamedAtRunTime>, "the name must be a compile-time constant");

TEST(ServiceContainerRegistry, GetReturnsTheInsertedObjectPerType) {
    ServiceContainer container({"/opt/bw"});
    auto network = std::make_shared<Network>();
    auto menu = std::make_shared<Menu>();
    container.insert(network);
    container.insert(menu);

    EXPECT_EQ(container.get<Network>(), network);
    EXPECT_EQ(container.get<Menu>(), menu);
    // The local pointer and the container's copy make two references.
    EXPECT_EQ(network.use_count(), 2) << "the container holds exactly one reference";
}

TEST(ServiceContainerRegistry, InsertReplacesAndReleasesThePrevious) {
    ServiceContainer container({"/opt/bw"});
    auto first = std::make_shared<Network>(Network{1});
    std::weak_ptr<Network> first_watch = first;
    container.insert(std::move(first));
    container.insert(std::make_shared<Network>(Network{2}));

    EXPECT_EQ(container.get<Network>()->id, 2);
    // Once the second insert replaces the first object, the container no longer keeps it alive, so
    // the weak pointer expires.
    EXPECT_TRUE(first_watch.expired());
}

// A service released by a replacement may look services up while it goes
// away; the registry must not hold its lock across that destructor.
struct LooksUpOnRelease {
    static constexpr std::string_view service_name = "client::test::LooksUpOnRelease";
    ServiceContainer* container = nullptr;
    ~LooksUpOnRelease() {
        if (container != nullptr) container->get<LooksUpOnRelease>();
    }
};

TEST(ServiceContainerRegistryDeathTest, ReplacedServiceMayUseTheContainerWhileReleased) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(5);  // a deadlock ends the child by SIGALRM instead of exit(0)
            ServiceContainer container({"/opt/bw"});
            auto first = std::make_shared<LooksUpOnRelease>();
            first->container = &container;
            container.insert(std::move(first));
            container.insert(std::make_shared<LooksUpOnRelease>());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ServiceContainerRegistryDeathTest, MissingServiceStopsWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ServiceContainer container({"/opt/bw"});
    container.insert(std::make_shared<Network>());
    // The pattern is anchored at both ends, so the output must be exactly this line and nothing
    // else.
    EXPECT_DEATH(container.get<Missing>(), "^Service client::test::Missing not found\n$");
    // The stop is an abort, not an ordinary exit.
    EXPECT_EXIT(container.get<Missing>(), testing::KilledBySignal(SIGABRT), "");
}

TEST(ServiceContainerRegistryDeathTest, InsertingNothingStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ServiceContainer container({"/opt/bw"});
    // An empty pointer is refused at insert time, with the type's service name in the message.
    EXPECT_DEATH(container.insert(std::shared_ptr<Menu>{}), "Service client::test::Menu inserted empty");
}

// Many distinct types filling the shards from several threads while others
// read: the maps grow (and rehash) under concurrent lookups.
template <int N> struct Numbered {
    // Every Numbered<N> shares this one name, yet each is looked up on its own. The final check
    // therefore relies on the registry keeping entries apart by type, not by name.
    static constexpr std::string_view service_name = "client::test::Numbered";
    int value = N;
};

template <int... N> void insert_numbered(ServiceContainer& container, std::integer_sequence<int, N...>) {
    (container.insert(std::make_shared<Numbered<N>>()), ...);
}

template <int... N> bool all_numbered_present(const ServiceContainer& container, std::integer_sequence<int, N...>) {
    // The fold stops at the first entry whose value differs from its N.
    return ((container.get<Numbered<N>>()->value == N) && ...);
}

TEST(ServiceContainerRegistry, ConcurrentInsertAndGet) {
    ServiceContainer container({"/opt/bw"});
    container.insert(std::make_shared<Network>(Network{9}));

    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 20000; ++n) {
                // Each replacement also carries id 9, so a reader should never see any other value
                // while Network objects are swapped out under it.
                if (container.get<Network>()->id != 9) ++wrong;
            }
        });
    }
    // Sixty-four new types arrive while readers are running, so the maps grow during lookups.
    std::thread writer_low([&] { insert_numbered(container, std::make_integer_sequence<int, 64>{}); });
    std::thread writer_net([&] {
        for (int i = 0; i < 200; ++i) container.insert(std::make_shared<Network>(Network{9}));
    });
    writer_low.join();
    writer_net.join();
    for (auto& reader : readers) reader.join();

    EXPECT_EQ(wrong.load(), 0);
    // Each of the 64 inserted types must still be found with its own value after all threads
    // finish.
    EXPECT_TRUE(all_numbered_present(container, std::make_integer_sequence<int, 64>{}));
}

}  // namespace
