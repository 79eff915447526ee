#include "service/service_container.h"

#include <mutex>

#include <fmt/core.h>

#include "util/fatal.h"
#include "util/utf8.h"

namespace common {

namespace {

std::vector<std::string> checked_args(std::vector<std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The argument itself stays out of the message: it may be a key.
        if (!is_valid_utf8(args[i])) fatal(fmt::format("Process argument {} is not valid UTF-8", i));
    }
    return args;
}

std::vector<std::string> collect_args(int argc, const char* const* argv) {
    std::vector<std::string> args;
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace

ServiceContainer::ServiceContainer(int argc, const char* const* argv) : ServiceContainer(collect_args(argc, argv)) {}

ServiceContainer::ServiceContainer(std::vector<std::string> args) : args_(checked_args(std::move(args))) {}

std::optional<std::string> ServiceContainer::get_option_value(std::string_view name) const {
    // The program path is no option: a folder called "key" must not hide one.
    for (std::size_t i = 1; i < args_.size(); ++i) {
        const std::string_view arg = args_[i];
        const bool named =
            arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
        if (!named) continue;
        if (arg.size() == name.size()) return std::nullopt;  // the name without a value
        const std::string_view value = arg.substr(name.size() + 1);
        if (value.find('=') != std::string_view::npos) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

const ServiceContainer::Shard& ServiceContainer::shard_for(std::type_index type) const noexcept {
    return shards_[type.hash_code() % kShardCount];
}

ServiceContainer::Shard& ServiceContainer::shard_for(std::type_index type) noexcept {
    return shards_[type.hash_code() % kShardCount];
}

void ServiceContainer::store(std::type_index type, std::string_view name, std::shared_ptr<void> service) {
    if (!service) fatal(fmt::format("Service {} inserted empty", name));
    Shard& shard = shard_for(type);
    {
        std::unique_lock lock(shard.mutex);
        // Swap rather than assign: the replaced service is released below,
        // outside the lock, so its destructor may itself use the container.
        std::swap(shard.services[type], service);
    }
}

std::shared_ptr<void> ServiceContainer::find(std::type_index type, std::string_view name) const {
    const Shard& shard = shard_for(type);
    {
        std::shared_lock lock(shard.mutex);
        const auto found = shard.services.find(type);
        if (found != shard.services.end()) return found->second;
    }
    fatal(fmt::format("Service {} not found", name));
}

}  // namespace common
