/*
 * Tests the client's local configuration at three levels: parsing JSON text into a LocalConfig or
 * an error message, serializing a config back to two-space indented JSON, and writing and reading
 * the file on disk. Parsing accepts the window as an object or a two-element array, and the whole
 * config as an object or a three-element array; rejections are matched by a substring of the error
 * text. The file tests run in a scratch directory and count its entries to show that no temporary
 * file is left behind. As the assertions show, the write function returns false on success and
 * true on failure. Reading gives nullopt for a missing or non-UTF-8 file and ends the process for
 * an invalid configuration.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/local_config.h"
#include "scratch_dir.h"

namespace local_config_test {
namespace {

namespace fs = std::filesystem;
using client::app::LocalConfig;
using client::app::parse_local_config;

// The expected value is written in field order: window point, then key, then pid.
struct ReadCase {
    const char* name;
    const char* json;
    LocalConfig expected;
};

// The "extra" case holds a duplicate x inside an unknown key and still parses, so duplicate checks
// apply only to fields that are read. The last case feeds back exactly the text that the writer
// test produces for the default config.
TEST(LocalConfigRead, AcceptsEveryForm) {
    const ReadCase cases[] = {
        {"object with a window object",
         R"({"window": {"x": 800, "y": 600}, "key": "k", "pid": "p"})",
         {{800, 600}, "k", "p"}},
        {"window keys in any order", R"({"window": {"y": 2, "x": 1}})", {{1, 2}, std::nullopt, std::nullopt}},
        {"window as a two-element array", R"({"window": [1, 2]})", {{1, 2}, std::nullopt, std::nullopt}},
        {"fractions and nulls",
         R"({"window": {"x": 1336.5, "y": 900.0}, "key": null, "pid": null})",
         {{1336.5f, 900}, std::nullopt, std::nullopt}},
        {"unknown keys ignored",
         R"({"volume": 3, "window": [5, 6], "extra": {"x": 1, "x": 2}})",
         {{5, 6}, std::nullopt, std::nullopt}},
        {"three-element array", R"([[640, 480], "key", null])", {{640, 480}, "key", std::nullopt}},
        {"three-element array, window object", R"([{"x": 3, "y": 4}, null, "42"])", {{3, 4}, std::nullopt, "42"}},
        {"what we write reads back",
         "{\n  \"window\": {\n    \"x\": 1336.0,\n    \"y\": 900.0\n  },\n"
         "  \"key\": null,\n  \"pid\": null\n}",
         {{1336, 900}, std::nullopt, std::nullopt}},
    };
    for (const ReadCase& c : cases) {
        const auto parsed = parse_local_config(c.json);
        // The assertion stops at the first case that fails to parse, since std::get<LocalConfig>
        // on an error would throw. The error text is printed with the case name.
        ASSERT_TRUE(std::holds_alternative<LocalConfig>(parsed)) << c.name << ": " << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<LocalConfig>(parsed), c.expected) << c.name;
    }
}

struct RejectCase {
    const char* json;
    const char* reason;
};

TEST(LocalConfigRead, RejectsWhatIsNoConfiguration) {
    // A three-element array needs exactly three items, with null allowed for key and pid. Empty
    // input and text after the closing brace both give a plain parse error.
    const RejectCase cases[] = {
        {"{}", "missing field `window`"},
        {R"({"key": "k"})", "missing field `window`"},
        {R"({"window": {"x": 1}})", "missing field `y`"},
        {R"({"window": [1]})", "invalid length 1, expected struct Point with 2 elements"},
        {R"({"window": [1, 2, 3]})", "invalid length 3, expected struct Point with 2 elements"},
        {R"({"window": {"x": 1, "x": 2, "y": 3}})", "duplicate field `x`"},
        {R"({"window": [1, 2], "window": [3, 4]})", "duplicate field `window`"},
        {R"([{"x": 1, "y": 2, "y": 3}, null, null])", "duplicate field `y`"},
        {R"({"window": {"x": "1", "y": 2}})", "invalid type: string \"1\", expected f32"},
        {R"({"window": [1, 2], "key": 5})", "invalid type: number `5`, expected a string"},
        {R"([[1, 2], null])", "invalid length 2, expected struct LocalConfig with 3 elements"},
        {"42", "invalid type: number `42`, expected struct LocalConfig"},
        {R"({"window": [1, 2]} trailing)", "parse error"},
        {"", "parse error"},
    };
    for (const RejectCase& c : cases) {
        const auto parsed = parse_local_config(c.json);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.json;
        EXPECT_NE(std::get<std::string>(parsed).find(c.reason), std::string::npos)
            << c.json << " gave: " << std::get<std::string>(parsed);
    }
}

TEST(LocalConfigWrite, TwoSpaceJsonWithFractions) {
    // The default config is a 1336 x 900 window with null key and pid. Whole numbers keep a ".0",
    // quotes and backslashes are escaped, and non-ASCII text is written unescaped.
    EXPECT_EQ(client::app::serialize_local_config({}),
              "{\n  \"window\": {\n    \"x\": 1336.0,\n    \"y\": 900.0\n  },\n  \"key\": null,\n  \"pid\": null\n}");
    EXPECT_EQ(client::app::serialize_local_config({{800.5f, 600}, "a\"b\\c", "ÄÖ"}),
              "{\n  \"window\": {\n    \"x\": 800.5,\n    \"y\": 600.0\n  },\n  \"key\": \"a\\\"b\\\\c\",\n"
              "  \"pid\": \"ÄÖ\"\n}");
}

class LocalConfigFile : public testing::Test {
  protected:
    // Binary mode writes the bytes unchanged, which the non-UTF-8 test depends on.
    void write_text(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    // scratch_ must be declared before dir_ and path_, because members initialise in declaration
    // order and dir_ reads scratch_.
    test_support::TempDir scratch_{"bw-cfg"};
    const fs::path dir_ = scratch_.path();
    const fs::path path_ = dir_ / "cfg";
};

TEST_F(LocalConfigFile, WrittenOwnerOnlyAndReadBack) {
    // The file starts readable by group and others, so the check below shows that writing narrows
    // it to owner-only.
    write_text("{\"window\": [1, 1]}");
    fs::permissions(path_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const LocalConfig config{{1024, 768}, "secret", "42"};
    ASSERT_FALSE(client::app::write_local_config_file(path_, config));

    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, dropping the file-type bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(client::app::read_local_config_file(path_), config);
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(LocalConfigFile, FailedReplaceReportsAndLeavesNoTemporaryFile) {
    // A directory in the file's place cannot be replaced by a file.
    fs::create_directories(path_ / "inside");
    EXPECT_TRUE(client::app::write_local_config_file(path_, LocalConfig{}));
    EXPECT_TRUE(fs::is_directory(path_ / "inside"));
    // The single entry is the directory itself, so no temporary file remains after the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(LocalConfigFile, MissingOrNotUtf8KeepsTheDefaults) {
    EXPECT_EQ(client::app::read_local_config_file(path_), std::nullopt);
    write_text("{\"window\": [1, 2], \"key\": \"\xC3\x28\"}");
    // The key's bytes are not valid UTF-8, so reading returns nullopt just as it does for a
    // missing file.
    EXPECT_EQ(client::app::read_local_config_file(path_), std::nullopt);
}

TEST_F(LocalConfigFile, InvalidConfigurationStops) {
    // The threadsafe style re-runs the test binary for the child process, so the death test does
    // not fork a process that may already hold other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    write_text("{}");
    // An empty object lacks the window field, so reading ends the process with that message rather
    // than returning nullopt.
    EXPECT_DEATH(client::app::read_local_config_file(path_), "missing field `window`");
}

}  // namespace
}  // namespace local_config_test
