// The two commands of brasswick-wire. Each runs until the end of its input or
// the first item that does not convert, and returns the process exit status.
#pragma once

#include <cstdio>
#include <istream>

namespace tools::wire {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;     // bad arguments, unreadable input, unwritable output
inline constexpr int kExitBadInput = 2;  // input that is not frames / not packet JSON

// Frames from `in_fd` (raw bytes, or hex text when `hex`) to one JSON line per
// packet on `out`. Lines are flushed frame by frame, so a live stream can be
// watched through a pipe. Player keys print as "***" unless `show_secrets`.
int run_decode(int in_fd, bool hex, bool show_secrets, std::FILE* out, std::FILE* err);

// JSON lines from `in` to one frame per packet on `out`: raw bytes, or one line
// of lower-case hex per frame when `hex`.
int run_encode(std::istream& in, bool hex, std::FILE* out, std::FILE* err);

}  // namespace tools::wire
