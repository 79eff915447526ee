// Runs the real brasswick-wire binary on golden files and hostile input.
//
// Golden pairs live in golden/: NAME.hex holds frames as annotated hex text,
// NAME.jsonl the packet lines they decode to. The hex of each pair was worked
// out by hand from the wire encoding, so the pairs check the tool and the
// codec underneath it, not one against itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files.h"
#include "process.h"
#include "scratch_dir.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = WIRE_GOLDEN_DIR;

using test_support::write_file;

std::string read_file(const fs::path& path) {
    EXPECT_TRUE(fs::is_regular_file(path)) << "cannot read " << path;
    return test_support::read_file(path);
}

// Hex text as the golden files write it: '#' comments, any whitespace.
std::string hex_digits(std::string_view text) {
    std::string digits;
    bool comment = false;
    for (char c : text) {
        if (c == '\n')
            comment = false;
        else if (c == '#')
            comment = true;
        else if (!comment && !std::isspace(static_cast<unsigned char>(c)))
            digits.push_back(c);
    }
    return digits;
}

std::string hex_to_bytes(std::string_view text) {
    std::string digits = hex_digits(text);
    EXPECT_EQ(digits.size() % 2, 0u);
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// One run of the tool with `input` on standard input; all three streams go
// through files, so nothing can block on a full pipe.
class WireTool {
  public:
    fs::path file(std::string_view name, std::string_view content) const {
        fs::path path = dir_.path() / name;
        write_file(path, content);
        return path;
    }

    Outcome run(const std::vector<std::string>& args, std::string_view input = {}) const {
        std::vector<std::string> argv{WIRE_TOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const fs::path out = dir_.path() / "stdout";
        const fs::path err = dir_.path() / "stderr";
        test_support::Process tool({.argv = std::move(argv), .in = file("stdin", input), .out = out, .err = err});

        Outcome result;
        const std::optional<int> status = tool.wait(std::chrono::minutes(1));
        if (!status) {
            ADD_FAILURE() << WIRE_TOOL_PATH << " did not end within a minute";
            return result;
        }
        result.status = test_support::exit_code(*status);
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }

  private:
    test_support::TempDir dir_{"wire_tool"};
};

std::string golden(std::string_view name, std::string_view ext) {
    return (kGolden / (std::string(name) + "." + std::string(ext))).string();
}

// ---- golden pairs ----------------------------------------------------------------

struct GoldenPair {
    const char* name;
    bool one_packet_per_frame;  // then encoding the lines gives the .hex back
};

constexpr GoldenPair kGoldenPairs[] = {
    {"request_online_count", true},  // the 25-byte frame example
    {"packet_examples", true},       // InitRequest, GameBotRequest, HandshakeRequest, MarketRequest, empty mutation
    {"game_state_mutation", true},   // seven mutations, one revealing a whole card
    {"floats", true},                // f32 printed as the shortest decimal
    {"value_shapes", true},          // maps, pairs, byte lists, nested variants, UTF-8, wide integers
    {"multi_packet_frames", false},  // N = 2, N = 0, trailing payload bytes
};

TEST(WireDecodeGolden, HexFramesPrintTheGoldenLines) {
    WireTool tool;
    for (const auto& pair : kGoldenPairs) {
        SCOPED_TRACE(pair.name);
        // The hex holds the keys' bytes, so the lines must show them.
        Outcome r = tool.run({"decode", "--hex", "--show-secrets", golden(pair.name, "hex")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, read_file(golden(pair.name, "jsonl")));
    }
}

TEST(WireDecodeGolden, RawBytesOnStdinPrintTheSameLinesAsHex) {
    WireTool tool;
    for (const auto& pair : kGoldenPairs) {
        SCOPED_TRACE(pair.name);
        std::string bytes = hex_to_bytes(read_file(golden(pair.name, "hex")));
        Outcome r = tool.run({"decode", "--show-secrets", "-"}, bytes);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, read_file(golden(pair.name, "jsonl")));
    }
}

TEST(WireEncodeGolden, HexOutputIsOneLowerCaseFramePerLine) {
    WireTool tool;
    for (const auto& pair : kGoldenPairs) {
        if (!pair.one_packet_per_frame) continue;
        SCOPED_TRACE(pair.name);
        Outcome r = tool.run({"encode", "--hex", golden(pair.name, "jsonl")});
        ASSERT_EQ(r.status, 0) << r.err;

        std::vector<std::string> frames = lines_of(r.out);
        EXPECT_EQ(frames.size(), lines_of(read_file(golden(pair.name, "jsonl"))).size());
        std::string joined;
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.find_first_not_of("0123456789abcdef"), std::string::npos) << frame;
            // The line holds exactly the frame its own length prefix announces.
            ASSERT_GE(frame.size(), 16u);
            EXPECT_EQ(frame.size(), 2 * (8 + std::stoull(frame.substr(0, 16), nullptr, 16))) << frame;
            joined += frame;
        }
        EXPECT_EQ(joined, hex_digits(read_file(golden(pair.name, "hex"))));
    }
}

