#pragma once

// The targets the client's modules write their records under, each spelt
// once: tests and people search the log by them.

#include <string_view>

namespace client::app {
inline constexpr std::string_view kTarget = "client::app";
}  // namespace client::app

namespace client::network {
inline constexpr std::string_view kTarget = "client::network";
}  // namespace client::network

namespace client::renderer {
inline constexpr std::string_view kTarget = "client::renderer";
}  // namespace client::renderer

namespace client::scene::pvp {
inline constexpr std::string_view kTarget = "client::scene::pvp";
}  // namespace client::scene::pvp
