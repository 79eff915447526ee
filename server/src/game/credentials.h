// What a player id, a key and a name may look like. Each check gives the
// text the sign-in window shows, or nothing when the value is fine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server::game {

inline constexpr size_t MIN_ID_LENGTH = 3, MAX_ID_LENGTH = 32;
inline constexpr size_t MIN_KEY_LENGTH = 6, MAX_KEY_LENGTH = 128;
inline constexpr size_t MIN_NAME_LENGTH = 2, MAX_NAME_LENGTH = 24;

// The author of the server's own chat lines: clients show its lines without
// a name, so no player may have it.
inline constexpr std::string_view SYSTEM_ID = "sys";

// ASCII letters, digits, '.', '-' and '_': ids end up in logs and file names.
// SYSTEM_ID is refused.
std::optional<std::string> check_player_id(std::string_view id);
// Any printable text; lengths count characters, not bytes.
std::optional<std::string> check_key(std::string_view key);
// Printable text without spaces at either end; shown to other players.
std::optional<std::string> check_name(std::string_view name);

} // namespace server::game
