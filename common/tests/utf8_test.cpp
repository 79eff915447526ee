#include "util/utf8.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

using common::is_valid_utf8;

// Encodes `cp` in `length` bytes whether or not that is the shortest form,
// so the same helper builds both well-formed and overlong sequences.
std::string encode(std::uint32_t cp, int length) {
    static constexpr unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    std::string out(static_cast<std::size_t>(length), '\0');
    for (int i = length - 1; i > 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = static_cast<char>(length == 1 ? cp : (kLeadMarks[length] | cp));
    return out;
}

int shortest_length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

struct Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(Utf8, NamedCases) {
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "server_addr=127.0.0.1", true},
        {"two-byte", "caf\xC3\xA9", true},
        {"three-byte", "\xE2\x82\xAC 5", true},
        {"four-byte", "\xF0\x9F\x83\x8F", true},
        {"highest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"last before surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"first after surrogates U+E000", "\xEE\x80\x80", true},
        {"embedded NUL", std::string("a\0b", 3), true},
        {"overlong slash C0 AF", "\xC0\xAF", false},
        {"overlong NUL C0 80", "\xC0\x80", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three-byte E0 80 AF", "\xE0\x80\xAF", false},
        {"overlong four-byte F0 8F BF BF", "\xF0\x8F\xBF\xBF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"above U+10FFFF via F4 90", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"byte FF", "\xFF", false},
        {"lone continuation", "a\x80", false},
        {"truncated two-byte", "\xC3", false},
        {"truncated three-byte", "\xE2\x82", false},
        {"truncated four-byte", "\xF0\x9F\x83", false},
        {"continuation replaced by ASCII", "\xE2\x41\xAC", false},
        {"Latin-1 text", "caf\xE9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.what;
    }
}

// Every code point in its shortest form is accepted unless it is a
// surrogate; every longer (overlong) form of it is rejected, as is every
// proper prefix of a multi-byte form.
TEST(Utf8, WholeCodeSpace) {
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const int shortest = shortest_length(cp);
        const std::string shortest_form = encode(cp, shortest);
        ASSERT_EQ(is_valid_utf8(shortest_form), !surrogate) << std::hex << "U+" << cp;
        for (int length = shortest + 1; length <= 4; ++length) {
            ASSERT_FALSE(is_valid_utf8(encode(cp, length))) << std::hex << "overlong U+" << cp;
        }
        for (std::size_t cut = 1; cut < shortest_form.size(); ++cut) {
            ASSERT_FALSE(is_valid_utf8(shortest_form.substr(0, cut))) << std::hex << "prefix of U+" << cp;
        }
    }
    for (std::uint32_t cp = 0x110000; cp <= 0x1FFFFF; cp += 0x111) {
        ASSERT_FALSE(is_valid_utf8(encode(cp, 4))) << std::hex << "U+" << cp;
    }
}

// The ASCII fast path reads eight bytes at a time; a bad byte or a sequence
// must be seen wherever it falls relative to those blocks, including the
// tail shorter than a block.
TEST(Utf8, FaultAtEveryOffsetOfAsciiText) {
    const std::string ascii(40, 'x');
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        std::string bad = ascii;
        bad.insert(at, "\x80");
        EXPECT_FALSE(is_valid_utf8(bad)) << "stray continuation at " << at;

        std::string good = ascii;
        good.insert(at, "\xE2\x82\xAC");
        EXPECT_TRUE(is_valid_utf8(good)) << "euro sign at " << at;

        std::string truncated = ascii.substr(0, at) + "\xE2\x82";
        EXPECT_FALSE(is_valid_utf8(truncated)) << "truncated at end after " << at;
    }
}

}  // namespace
