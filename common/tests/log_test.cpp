/*
 * Tests the logging module: parsing level names, the exact line layout with UTC millisecond time
 * stamps, filtering by a maximum level without formatting disabled records, and the outputs a log
 * can be bound to, namely a stream, a file and a stderr mirror. CapturedLog binds the log to a
 * string stream at Trace for each test and removes a per-test temporary file afterwards. Tests
 * that call log::init with a path replace that stream for the rest of the test. Start-up from
 * LOG_LEVEL and the two stopping helpers, common::fatal and common::exit_with_error, are checked
 * in death tests, which run the call in a child process.
 */
#include "log/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "util/fatal.h"

namespace {

namespace log = common::log;
using log::Level;
using namespace std::chrono;
using namespace std::chrono_literals;

// "[" time stamp " " level " " target "] " message; groups: 1 time stamp,
// 2 level, 3 target, 4 message.
const std::regex
    kLine(R"(^\[(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z) (ERROR|WARN |INFO |DEBUG|TRACE) ([^ \]]+)\] (.*)$)");

// getline drops each newline, and text ending in '\n' yields no empty last line, so the count
// equals the number of records written.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads the whole file as raw bytes, so line endings arrive exactly as written.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stable across the re-executed child of a death test, unlike a pid.
std::string temp_path_for_current_test() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // TempDir ends with a separator, so the file sits directly inside it, named after the suite
    // and the test.
    return fmt::format("{}brasswick_{}_{}.log", testing::TempDir(), test->test_suite_name(), test->name());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // Saves the current value before changing it; a variable that was unset is remembered as
    // nullopt, so the destructor unsets it again.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_); }

  private:
    // A value sets the variable, overwriting any existing one; nullopt removes it.
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the ScopedEnv; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Records go to a string for the length of a test.
class CapturedLog : public testing::Test {
  protected:
    void SetUp() override { log::init(out_, Level::Trace); }
    // Shutdown comes first, so no output still refers to the file or to out_ when they go away; if
    // the file was never created, remove simply fails.
    void TearDown() override {
        log::shutdown();
        std::remove(path_.c_str());
    }
    std::vector<std::string> lines() const { return split_lines(out_.str()); }

    std::ostringstream out_;
    std::string path_ = temp_path_for_current_test();
};

// ---- Levels ---------------------------------------------------------------

TEST(LogLevel, Parse) {
    // Matching ignores case but not surrounding spaces, as the rejected " info" and "info " show.
    const std::pair<const char*, Level> accepted[] = {
        {"off", Level::Off},     {"error", Level::Error}, {"Warn", Level::Warn},   {"INFO", Level::Info},
        {"Debug", Level::Debug}, {"TRACE", Level::Trace}, {"tRaCe", Level::Trace},
    };
    for (const auto& [text, level] : accepted) {
        const auto parsed = log::parse_level(text);
        ASSERT_TRUE(std::holds_alternative<Level>(parsed)) << text;
        EXPECT_EQ(std::get<Level>(parsed), level) << text;
    }
    for (const char* text : {"verbose", "", "warning", " info", "info ", "2", "of"}) {
        const auto parsed = log::parse_level(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << '"' << text << '"';
        // The error text must quote the rejected value, so the empty string appears as "".
        EXPECT_NE(std::get<std::string>(parsed).find(fmt::format("\"{}\"", text)), std::string::npos)
            << "the error names the value: " << std::get<std::string>(parsed);
    }
}

// ---- Line format ----------------------------------------------------------

TEST(LogFormat, ExactLineForKnownInstants) {
    // Level names are padded to five characters so the messages line up, as "INFO " and "WARN "
    // show.
    const struct {
        system_clock::time_point when;
        Level level;
        const char* expected;
    } cases[] = {
        {sys_days{2026y / 1 / 31} + 18h + 4min + 5s + 123ms, Level::Info,
         "[2026-01-31T18:04:05.123Z INFO  client::network] Connecting 127.0.0.1:63444\n"},
        {sys_days{1970y / 1 / 1}, Level::Warn,
         "[1970-01-01T00:00:00.000Z WARN  client::network] Connecting 127.0.0.1:63444\n"},
        // Sub-millisecond parts are cut, never rounded up into the next day.
        {sys_days{2024y / 2 / 29} + 23h + 59min + 59s + 999999us, Level::Trace,
         "[2024-02-29T23:59:59.999Z TRACE client::network] Connecting 127.0.0.1:63444\n"},
        {sys_days{2026y / 12 / 1} + 7ms, Level::Error,
         "[2026-12-01T00:00:00.007Z ERROR client::network] Connecting 127.0.0.1:63444\n"},
    };
    for (const auto& c : cases) {
        // format_line takes the instant, level, target and message and returns one line ending in
        // a newline, without writing it anywhere.
        EXPECT_EQ(log::format_line(c.when, c.level, "client::network", "Connecting 127.0.0.1:63444"), c.expected);
    }
}

TEST_F(CapturedLog, EveryLevelWritesOneWellFormedLine) {
    const std::pair<Level, const char*> levels[] = {
        {Level::Error, "ERROR"}, {Level::Warn, "WARN "},  {Level::Info, "INFO "},
        {Level::Debug, "DEBUG"}, {Level::Trace, "TRACE"},
    };
    for (const auto& [level, name] : levels) {
        // The arguments fill the {} placeholders in fmt style.
        log::write(level, "client::scene::pvp", "card {} moved to {}", 17, "row");
    }
    const auto written = lines();
    ASSERT_EQ(written.size(), std::size(levels));
    // Every record ends in a newline, the last one included.
    EXPECT_EQ(out_.str().back(), '\n');
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(written[i], m, kLine)) << written[i];
        EXPECT_EQ(m[2], levels[i].second);
        EXPECT_EQ(m[3], "client::scene::pvp");
        EXPECT_EQ(m[4], "card 17 moved to row");
    }
}

