#pragma once

#include <string_view>

namespace common {

// The two ways this program gives up.
//
// fatal: for conditions the program does not recover from (a missing service,
// a bad argument, a missing built-in resource). Writes `msg` and a newline to
// standard error and aborts at once, from whichever thread meets the
// condition. No destructors, atexit handlers or log flushing run; the log
// needs none, since every record reaches the file when it is written.
[[noreturn]] void fatal(std::string_view msg);

// exit_with_error: for the missing-resource conditions that end the run in
// an orderly way. Logs `msg` at Error under `target`, flushes the log and
// calls std::exit(1).
[[noreturn]] void exit_with_error(std::string_view target, std::string_view msg);

}  // namespace common
