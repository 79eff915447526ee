#pragma once

// The registry through which the long-lived objects of a program (the
// application object, the network manager, the scenes) find each other, and
// the holder of the process arguments.
//
// One instance per service type. Every type that goes in names itself:
//
//   class App {
//     public:
//       static constexpr std::string_view service_name = "client::app::App";
//       ...
//   };
//
//   container->insert(std::make_shared<App>(container, ...));   // start-up
//   auto app = container->get<App>();                            // any thread
//
// get<T> of a type never inserted stops the program with
// "Service <service_name> not found".

#include <array>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace common {

// A type that can be registered: it carries its name as a compile-time
// `static constexpr std::string_view service_name`.
template <typename T>
concept Service = requires {
    { T::service_name } -> std::convertible_to<std::string_view>;
    typename std::integral_constant<std::size_t, std::string_view{T::service_name}.size()>;
};

class ServiceContainer {
  public:
    // Keeps every argument, the program path first. An argument that is not
    // valid UTF-8 stops the program.
    ServiceContainer(int argc, const char* const* argv);
    explicit ServiceContainer(std::vector<std::string> args);

    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    // Immutable after construction; read without locking.
    const std::vector<std::string>& args() const noexcept { return args_; }

    // The value of a command-line option written as name=value. The first
    // argument after the program path that is `name` alone or begins with
    // "name=" decides: the text after that '=' is the value, unless it holds
    // a further '='; the name alone gives no value. Arguments that merely
    // contain the name (mykey=..., server_addr=keyhost) are other options.
    std::optional<std::string> get_option_value(std::string_view name) const;

    // Stores `service` under T, replacing (and releasing) any earlier one.
    template <Service T> void insert(std::shared_ptr<T> service) {
        store(typeid(T), T::service_name, std::move(service));
    }

    // The service stored under T; stops the program if there is none. The
    // registry's lock is held only while the reference is copied.
    template <Service T> std::shared_ptr<T> get() const {
        return std::static_pointer_cast<T>(find(typeid(T), T::service_name));
    }

  private:
    static constexpr std::size_t kShardCount = 8;

    struct alignas(64) Shard {
        mutable std::shared_mutex mutex;
        std::unordered_map<std::type_index, std::shared_ptr<void>> services;
    };

    const Shard& shard_for(std::type_index type) const noexcept;
    Shard& shard_for(std::type_index type) noexcept;
    void store(std::type_index type, std::string_view name, std::shared_ptr<void> service);
    std::shared_ptr<void> find(std::type_index type, std::string_view name) const;

    const std::vector<std::string> args_;
    std::array<Shard, kShardCount> shards_;
};

}  // namespace common
