#pragma once

// The process-wide logger shared by the client, the server and the tools.
//
// Every record is one line:
//
//   [2026-01-31T18:04:05.123Z INFO  client::network] Connecting 127.0.0.1:63444
//
// a UTC time stamp with milliseconds, the level padded to five columns, the
// target (the module path of the code that logs) and the message. A record
// is formatted completely and then handed to each output in a single write,
// under one lock, so lines from different threads never interleave, and
// nothing is held back in a buffer: a record is in the file even if the
// process aborts right after.
//
// Usage:
//
//   common::log::init_from_env("log.txt");        // once, at start-up
//   common::log::info("client::app", "Connecting {}", addr);
//   common::log::error("server::net", "Bad frame from {}: {}", peer, why);
//
// The message is an fmt format string checked at compile time. A disabled
// level costs one relaxed atomic load: nothing is formatted. The arguments
// themselves are still evaluated, so guard expensive ones:
//
//   if (common::log::enabled(common::log::Level::Debug)) {
//       common::log::debug("client::scene::pvp", "{}", describe(table));
//   }
//
// Never pass the player key to a record. Records that show a configuration,
// a handshake or credentials use the types' debug forms, which print the key
// as "***".

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include <fmt/core.h>

namespace common::log {

// In increasing verbosity. A record passes when its level is at most the
// logger's maximum; a maximum of Off lets nothing through.
enum class Level : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

// Matches "off", "error", "warn", "info", "debug" or "trace", ignoring ASCII
// case. Anything else gives an error text naming the rejected value.
std::variant<Level, std::string> parse_level(std::string_view text);

// The level as it appears in a line: capitals, five columns ("WARN ").
std::string_view level_name(Level level) noexcept;

// ---- Set-up ---------------------------------------------------------------

// Start-up of a program: the maximum level from LOG_LEVEL (unset or not
// UTF-8 → Info; not a level name → fatal with the parse error), then `path`
// is created or truncated and becomes the only output (fatal "Can't create
// log file" with the system error if that fails).
void init_from_env(const std::filesystem::path& path);

// Creates or truncates `path` (mode 0666 before the umask) and makes it the
// output, replacing any earlier output. On failure the logger is unchanged
// and the error is returned.
[[nodiscard]] std::error_code init(const std::filesystem::path& path, Level max);

// Makes `out` the output, replacing any earlier output; meant for tests.
// `out` must outlive its use: call shutdown() or init() again before it goes.
void init(std::ostream& out, Level max);

// Also writes every record to standard error (off by default), e.g. for a
// server run in a terminal. Independent of the output chosen by init().
void mirror_to_stderr(bool on);

void set_max_level(Level max) noexcept;
Level max_level() noexcept;

// Flushes a stream output. File and stderr outputs are written through
// unbuffered, so they need nothing.
void flush();

// Detaches every output, closes the file and sets the maximum to Off.
void shutdown();

// ---- Records --------------------------------------------------------------

namespace detail {
inline std::atomic<std::uint8_t> max_level{static_cast<std::uint8_t>(Level::Off)};

void vwrite(Level level, std::string_view target, fmt::string_view format, fmt::format_args args);
}  // namespace detail

// Whether a record at `level` would be written.
inline bool enabled(Level level) noexcept {
    const auto value = static_cast<std::uint8_t>(level);
    return value != 0 && value <= detail::max_level.load(std::memory_order_relaxed);
}

template <typename... Args>
void write(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (!enabled(level)) return;
    detail::vwrite(level, target, static_cast<fmt::string_view>(format), fmt::make_format_args(args...));
}

template <typename... Args> void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Error, target, format, std::forward<Args>(args)...);
}

template <typename... Args> void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Warn, target, format, std::forward<Args>(args)...);
}

template <typename... Args> void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Info, target, format, std::forward<Args>(args)...);
}

template <typename... Args> void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Debug, target, format, std::forward<Args>(args)...);
}

template <typename... Args> void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    write(Level::Trace, target, format, std::forward<Args>(args)...);
}

// The complete line (with its line feed) for a record made at `when`.
std::string format_line(std::chrono::system_clock::time_point when, Level level, std::string_view target,
                        std::string_view message);

}  // namespace common::log
