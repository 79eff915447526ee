/*
 * Writes timestamped log lines to one process-wide set of outputs: a file or a caller's stream,
 * plus optional copies to stderr. The maximum level is an atomic read and written without a lock,
 * while the outputs share one mutex so each line is written whole. init with a path truncates the
 * file and replaces whatever output came before; init_from_env takes the level from LOG_LEVEL and
 * calls fatal on a bad value or on a file that cannot be opened. vwrite builds the whole line in a
 * buffer first and only then takes the lock to emit it.
 */
#include "log/log.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "util/fatal.h"
#include "util/utf8.h"
#include "util/write_all.h"

namespace common::log {

namespace {

constexpr const char* kLevelVariable = "LOG_LEVEL";

struct Outputs {
    std::mutex mutex;
    // -1 means no file; each init leaves at most one of file and stream set.
    int file = -1;
    std::ostream* stream = nullptr;
    bool mirror_stderr = false;
};

// Deliberately never destroyed: threads that are never joined may still log
// while std::exit runs static destructors.
Outputs& outputs() {
    static Outputs* instance = new Outputs;
    return *instance;
}

void close_file(Outputs& out) {
    if (out.file >= 0) ::close(out.file);
    out.file = -1;
}

void append_prefix(fmt::memory_buffer& line, std::chrono::system_clock::time_point when, Level level,
                   std::string_view target) {
    using namespace std::chrono;
    // Flooring to days gives midnight UTC, so the prefix reads "[YYYY-MM-DDThh:mm:ss.mmmZ LEVEL
    // target] " with three millisecond digits.
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    fmt::format_to(std::back_inserter(line), "[{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {} {}] ",
                   static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                   static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(),
                   time.seconds().count(), time.subseconds().count(), level_name(level), target);
}

void emit(const fmt::memory_buffer& line) {
    Outputs& out = outputs();
    std::lock_guard lock(out.mutex);
    // A failing write has nowhere to be reported: the line is lost.
    const std::string_view text(line.data(), line.size());
    // Outputs are written in a fixed order, file then stream then stderr, all under the one lock.
    if (out.file >= 0) (void)write_all(out.file, text);
    if (out.stream != nullptr) out.stream->write(line.data(), static_cast<std::streamsize>(line.size()));
    if (out.mirror_stderr) (void)write_all(STDERR_FILENO, text);
}

char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// lower must already be lowercase; only the letters A to Z are folded, so any other byte must
// match exactly.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (to_lower_ascii(text[i]) != lower[i]) return false;
    }
    return true;
}

Level level_from_environment() {
    const char* raw = std::getenv(kLevelVariable);
    // An unset variable, or one that is not valid UTF-8, quietly gives Info; any other text must
    // name a level, so "Debug" parses and "verbose" is fatal.
    if (raw == nullptr || !is_valid_utf8(raw)) return Level::Info;
    auto parsed = parse_level(raw);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        fatal(fmt::format("Invalid {}: {}", kLevelVariable, *why));
    }
    return std::get<Level>(parsed);
}

}  // namespace

std::variant<Level, std::string> parse_level(std::string_view text) {
    static constexpr std::pair<std::string_view, Level> kNames[] = {
        {"off", Level::Off},   {"error", Level::Error}, {"warn", Level::Warn},
        {"info", Level::Info}, {"debug", Level::Debug}, {"trace", Level::Trace},
    };
    for (const auto& [name, level] : kNames) {
        if (equals_ignoring_ascii_case(text, name)) return level;
    }
    // {:?} prints the text quoted with escapes, so stray control characters show plainly in the
    // message.
    return fmt::format("{:?} is not a log level (expected off, error, warn, info, debug or trace)", text);
}

std::string_view level_name(Level level) noexcept {
    switch (level) {
    case Level::Error: return "ERROR";
    // Every name is padded to five characters so the fields after it line up.
    case Level::Warn: return "WARN ";
    case Level::Info: return "INFO ";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
    }
    return "OFF  ";
}

void init_from_env(const std::filesystem::path& path) {
    const Level level = level_from_environment();
    if (const std::error_code failure = init(path, level)) {
        fatal(fmt::format("Can't create log file: {}", failure.message()));
    }
}

std::error_code init(const std::filesystem::path& path, Level max) {
    // The file is opened before the lock is taken, so a failed open leaves the current outputs
    // untouched; O_TRUNC empties any file already there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {errno, std::system_category()};
    Outputs& out = outputs();
    {
        std::lock_guard lock(out.mutex);
        // The old file is closed and the stream dropped, while mirroring to stderr is left as it
        // was.
        close_file(out);
        out.file = fd;
        out.stream = nullptr;
    }
    set_max_level(max);
    return {};
}

void init(std::ostream& stream, Level max) {
    Outputs& out = outputs();
    {
        std::lock_guard lock(out.mutex);
        close_file(out);
        // Only the pointer is kept, so the caller's stream must outlive its use, up to the next
        // init or shutdown.
        out.stream = &stream;
    }
    set_max_level(max);
}

void mirror_to_stderr(bool on) {
    Outputs& out = outputs();
    std::lock_guard lock(out.mutex);
    out.mirror_stderr = on;
}

void set_max_level(Level max) noexcept {
    detail::max_level.store(static_cast<std::uint8_t>(max), std::memory_order_relaxed);
}

Level max_level() noexcept { return static_cast<Level>(detail::max_level.load(std::memory_order_relaxed)); }

void flush() {
    Outputs& out = outputs();
    std::lock_guard lock(out.mutex);
    if (out.stream != nullptr) out.stream->flush();
}

void shutdown() {
    // The level drops to Off before the outputs are detached under the lock, so no emit still in
    // progress can race the close.
    set_max_level(Level::Off);
    Outputs& out = outputs();
    std::lock_guard lock(out.mutex);
    close_file(out);
    out.stream = nullptr;
    out.mirror_stderr = false;
}

std::string format_line(std::chrono::system_clock::time_point when, Level level, std::string_view target,
                        std::string_view message) {
    // Builds the same text that vwrite emits, but for a given time and message, and returns it
    // without writing.
    fmt::memory_buffer line;
    append_prefix(line, when, level, target);
    line.append(message);
    line.push_back('\n');
    return fmt::to_string(line);
}

namespace detail {

void vwrite(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) {
    fmt::memory_buffer line;
    append_prefix(line, std::chrono::system_clock::now(), level, target);
    // The message is formatted before emit takes the lock, so slow formatting never holds other
    // threads up.
    fmt::vformat_to(std::back_inserter(line), format, args);
    line.push_back('\n');
    emit(line);
}

}  // namespace detail

}  // namespace common::log
