// Identifier case conversion: FireDragon → "Fire Dragon" / "fire_dragon".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common::model {

// Splits at '_', '-' and ' ' (dropped), lower→upper, lower→digit, upper→digit,
// digit→lower, digit→upper, and before the last capital of an acronym that is
// followed by a lower-case letter (HTMLParser → HTML, Parser).
std::vector<std::string_view> split_words(std::string_view text);
std::string to_title_case(std::string_view text);
std::string to_snake_case(std::string_view text);

}  // namespace common::model
