#pragma once

// The targets the server's modules write their records under, each spelt
// once: tests and people search the log by them.

#include <string_view>

namespace server::game {
inline constexpr std::string_view kTarget = "server::game";
inline constexpr std::string_view kMarketTarget = "server::market";
}  // namespace server::game

namespace server::match {
inline constexpr std::string_view kTarget = "server::match";
}  // namespace server::match
