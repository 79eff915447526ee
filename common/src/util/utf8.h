#pragma once

#include <string_view>

namespace common {

// True when `text` is well-formed UTF-8: shortest-form encodings only, no
// surrogate code points (U+D800..U+DFFF), nothing above U+10FFFF, and no
// sequence cut short by the end of the text. Runs of ASCII are checked eight
// bytes at a time, so validating mostly-ASCII wire strings costs little.
bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace common
