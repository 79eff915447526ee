/*
 * Checks the compact binary codec by exact bytes. The bytes show its integer form: values up to
 * 250 take one byte, and larger ones take a marker (0xFB, 0xFC or 0xFD) followed by 2, 4 or 8
 * little-endian bytes. Signed values are zigzagged first. Strings, lists, sets and maps carry a
 * length prefix, and optionals carry a 0/1 tag. Most cases go through encodes_as, which also
 * checks the size pass and decodes the bytes back. The decoding tests pin down which wider forms
 * are accepted, how many bytes a decode consumes, and each error kind with its detail and text.
 */
#include "protocol/compact/codec.h"

#include "model/enums.h"
#include "sample_packets.h"
#include "test_printers.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace compact = common::protocol::compact;
using compact::DecodeError;
using compact::DecodeErrorKind;
using Bytes = std::vector<uint8_t>;

// The value encodes as exactly `bytes`, the size pass agrees, and the bytes
// decode back to the value, consuming all of them.
template <class T> testing::AssertionResult encodes_as(const T& value, const Bytes& bytes) {
    // Checked first, so a mismatch shows both byte lists in full before the size pass and the
    // round trip are tried.
    Bytes written = compact::encode(value);
    if (written != bytes)
        return testing::AssertionFailure()
               << "written " << testing::PrintToString(written) << ", expected " << testing::PrintToString(bytes);
    // encoded_size must agree with the real length, because the encoder reserves exactly that
    // much.
    if (compact::encoded_size(value) != bytes.size())
        return testing::AssertionFailure() << "size pass says " << compact::encoded_size(value);
    // Decodes the expected bytes, not the written ones, so this still tests the decoder if the
    // encoder is wrong.
    auto back = compact::decode<T>(bytes);
    if (!back.value) return testing::AssertionFailure() << "decode failed: " << back.error->text();
    if (!(*back.value == value)) return testing::AssertionFailure() << "decoded to a different value";
    // A decode that stops early or reads past the value would pass the equality check, so the byte
    // count is checked too.
    if (back.consumed != bytes.size()) return testing::AssertionFailure() << "consumed " << back.consumed;
    return testing::AssertionSuccess();
}