TEST_F(CapturedLog, TimeStampIsCurrentUtcWhateverTheLocalZone) {
    system_clock::time_point before, after;
    {
        ScopedEnv zone("TZ", "XST-05:30");  // half-hour offset: local time would show
        // tzset makes the C library reread TZ; the scope restores the old value before the second
        // tzset below.
        tzset();
        // The stamp is cut to milliseconds, so the lower bound is floored the same way; otherwise
        // a stamp from the same millisecond as before would compare lower.
        before = floor<milliseconds>(system_clock::now());
        log::info("common::test", "tick");
        after = system_clock::now();
    }
    tzset();

    std::smatch m;
    const auto written = lines();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(std::regex_match(written[0], m, kLine)) << written[0];
    int year, month, day, hour, minute, second, millis;
    ASSERT_EQ(
        std::sscanf(m[1].str().c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &year, &month, &day, &hour, &minute, &second, &millis),
        7);
    // Rebuilds the stamp as a UTC time point so it can be compared with the clock readings.
    const auto stamp = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
                       seconds{second} + milliseconds{millis};
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// ---- Filtering ------------------------------------------------------------

// Formatting a value of this type is observable.
struct Expensive {
    int* formatted;
};

}  // namespace

// Increments the counter and then formats it, so each time a record carrying Expensive is actually
// formatted, the count goes up by one.
template <> struct fmt::formatter<Expensive> : fmt::formatter<int> {
    auto format(const Expensive& e, fmt::format_context& ctx) const {
        return fmt::formatter<int>::format(++*e.formatted, ctx);
    }
};

