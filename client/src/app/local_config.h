#pragma once

// The local configuration, the JSON file "cfg" in the working directory: the
// window size, and the player's key and id once a handshake gave them.
//
//   {
//     "window": {
//       "x": 1336.0,
//       "y": 900.0
//     },
//     "key": null,
//     "pid": null
//   }
//
// Read: an object with "window" (required; {"x", "y"} or [x, y]) and the
// optional "key" and "pid" (text or null), other keys ignored; or the array
// [window, key, pid]. Written: the form above. The key is a secret, so the
// file is readable by its owner only and is replaced atomically.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "model/secret.h"
#include "render/geometry.h"

namespace client::app {

struct LocalConfig {
    renderer::Point window{1336, 900};  // width, height
    std::optional<common::model::Secret> key;
    std::optional<std::string> pid;

    bool operator==(const LocalConfig&) const = default;
};

// The configuration, or the reason the text is not one.
std::variant<LocalConfig, std::string> parse_local_config(std::string_view json);

// Two-space indented JSON, numbers with a fractional part (1336.0).
std::string serialize_local_config(const LocalConfig& config);

// Where the program keeps it: in the working directory.
inline constexpr const char* kConfigFile = "cfg";

// The file's configuration; none when it cannot be read or is not UTF-8. Text
// that is not a configuration stops the program with the parse error.
std::optional<LocalConfig> read_local_config_file(const std::filesystem::path& path);

// Writes a temporary file (mode 0600) beside `path`, then renames it over `path`.
std::error_code write_local_config_file(const std::filesystem::path& path, const LocalConfig& config);

}  // namespace client::app
