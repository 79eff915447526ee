// Hex text of a byte stream: what `--hex` reads and writes.
//
// Reading ignores whitespace, and '#' starts a comment that runs to the end of
// the line, so a capture can be laid out and annotated by hand. Text arrives in
// arbitrary pieces; a digit pair may be split between two of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools::wire {

class HexReader {
  public:
    // Appends the bytes spelled by `text` to `out`. At the first character that
    // is not a hex digit, whitespace or comment, stops and returns what is wrong
    // with it; the bytes before it have been appended.
    std::optional<std::string> feed(std::string_view text, std::vector<uint8_t>& out);
    // At the end of the text: an error when the last digit has no partner.
    std::optional<std::string> finish() const;

  private:
    int pending_ = -1;  // the high nibble waiting for its low one
    bool in_comment_ = false;
    uint64_t line_ = 1;
    uint64_t column_ = 0;
    uint64_t pending_line_ = 0;
    uint64_t pending_column_ = 0;
};

// Lower-case digits, two per byte, no separators.
std::string to_hex(std::span<const uint8_t> bytes);

}  // namespace tools::wire
