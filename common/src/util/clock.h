#pragma once

#include <cstdint>

namespace common {

// Milliseconds since the Unix epoch by the wall clock: what the packets carry
// (pings, move deadlines, chat times) and what the server's store keeps.
std::int64_t now_ms();

}  // namespace common
