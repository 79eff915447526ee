/*
 * Checks the three texts a player signs in with. The id is checked byte by byte against an ASCII
 * set, while the key and the name go through one UTF-8 walk that counts code points and flags
 * control characters. Each check returns the first problem it finds: length first, then
 * characters, then the reserved id or a space at either end.
 */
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
    // Steps by the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three, else four.
    // The UTF-8 check runs first, so the step stays inside the text; C3 A9 counts as one
    // character.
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

}  // namespace

std::optional<std::string> check_player_id(std::string_view id) {
    // Only ASCII bytes pass the next loop, so the byte count is the character count here.
    if (id.size() < kMinIdLength || id.size() > kMaxIdLength)
        return fmt::format("The player id must be {} to {} characters long", kMinIdLength, kMaxIdLength);
    for (char c : id)
        if (!is_id_char(c)) return std::string("The player id may only hold letters, digits, '.', '-' and '_'");
    if (id == kSystemId) return fmt::format("The player id {} is reserved: choose another", kSystemId);
    return std::nullopt;
}

std::optional<std::string> check_key(std::string_view key) {
    bool control = false;
    auto n = count_chars(key, control);
    if (!n) return std::string("The key is not valid text");
    if (*n < kMinKeyLength || *n > kMaxKeyLength)
        return fmt::format("The key must be {} to {} characters long", kMinKeyLength, kMaxKeyLength);
    if (control) return std::string("The key must not hold control characters");
    return std::nullopt;
}

std::optional<std::string> check_name(std::string_view name) {
    bool control = false;
    auto n = count_chars(name, control);
    if (!n) return std::string("The name is not valid text");
    if (*n < kMinNameLength || *n > kMaxNameLength)
        return fmt::format("The name must be {} to {} characters long", kMinNameLength, kMaxNameLength);
    if (control) return std::string("The name must not hold control characters");
    // The length check above ensures at least two characters, so front and back exist.
    if (name.front() == ' ' || name.back() == ' ') return std::string("The name must not start or end with a space");
    return std::nullopt;
}

}  // namespace server::game