namespace {

TEST_F(CapturedLog, MaximumLevelFilters) {
    const Level all[] = {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace};
    const struct {
        Level max;
        std::size_t passing;  // the first `passing` entries of `all`
    } cases[] = {
        {Level::Off, 0}, {Level::Error, 1}, {Level::Warn, 2}, {Level::Info, 3}, {Level::Debug, 4}, {Level::Trace, 5},
    };
    for (const auto& c : cases) {
        // Clears the captured text so each case sees only its own records.
        out_.str("");
        log::set_max_level(c.max);
        int formatted = 0;
        // Each level is written once with an Expensive argument, so formatted ends equal to the
        // number of records that pass the filter.
        for (Level level : all) log::write(level, "common::test", "{}", Expensive{&formatted});

        std::vector<std::string> expected_levels;
        for (std::size_t i = 0; i < 5; ++i) {
            // enabled must agree with what is written: a level passes when it is no more verbose
            // than the maximum, so a maximum of Warn lets Error and Warn through.
            EXPECT_EQ(log::enabled(all[i]), i < c.passing) << "max " << int(c.max) << " level " << int(all[i]);
            if (i < c.passing) expected_levels.emplace_back(log::level_name(all[i]));
        }
        std::vector<std::string> seen_levels;
        for (const auto& line : lines()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
            seen_levels.push_back(m[2]);
        }
        EXPECT_EQ(seen_levels, expected_levels) << "max " << int(c.max);
        EXPECT_EQ(formatted, static_cast<int>(c.passing)) << "disabled records must not be formatted";
    }
    // Off is only a maximum: asking whether Off itself is enabled gives false, here checked after
    // the Trace case.
    EXPECT_FALSE(log::enabled(Level::Off)) << "Off is not a record level";
}

// ---- Outputs --------------------------------------------------------------

TEST_F(CapturedLog, ConcurrentRecordsNeverInterleave) {
    // init returns an empty error code on success, so false means the file opened; records now go
    // to path_ instead of out_.
    ASSERT_FALSE(log::init(path_, Level::Info));
    constexpr int kThreads = 8;
    constexpr int kRecords = 2000;
    // 300 characters make each record long enough that unsynchronised writes could be cut into
    // each other.
    const std::string padding(300, '.');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i) log::info("server::net", "thread {} record {} {}", t, i, padding);
            // The filtered Debug call from each thread must write nothing, which keeps the line
            // count exact.
            log::debug("server::net", "filtered out");
        });
    }
    for (auto& thread : threads) thread.join();

    const std::string text = read_file(path_);
    ASSERT_EQ(text.back(), '\n');
    const auto written = split_lines(text);
    // 8 threads times 2000 records, one line each.
    ASSERT_EQ(written.size(), std::size_t{kThreads * kRecords});
    const std::regex message(R"(thread (\d+) record (\d+) (\.+))");
    std::map<int, int> next_record;  // per thread, records arrive in order
    for (const auto& line : written) {
        std::smatch m, body;
        ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
        const std::string text_of_message = m[4];
        ASSERT_TRUE(std::regex_match(text_of_message, body, message)) << line;
        // The padding must arrive whole, so no line holds part of another.
        ASSERT_EQ(body[3].length(), padding.size()) << line;
        const int thread = std::stoi(body[1]);
        // Each thread's records must appear in the order written, with none missing or repeated.
        ASSERT_EQ(std::stoi(body[2]), next_record[thread]++) << line;
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next_record[t], kRecords) << "thread " << t;
}

TEST_F(CapturedLog, StderrMirrorGetsTheSameLines) {
    // Mirroring is turned on before capture starts and off before the second record, so stderr
    // should receive exactly the first line.
    log::mirror_to_stderr(true);
    testing::internal::CaptureStderr();
    log::warn("server::net", "slow client {}", 3);
    log::mirror_to_stderr(false);
    log::warn("server::net", "not mirrored");
    const std::string mirrored = testing::internal::GetCapturedStderr();

    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    // The mirrored text is the same line as the one in the stream, newline included.
    EXPECT_EQ(mirrored, written[0] + "\n");
}

TEST_F(CapturedLog, FileIsTruncatedAndCreatedWithMode0666LessUmask) {
    // The file mode is 0666 minus the umask: with 022 it is 0644, and with 077 it is 0600.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        std::remove(path_.c_str());
        // umask is process-wide, so the old mask is put back right after the file is created.
        const mode_t old_mask = umask(mask);
        ASSERT_FALSE(log::init(path_, Level::Info));
        umask(old_mask);
        struct stat info {};
        ASSERT_EQ(stat(path_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }

    log::info("client::app", "first run");
    // A second init on the same path truncates the file, so only the record written after it
    // remains.
    ASSERT_FALSE(log::init(path_, Level::Info));
    log::info("client::app", "second run");
    const auto written = split_lines(read_file(path_));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("second run"), std::string::npos);
}