TEST(WireEncodeGolden, RawOutputIsTheGoldenBytes) {
    WireTool tool;
    for (const auto& pair : kGoldenPairs) {
        if (!pair.one_packet_per_frame) continue;
        SCOPED_TRACE(pair.name);
        Outcome r = tool.run({"encode"}, read_file(golden(pair.name, "jsonl")));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, hex_to_bytes(read_file(golden(pair.name, "hex"))));
    }
}

// ---- round trips ---------------------------------------------------------------------

// every_variant.jsonl holds one line per packet variant in canonical form, so
// decoding what encoding made must give the very same text.
TEST(WireRoundTrip, EveryVariantSurvivesEncodeThenDecode) {
    const std::string canonical = read_file(kGolden / "every_variant.jsonl");
    std::set<std::string> variants;
    for (const auto& line : lines_of(canonical)) {
        auto j = nlohmann::json::parse(line);
        variants.insert(j.is_string() ? j.get<std::string>() : j.begin().key());
    }
    ASSERT_EQ(variants.size(), 64u) << "the file should name every packet variant once";

    // Blank and whitespace-only lines are skipped on the way in.
    std::string input = "\n";
    for (const auto& line : lines_of(canonical)) input += line + "\n  \t\r\n";

    WireTool tool;
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex ? "hex" : "raw");
        std::vector<std::string> flag = hex ? std::vector<std::string>{"--hex"} : std::vector<std::string>{};
        std::vector<std::string> encode{"encode"}, decode{"decode", "--show-secrets"};
        encode.insert(encode.end(), flag.begin(), flag.end());
        decode.insert(decode.end(), flag.begin(), flag.end());

        Outcome encoded = tool.run(encode, input);
        ASSERT_EQ(encoded.status, 0) << encoded.err;
        Outcome decoded = tool.run(decode, encoded.out);
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.out, canonical);
    }
}

// Keys hide in every packet that carries one, whatever the field is called,
// unless decode is asked to show them.
TEST(WireRoundTrip, KeysPrintMaskedUnlessShown) {
    const std::string lines = R"({"HandshakeRequest":{"pid":"AbCdEfG","key":"s3cret","name":"Ann"}})"
                              "\n"
                              R"({"HandshakeResponse":["AbCdEfG","s3cret"]})"
                              "\n";
    WireTool tool;
    Outcome encoded = tool.run({"encode"}, lines);
    ASSERT_EQ(encoded.status, 0) << encoded.err;

    Outcome masked = tool.run({"decode"}, encoded.out);
    EXPECT_EQ(masked.status, 0) << masked.err;
    EXPECT_EQ(masked.out, R"({"HandshakeRequest":{"pid":"AbCdEfG","key":"***","name":"Ann"}})"
                          "\n"
                          R"({"HandshakeResponse":["AbCdEfG","***"]})"
                          "\n");
    Outcome shown = tool.run({"decode", "--show-secrets"}, encoded.out);
    EXPECT_EQ(shown.out, lines);
    EXPECT_EQ(tool.run({"encode", "--show-secrets"}, lines).status, 1);
}

// A frame far larger than one read, and hex whose digit pairs straddle reads.
TEST(WireRoundTrip, FrameLargerThanManyReads) {
    std::string line = "{\"InventoryOnUpdateCompressed\":[";
    for (int i = 0; i < 300000; ++i) line += (i ? "," : "") + std::to_string(i * 7 % 256);
    line += "]}\n";

    WireTool tool;
    Outcome raw = tool.run({"encode"}, line);
    ASSERT_EQ(raw.status, 0) << raw.err;
    Outcome back = tool.run({"decode"}, raw.out);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, line);

    Outcome hex = tool.run({"encode", "--hex"}, line);
    ASSERT_EQ(hex.status, 0) << hex.err;
    Outcome hex_back = tool.run({"decode", "--hex"}, " " + hex.out);
    EXPECT_EQ(hex_back.status, 0) << hex_back.err;
    EXPECT_EQ(hex_back.out, line);
}

// ---- decode failures ------------------------------------------------------------------

constexpr std::string_view kGoodFrame = "0000000000000011 0000000000000001 0000000000000001 04\n";
constexpr std::string_view kGoodLine = "\"RequestOnlineCount\"\n";