// Each row is a width boundary. For example, 250 is the largest single byte, while 251 needs the
// 0xFB marker plus 0xFB 0x00 (251, low byte first). 65535 is the largest value after 0xFB, and
// 65536 moves to 0xFC with four bytes.
TEST(CompactEncoding, UnsignedVarintWidths) {
    struct Case {
        uint64_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {250, {0xFA}},
        {251, {0xFB, 0xFB, 0x00}},
        {65535, {0xFB, 0xFF, 0xFF}},
        {65536, {0xFC, 0x00, 0x00, 0x01, 0x00}},
        {4294967295, {0xFC, 0xFF, 0xFF, 0xFF, 0xFF}},
        {4294967296, {0xFD, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {UINT64_MAX, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(encodes_as<uint64_t>(c.value, c.bytes));
        // Narrower unsigned types must write the same bytes as u64 for any value they can hold, so
        // one table serves all three.
        if (c.value <= UINT32_MAX) {
            EXPECT_TRUE(encodes_as<uint32_t>(static_cast<uint32_t>(c.value), c.bytes));
        }
        if (c.value <= UINT16_MAX) {
            EXPECT_TRUE(encodes_as<uint16_t>(static_cast<uint16_t>(c.value), c.bytes));
        }
    }
}

// Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3. So 125 becomes 250 (one byte), 126 becomes 252 (0xFB
// 0xFC 0x00), and -126 becomes 251. INT64_MIN maps to the all-ones u64, and INT64_MAX maps to one
// less.
TEST(CompactEncoding, SignedValuesAreZigZagged) {
    struct Case {
        int64_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {-1, {0x01}},
        {1, {0x02}},
        {-2, {0x03}},
        {125, {0xFA}},
        {126, {0xFB, 0xFC, 0x00}},
        {-126, {0xFB, 0xFB, 0x00}},
        {INT64_MAX, {0xFD, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {INT64_MIN, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(encodes_as<int64_t>(c.value, c.bytes));
    }

    // i16 maps in its own 16 bits.
    EXPECT_TRUE(encodes_as<int16_t>(-32768, {0xFB, 0xFF, 0xFF}));
    // 32767 zigzags to 65534 (0xFE 0xFF), and -32768 in the line above to 65535. Both still fit
    // after the u16 marker.
    EXPECT_TRUE(encodes_as<int16_t>(32767, {0xFB, 0xFE, 0xFF}));
    EXPECT_TRUE(encodes_as<int16_t>(-1, {0x01}));
    // Tier is written like a signed integer: 3 zigzags to 6.
    EXPECT_TRUE(encodes_as(common::model::Tier{3}, {0x06}));
}

TEST(CompactEncoding, OtherValueForms) {
    using common::model::Rarity;
    // A float is its four IEEE-754 bytes, low byte first. 1.5f is 0x3FC00000.
    EXPECT_TRUE(encodes_as(1.5f, {0x00, 0x00, 0xC0, 0x3F}));
    // Negative zero keeps its sign bit, so it does not collapse to +0.0.
    EXPECT_TRUE(encodes_as(-0.0f, {0x00, 0x00, 0x00, 0x80}));
    EXPECT_TRUE(encodes_as(std::string{}, {0x00}));
    // The length counts bytes, not characters: "é" takes two bytes and "!" one, giving 3.
    EXPECT_TRUE(encodes_as(std::string("é!"), {0x03, 0xC3, 0xA9, 0x21}));
    EXPECT_TRUE(encodes_as(std::optional<bool>{}, {0x00}));
    // An optional is a 0/1 presence tag, followed by the value only when it is present.
    EXPECT_TRUE(encodes_as(std::optional<bool>{true}, {0x01, 0x01}));
    EXPECT_TRUE(encodes_as(std::optional<bool>{false}, {0x01, 0x00}));
    EXPECT_TRUE(encodes_as(true, {0x01}));
    EXPECT_TRUE(encodes_as(uint8_t{0xFF}, {0xFF}));
    // A byte list is a length followed by the raw bytes, so 0xFD inside it is data, not a marker.
    EXPECT_TRUE(encodes_as(Bytes{0xFD, 0x00}, {0x02, 0xFD, 0x00}));
    // Elements use the integer form: 300 needs the u16 marker and becomes 0x2C 0x01.
    EXPECT_TRUE(encodes_as(std::vector<uint16_t>{1, 300}, {0x02, 0x01, 0xFB, 0x2C, 0x01}));
    // A set is written in its own sorted order, so {7, 3} comes out as 3, 7.
    EXPECT_TRUE(encodes_as(std::set<uint16_t>{7, 3}, {0x02, 0x03, 0x07}));
    // Map entries follow key order, each key written as a string and then its value.
    EXPECT_TRUE(
        encodes_as(std::map<std::string, uint64_t>{{"b", 2}, {"a", 1}}, {0x02, 0x01, 'a', 0x01, 0x01, 'b', 0x02}));
    // A pair is its two fields back to back. Rarity::Legendary is written as 3.
    EXPECT_TRUE(encodes_as(std::pair<std::string, Rarity>{"x", Rarity::Legendary}, {0x01, 'x', 0x03}));
    // Id is written exactly like a string of its text.
    EXPECT_TRUE(encodes_as(common::model::Id::of("ab"), {0x02, 'a', 'b'}));
}

// The decoder takes any marker at least as wide as needed, even when the value would fit in one
// byte.
TEST(CompactDecoding, AcceptsNonCanonicalWidths) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"u16 marker", {0xFB, 0x05, 0x00}},
        {"u32 marker", {0xFC, 0x05, 0x00, 0x00, 0x00}},
        {"u64 marker", {0xFD, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = compact::decode<uint64_t>(c.bytes);
        ASSERT_TRUE(r.value);
        EXPECT_EQ(*r.value, 5u);
        EXPECT_EQ(r.consumed, c.bytes.size());
    }
    // A u32 still takes the u16 marker.
    EXPECT_EQ(compact::decode<uint32_t>(Bytes{0xFB, 0x05, 0x00}).value, 5u);
}

// Decoding stops at the end of the value. The trailing bytes are not read, and 0xFF there would
// not be a valid start, so reading them would fail.
TEST(CompactDecoding, ConsumesOnlyTheValue) {
    auto r = compact::decode<std::string>(Bytes{0x01, 'a', 0xFF, 0xFF});
    ASSERT_TRUE(r.value);
    EXPECT_EQ(*r.value, "a");
    EXPECT_EQ(r.consumed, 2u);
}

// Wraps decode<T> as a plain function, so each case row can name the type it decodes through a
// pointer.
template <class T> std::optional<DecodeError> error_of(std::span<const uint8_t> bytes) {
    return compact::decode<T>(bytes).error;
}

// end(n) is how many more bytes were needed. For example, {0xFD, 1, 2} has 2 of its 8 bytes,
// giving end(6). integer_type gives the expected bit width and then the found one. variant gives
// the largest allowed tag and then the one read.
TEST(CompactDecoding, Errors) {
    using common::model::CardKind;
    using common::model::Rarity;
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<DecodeError> (*decode)(std::span<const uint8_t>);
        DecodeError expected;
    };
    // The 0xFB 0xE8 0x03 prefix declares 1000 bytes of text, but only 10 follow, so the error is
    // end(990).
    Bytes text_1000 = {0xFB, 0xE8, 0x03};
    text_1000.resize(text_1000.size() + 10, 'a');
    // The CardKind 300 row shows that a tag is range-checked only after decoding, whatever its
    // width. The last row shows that tags are read as u32, so a u64 marker is an integer_type
    // error.
    const Case cases[] = {
        {"u32 with u64 marker", {0xFD, 1, 0, 0, 0, 0, 0, 0, 0}, error_of<uint32_t>, DecodeError::integer_type(32, 64)},
        {"u16 with u32 marker", {0xFC, 1, 0, 0, 0}, error_of<uint16_t>, DecodeError::integer_type(16, 32)},
        {"i16 with u32 marker", {0xFC, 1, 0, 0, 0}, error_of<int16_t>, DecodeError::integer_type(16, 32)},
        {"u64 with 128-bit marker", Bytes(17, 0xFE), error_of<uint64_t>, DecodeError::integer_type(64, 128)},
        {"marker 255",
         {0xFF, 0, 0, 0, 0, 0, 0, 0, 0},
         error_of<uint64_t>,
         DecodeError::with_value(DecodeErrorKind::InvalidMarker, 255)},
        {"empty input", {}, error_of<uint64_t>, DecodeError::end(1)},
        {"u16 cut after marker", {0xFB, 0x01}, error_of<uint16_t>, DecodeError::end(1)},
        {"u64 cut after marker", {0xFD, 1, 2}, error_of<uint64_t>, DecodeError::end(6)},
        {"f32 of three bytes", {0, 0, 0xC0}, error_of<float>, DecodeError::end(1)},
        {"text 1000 with 10 left", text_1000, error_of<std::string>, DecodeError::end(990)},
        {"byte list 5 with 2 left", {0x05, 1, 2}, error_of<Bytes>, DecodeError::end(3)},
        {"list cut inside an element", {0x02, 0x01, 0xFB}, error_of<std::vector<uint16_t>>, DecodeError::end(2)},
        {"bool 2", {0x02}, error_of<bool>, DecodeError::with_value(DecodeErrorKind::InvalidBool, 2)},
        {"bool 255", {0xFF}, error_of<bool>, DecodeError::with_value(DecodeErrorKind::InvalidBool, 255)},
        {"optional tag 2", {0x02, 0x01}, error_of<std::optional<bool>>, DecodeError::variant("Option", 1, 2)},
        {"optional holding a bad bool",
         {0x01, 0x07},
         error_of<std::optional<bool>>,
         DecodeError::with_value(DecodeErrorKind::InvalidBool, 7)},
        {"overlong UTF-8",
         {0x02, 0xC0, 0xAF},
         error_of<std::string>,
         DecodeError::with_value(DecodeErrorKind::InvalidUtf8, 0)},
        {"UTF-8 cut short",
         {0x02, 'a', 0xE2},
         error_of<std::string>,
         DecodeError::with_value(DecodeErrorKind::InvalidUtf8, 0)},
        {"surrogate",
         {0x03, 0xED, 0xA0, 0x80},
         error_of<std::string>,
         DecodeError::with_value(DecodeErrorKind::InvalidUtf8, 0)},
        {"Rarity 4", {0x04}, error_of<Rarity>, DecodeError::variant("Rarity", 3, 4)},
        {"CardKind 11", {0x0B}, error_of<CardKind>, DecodeError::variant("CardKind", 10, 11)},
        {"CardKind 300 in a u16 marker",
         {0xFB, 0x2C, 0x01},
         error_of<CardKind>,
         DecodeError::variant("CardKind", 10, 300)},
        {"tag with a u64 marker", {0xFD, 0, 0, 0, 0, 0, 0, 0, 0}, error_of<Rarity>, DecodeError::integer_type(32, 64)},
    };
    // ASSERT stops a case from dereferencing an empty optional when a decode unexpectedly
    // succeeds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<DecodeError> got = c.decode(c.bytes);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected) << got->text();
    }
}

// The texts switch to the singular for one byte, and print markers in hex.
TEST(CompactDecoding, ErrorTextsCarryTheDetail) {
    struct Case {
        DecodeError error;
        const char* text;
    };
    const Case cases[] = {
        {DecodeError::end(990), "unexpected end of input: 990 more bytes needed"},
        {DecodeError::end(1), "unexpected end of input: 1 more byte needed"},
        {DecodeError::integer_type(32, 64), "invalid integer type: expected u32, found u64"},
        {DecodeError::with_value(DecodeErrorKind::InvalidMarker, 255), "invalid integer marker 0xFF"},
        {DecodeError::variant("CardKind", 10, 11), "unexpected variant 11 for CardKind (allowed 0..10)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

// The size pass reserves the output exactly: one allocation per packet.
TEST(CompactEncoding, SizePassMatchesWrittenLength) {
    // Covers every sample packet, so a packet whose size pass and encoder disagree is named in the
    // trace.
    for (const auto& p : samples::all_packets()) {
        SCOPED_TRACE(common::protocol::packet_name(p));
        EXPECT_EQ(compact::encoded_size(p), compact::encode(p).size());
    }
    // Large collections exercise length prefixes that themselves need the u16 marker.
    const auto inventory = samples::inventory(500);
    EXPECT_EQ(compact::encoded_size(inventory), compact::encode(inventory).size());
    const auto lots = samples::market_lots(40);
    EXPECT_EQ(compact::encoded_size(lots), compact::encode(lots).size());
}

}  // namespace
