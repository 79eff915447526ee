// What a player id, a key and a name may look like. Each check gives the
// text the sign-in window shows, or nothing when the value is fine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server::game {

inline constexpr size_t kMinIdLength = 3, kMaxIdLength = 32;
inline constexpr size_t kMinKeyLength = 6, kMaxKeyLength = 128;
inline constexpr size_t kMinNameLength = 2, kMaxNameLength = 24;

// The author of the server's own chat lines: clients show its lines without
// a name, so no player may have it.
inline constexpr std::string_view kSystemId = "sys";

// ASCII letters, digits, '.', '-' and '_': ids end up in logs and file names.
// kSystemId is refused.
std::optional<std::string> check_player_id(std::string_view id);
// Any printable text; lengths count characters, not bytes.
std::optional<std::string> check_key(std::string_view key);
// Printable text without spaces at either end; shown to other players.
std::optional<std::string> check_name(std::string_view name);

}  // namespace server::game