TEST(WireDecodeFailure, StopsWithStatusTwoAndKeepsEarlierLines) {
    struct Case {
        const char* name;
        std::string hex;
        std::string_view out;                   // what is printed before the failure
        std::vector<std::string_view> message;  // fragments of the error text
    };
    const std::string good(kGoodFrame);
    const Case cases[] = {
        {"packet tag above 63",
         good + "0000000000000011 0000000000000001 0000000000000001 40",
         kGoodLine,
         {"frame 1 at byte 25", "unexpected variant 64 for Packet"}},
        {"one bad packet drops its whole frame",
         "000000000000001b 0000000000000002 0000000000000002 0202 0000000000000001 40",
         "",
         {"frame 0 at byte 0", "unexpected variant 64"}},
        {"text that is not UTF-8", "0000000000000013 0000000000000001 0000000000000003 0a01ff", "", {"UTF-8"}},
        {"payload too short for its count", "0000000000000004 00000001", "", {"unexpected end"}},
        {"packet length past the payload",
         "0000000000000011 0000000000000001 0000000000000005 04",
         "",
         {"unexpected end", "4 more bytes"}},
        {"input ends inside a frame",
         good + "0000000000000011 00000000",
         kGoodLine,
         {"frame 1 at byte 25", "truncated", "17"}},
        {"input ends inside a length prefix", good + "000000", kGoodLine, {"truncated", "length prefix"}},
        {"length prefix over 256 MiB", good + "0000000010000001", kGoodLine, {"268435457", "limit"}},
        // At the limit the length is accepted and the frame is merely incomplete.
        {"length prefix of exactly 256 MiB", "0000000010000000", "", {"truncated", "268435456"}},
        {"character that is not hex", good + "0g", kGoodLine, {"'g'", "line 2, column 2"}},
        {"odd number of hex digits", good + "0", kGoodLine, {"odd number"}},
    };
    WireTool tool;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = tool.run({"decode", "--hex"}, c.hex);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, c.out);
        for (auto fragment : c.message) EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
    }
}

// ---- encode failures -------------------------------------------------------------------

TEST(WireEncodeFailure, NamesTheLineAndKeepsEarlierFrames) {
    struct Case {
        const char* name;
        std::string_view line;
        std::string_view message;
    };
    const Case cases[] = {
        {"cut-off JSON", R"({"Ping":)", "not valid JSON"},
        {"text after the value", R"("RequestOnlineCount" x)", "not valid JSON"},
        {"unknown variant", R"({"Pong2":1})", "not a packet"},
        {"two variants in one object", R"({"Ping":1,"Pong":2})", "not a packet"},
        {"text for an integer", R"({"Ping":"soon"})", "not a packet"},
        {"missing field", R"({"InitRequest":{"client_version":"0.4.3"}})", "not a packet"},
        {"u32 out of range", R"({"InitRequest":{"client_version":"0.4.3","assets_crc":4294967296}})", "not a packet"},
        {"negative count", R"({"ResponseOnlineCount":-1})", "not a packet"},
        {"unknown enumeration name", R"({"GameBotRequest":"Mythic"})", "not a packet"},
        {"too few unnamed fields", R"({"HandshakeResponse":["pl1"]})", "not a packet"},
    };
    WireTool tool;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The blank second line still counts, so the bad one is line 3.
        Outcome r =
            tool.run({"encode", "--hex"}, "\"RequestOnlineCount\"\n\n" + std::string(c.line) + "\n\"GameSurrender\"\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, hex_digits(kGoodFrame) + "\n");
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// ---- command line ------------------------------------------------------------------------

TEST(WireCommandLine, HelpAndUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string_view out;  // fragment of standard output ("" for none expected)
        std::string_view err;  // fragment of standard error
    };
    const std::string version_line = "brasswick-wire " + std::string(common::kVersion) + "\n";
    const Case cases[] = {
        {{"--help"}, 0, "Usage:", ""},
        {{"--version"}, 0, version_line, ""},
        {{"encode", "--hex", "-h"}, 0, "Usage:", ""},
        {{}, 1, "", "missing command"},
        {{"inspect"}, 1, "", "unknown command 'inspect'"},
        {{"decode", "--base64"}, 1, "", "unknown option '--base64'"},
        {{"encode", "a.jsonl", "b.jsonl"}, 1, "", "unexpected argument 'b.jsonl'"},
        {{"decode", "/nonexistent/capture.bin"}, 1, "", "cannot open /nonexistent/capture.bin"},
        {{"encode", "/nonexistent/packets.jsonl"}, 1, "", "cannot open /nonexistent/packets.jsonl"},
    };
    WireTool tool;
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Outcome r = tool.run(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.out.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// ---- live pipes -----------------------------------------------------------------------------

// Reads from `fd` until `want` bytes arrived or the deadline passed.
std::string read_for(int fd, size_t want, std::chrono::milliseconds limit) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < want) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// A peer scripted through pipes sees each item's output while the input is
// still open: neither command waits for the end of its input to write.
TEST(WireLivePipe, EachItemIsWrittenBeforeTheInputEnds) {
    struct Case {
        std::vector<std::string> args;
        std::string_view input;
        std::string expected;
    };
    const Case cases[] = {
        {{"decode", "--hex"}, kGoodFrame, std::string(kGoodLine)},
        {{"encode", "--hex"}, kGoodLine, hex_digits(kGoodFrame) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        int to_tool[2], from_tool[2];
        ASSERT_EQ(pipe(to_tool), 0);
        ASSERT_EQ(pipe(from_tool), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_tool[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_tool[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_tool[1]);
        posix_spawn_file_actions_addclose(&actions, from_tool[0]);
        std::vector<std::string> words{WIRE_TOOL_PATH};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, WIRE_TOOL_PATH, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(to_tool[0]);
        close(from_tool[1]);

        ASSERT_EQ(write(to_tool[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        EXPECT_EQ(read_for(from_tool[0], c.expected.size(), std::chrono::seconds(10)), c.expected);

        close(to_tool[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        close(from_tool[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
