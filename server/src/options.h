// The command line of brasswick-server.
#pragma once

#include "server.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace server {

struct Options {
    ServerConfig config;
    // Where to write the bound port (useful with --listen ADDR:0).
    std::optional<std::filesystem::path> port_file;
    bool help = false;
};

// The options, or a text saying what is wrong with them.
std::variant<Options, std::string> parse_options(std::span<const std::string_view> args);

std::string usage();

}  // namespace server
