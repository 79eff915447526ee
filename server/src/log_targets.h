#pragma once

// The targets the server's modules write their records under, each spelt
// once: tests and people search the log by them.

#include <string_view>

namespace server::game {
inline constexpr std::string_view TARGET = "server::game";
inline constexpr std::string_view MARKET_TARGET = "server::market";
}  // namespace server::game

namespace server::match {
inline constexpr std::string_view TARGET = "server::match";
}  // namespace server::match