TEST_F(CapturedLog, InitFailureReportsAndKeepsTheCurrentOutput) {
    // The failure comes back as an error code; a file in a missing directory gives
    // no_such_file_or_directory.
    const std::error_code failure = log::init("/nonexistent-dir/log.txt", Level::Error);
    EXPECT_EQ(failure, std::errc::no_such_file_or_directory);
    log::info("client::app", "still here");
    // The record still reaches out_, and because it is an Info record it also shows that the old
    // maximum was kept, since a maximum of Error would have filtered it out.
    EXPECT_EQ(lines().size(), 1u);
}

// ---- Start-up from the environment ----------------------------------------

TEST_F(CapturedLog, InitFromEnvTakesTheLevelFromLogLevel) {
    const struct {
        const char* what;
        std::optional<std::string> value;
        Level expected;
    } cases[] = {
        {"unset", std::nullopt, Level::Info}, {"Debug", "Debug", Level::Debug},       {"TRACE", "TRACE", Level::Trace},
        {"off", "off", Level::Off},           {"not UTF-8", "\xFF\xFE", Level::Info},
    };
    // Each iteration restores LOG_LEVEL when it ends, and init_from_env opens path_ each time,
    // truncating it.
    for (const auto& c : cases) {
        ScopedEnv env("LOG_LEVEL", c.value);
        log::init_from_env(path_);
        // An unset variable and text that is not UTF-8 both fall back to Info.
        EXPECT_EQ(log::max_level(), c.expected) << c.what;
    }
    log::info("client::app", "to the file");
    EXPECT_TRUE(lines().empty()) << "the file replaces the earlier output";
    // Only the record written after the last init is in the file, because each init truncated it.
    EXPECT_EQ(split_lines(read_file(path_)).size(), 1u);
}

class LogDeathTest : public CapturedLog {
  protected:
    void SetUp() override {
        // The threadsafe style re-executes the test binary for the child, so the child recomputes
        // path_ from the test name.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        CapturedLog::SetUp();
    }
};

TEST_F(LogDeathTest, InitFromEnvStops) {
    {
        ScopedEnv env("LOG_LEVEL", "verbose");
        // An invalid LOG_LEVEL aborts with a message that quotes the value.
        EXPECT_EXIT(log::init_from_env(path_), testing::KilledBySignal(SIGABRT),
                    "Invalid LOG_LEVEL: \"verbose\" is not a log level");
    }
    ScopedEnv env("LOG_LEVEL", std::nullopt);
    // With LOG_LEVEL unset the level is valid, so this abort comes from the file that cannot be
    // created, and the message must be exactly this one line.
    EXPECT_EXIT(log::init_from_env("/nonexistent-dir/log.txt"), testing::KilledBySignal(SIGABRT),
                "^Can't create log file: No such file or directory\n$");
}

// fatal stops at once; exit_with_error leaves an Error record, flushed even
// when the output is a buffered stream that std::exit does not close.
TEST_F(LogDeathTest, TheTwoWaysToStop) {
    // fatal aborts with SIGABRT and writes only its message and a newline to stderr.
    EXPECT_EXIT(common::fatal("shader blur error"), testing::KilledBySignal(SIGABRT), "^shader blur error\n$");

    // The child binds the log to a local ofstream on path_, and the record must be in the file
    // after the exit with code 1, where the parent reads it.
    EXPECT_EXIT(
        {
            std::ofstream file(path_);
            log::init(file, Level::Info);
            common::exit_with_error("client::renderer", "Invalid RL");
        },
        testing::ExitedWithCode(1), "");
    // The parent still logs to out_, so the file holds only the child's line.
    const auto written = split_lines(read_file(path_));
    ASSERT_EQ(written.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(written[0], m, kLine)) << written[0];
    EXPECT_EQ(m[2], "ERROR");
    EXPECT_EQ(m[3], "client::renderer");
    EXPECT_EQ(m[4], "Invalid RL");
}

}  // namespace
