#include "game/credentials.h"

#include "util/utf8.h"

#include <fmt/format.h>

namespace server::game {

namespace {

// Code points of valid UTF-8, or nothing; sets `control` when one of them is
// a C0 or C1 control character or DEL (NUL included).
std::optional<size_t> count_chars(std::string_view text, bool& control) {
    if (!common::is_valid_utf8(text)) return std::nullopt;
    size_t n = 0;
    control = false;
    for (size_t i = 0; i < text.size(); ++n) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7f) control = true;
        // U+0080..U+009F are encoded as C2 80..C2 9F.
        if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0) control = true;
        i += b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    }
    return n;
}

bool is_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

} // namespace

std::optional<std::string> check_player_id(std::string_view id) {
    if (id.size() < MIN_ID_LENGTH || id.size() > MAX_ID_LENGTH)
        return fmt::format("The player id must be {} to {} characters long", MIN_ID_LENGTH, MAX_ID_LENGTH);
    for (char c : id)
        if (!is_id_char(c)) return std::string("The player id may only hold letters, digits, '.', '-' and '_'");
    if (id == SYSTEM_ID) return fmt::format("The player id {} is reserved: choose another", SYSTEM_ID);
    return std::nullopt;
}

std::optional<std::string> check_key(std::string_view key) {
    bool control = false;
    auto n = count_chars(key, control);
    if (!n) return std::string("The key is not valid text");
    if (*n < MIN_KEY_LENGTH || *n > MAX_KEY_LENGTH)
        return fmt::format("The key must be {} to {} characters long", MIN_KEY_LENGTH, MAX_KEY_LENGTH);
    if (control) return std::string("The key must not hold control characters");
    return std::nullopt;
}

std::optional<std::string> check_name(std::string_view name) {
    bool control = false;
    auto n = count_chars(name, control);
    if (!n) return std::string("The name is not valid text");
    if (*n < MIN_NAME_LENGTH || *n > MAX_NAME_LENGTH)
        return fmt::format("The name must be {} to {} characters long", MIN_NAME_LENGTH, MAX_NAME_LENGTH);
    if (control) return std::string("The name must not hold control characters");
    if (name.front() == ' ' || name.back() == ' ') return std::string("The name must not start or end with a space");
    return std::nullopt;
}

} // namespace server::game
