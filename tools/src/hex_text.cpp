/*
 * Converts between bytes and their hex text. HexReader::feed turns successive chunks of text into
 * bytes, keeping the unpaired high digit, the comment flag and the line and column counters
 * between calls, so a pair or a comment may span two chunks. finish is called once after the last
 * chunk to report a digit left without its partner. to_hex is the reverse direction: two digits
 * per byte.
 */
#include "hex_text.h"

#include <fmt/format.h>

namespace tools::wire {

namespace {

// Gives the digit's value 0–15 in either case ('B' gives 11), or -1 for any other character.
int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string shown(char c) {
    auto u = static_cast<unsigned char>(c);
    // Printable ASCII is quoted as itself; anything else, such as a control or non-ASCII byte, is
    // shown as hex so the error text stays readable.
    if (u >= 0x20 && u < 0x7F) return fmt::format("'{}'", c);
    return fmt::format("byte 0x{:02X}", u);
}

}  // namespace

std::optional<std::string> HexReader::feed(std::string_view text, std::vector<uint8_t>& out) {
    for (char c : text) {
        // A newline ends any comment and restarts the column count; columns are 1-based because
        // the counter is raised before a character is examined.
        if (c == '\n') {
            ++line_;
            column_ = 0;
            in_comment_ = false;
            continue;
        }
        ++column_;
        if (in_comment_ || is_space(c)) continue;
        if (c == '#') {
            in_comment_ = true;
            continue;
        }
        int v = nibble(c);
        if (v < 0) return fmt::format("invalid hex text: {} at line {}, column {}", shown(c), line_, column_);
        // The first digit of a pair is kept with its position, which finish reports if no second
        // digit ever arrives.
        if (pending_ < 0) {
            pending_ = v;
            pending_line_ = line_;
            pending_column_ = column_;
        } else {
            // For example, a pending 0xA and v = 0x3 give the byte 0xA3.
            out.push_back(static_cast<uint8_t>(pending_ << 4 | v));
            pending_ = -1;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HexReader::finish() const {
    if (pending_ < 0) return std::nullopt;
    return fmt::format("invalid hex text: odd number of digits, the one at line {}, column {} has no pair",
                       pending_line_, pending_column_);
}

std::string to_hex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

}  // namespace tools::wire
