// What a hostile or broken peer can send: cut frames, absurd counts, tags out
// of range, bad text and bad booleans. Every case must end in a decode error,
// never a crash and never an allocation the input cannot pay for.
#include "protocol/codec_protocol.h"
#include "protocol/compact/codec.h"
#include "protocol/frame_reader.h"
#include "sample_packets.h"
#include "test_printers.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// ---- allocation counter --------------------------------------------------------------
//
// Replaces the global allocation functions of this test program so a test can
// see the largest single request made while it decodes.

namespace {
// Only allocations made while this flag is set are recorded, so allocations outside the measured
// call are not counted.
std::atomic<bool> g_counting{false};
// The largest single request seen while counting.
std::atomic<size_t> g_largest{0};
// The sum of all requests made while counting; freed memory is not subtracted.
std::atomic<size_t> g_total{0};

void note_allocation(size_t n) {
    // The counters are read only after the measured call returns, in count_allocations.
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_total.fetch_add(n, std::memory_order_relaxed);
    size_t seen = g_largest.load(std::memory_order_relaxed);
    // Raises g_largest to n when n is larger. On a failed exchange, seen is reloaded with the
    // current value, so the loop stops as soon as an equal or larger value is in place.
    while (n > seen && !g_largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
}
}  // namespace

// Replaces the global operator new for the whole program, so every single-object new passes
// through the counter.
void* operator new(size_t n) {
    note_allocation(n);
    // malloc(0) may return null, so a zero-size request asks for one byte; a null result is
    // reported as bad_alloc, as operator new requires.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that operator new above is malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Both plain and sized delete release memory with std::free, matching the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace common::protocol;
namespace compact = common::protocol::compact;
using compact::DecodeError;
using compact::DecodeErrorKind;
using Bytes = std::vector<uint8_t>;

// What one measured call requested.
struct Allocations {
    size_t largest;
    size_t total;
};

// Resets both counters, counts only while f runs, and returns what f asked for; measured calls are
// not nested.
template <class F> Allocations count_allocations(F&& f) {
    g_largest = 0;
    g_total = 0;
    g_counting = true;
    f();
    g_counting = false;
    return {g_largest.load(), g_total.load()};
}

// Concatenates the parts in order; it is used to surround a count with the bytes that come before
// and after it.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- truncation -------------------------------------------------------------------------

// A decode reads every byte of a value, so any shorter prefix must run out.
TEST(HostileInput, EveryCutOfEverySampleFails) {
    // For every sample packet, every shorter prefix is checked at three levels: the raw packet
    // decoder, the payload decoder and the frame reader.
    for (const Packet& p : samples::all_packets()) {
        SCOPED_TRACE(packet_name(p));
        const Bytes bytes = compact::encode(p);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            auto r = compact::decode<Packet>(std::span(bytes).first(cut));
            ASSERT_FALSE(r.value) << "cut at " << cut;
            // The failure must be reported as running out of input, not as some other error caused
            // by reading a partial value.
            ASSERT_EQ(r.error->kind, DecodeErrorKind::UnexpectedEnd) << "cut at " << cut;
        }

        const Bytes frame = encode_frame(p);
        const auto payload = std::span(frame).subspan(kFramePrefixBytes);
        // Cuts of the payload drop the tail of the packet, its length, or part of N itself; each
        // must give an error and no packets.
        for (size_t cut = 0; cut < payload.size(); ++cut) {
            PayloadResult r = decode_payload(payload.first(cut));
            ASSERT_FALSE(r.error.empty()) << "cut at " << cut;
            ASSERT_TRUE(r.packets.empty());
        }
        for (size_t cut = 0; cut < frame.size(); ++cut) {
            FrameReader reader;
            reader.append(std::span(frame).first(cut));
            // A frame shorter than its prefix plus L is never handed out; the reader waits for
            // more bytes.
            ASSERT_EQ(reader.next().status, FrameReader::Status::NeedMore) << "cut at " << cut;
        }
    }
}

// ---- absurd counts ----------------------------------------------------------------------

const Bytes kCount2Pow63 = {0xFD, 0, 0, 0, 0, 0, 0, 0, 0x80};

// Adapts compact::decode to one function type for every value type, so the case table can hold
// decoders for unrelated types.
template <class T> std::optional<DecodeError> decode_error_of(std::span<const uint8_t> bytes) {
    return compact::decode<T>(bytes).error;
}

TEST(HostileInput, HugeCountsFailWithoutReserving) {
    using namespace common::model;
    struct Case {
        const char* what;
        std::optional<DecodeError> (*decode)(std::span<const uint8_t>);
        Bytes head;  // what precedes the count
        Bytes tail;  // what follows it
    };
    const Bytes three_ids = {0x01, 'a', 0x01, 'b', 0x00};
    // Each case puts kCount2Pow63 where the collection count belongs, after head, and follows it
    // with a few well-formed elements in tail, so the decoder gets past some elements before it
    // runs out of input.
    const Case cases[] = {
        {"text", decode_error_of<std::string>, {}, {'a', 'b'}},
        {"byte list", decode_error_of<Bytes>, {}, {1, 2, 3}},
        {"list of ids", decode_error_of<std::vector<Id>>, {}, three_ids},
        {"list of cards", decode_error_of<std::vector<Card>>, {}, Bytes(16 * 3, 0)},  // three all-default cards
        {"set of kinds", decode_error_of<std::set<CardKind>>, {}, {0, 1, 2}},
        {"map of profiles", decode_error_of<std::map<Id, PlayerPublicProfile>>, {}, {0x01, 'p', 0x00}},
        {"counted card stock", decode_error_of<InventoryCardCollection>, {}, {0x01, 'x', 0x01, 0x05}},
        {"textures", decode_error_of<AssetsFile>, {}, {0x01, 't', 0x00}},
        {"market lots", decode_error_of<std::vector<MarketLot>>, {}, {}},
        {"mutations packet", decode_error_of<Packet>, {0x1E}, {0x07, 0x02}},
        {"leader board packet", decode_error_of<Packet>, {0x2D}, {0x01, 0x00, 0x02}},
    };
    // The counter sees what an honest count costs.
    const Bytes honest = joined({{0xFC, 0xA0, 0x86, 0x01, 0x00}, Bytes(100000, 7)});
    compact::DecodeResult<Bytes> honest_result;
    // Checks the counter itself: a byte list with a 100000-byte body must show an allocation at
    // least that large, so the low totals below reflect the decoder and not a counter that sees
    // nothing.
    ASSERT_GE(count_allocations([&] { honest_result = compact::decode<Bytes>(honest); }).largest, 100000u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes input = joined({c.head, kCount2Pow63, c.tail});
        std::optional<DecodeError> error;
        // The decode runs with the counter on; the error is copied out so it is checked after
        // counting stops.
        Allocations a = count_allocations([&] { error = c.decode(input); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, DecodeErrorKind::UnexpectedEnd) << error->text();
        // A decoder that reserved what the count claims would request far more; keeping the total
        // under 64 KiB shows that allocation follows the bytes actually present.
        EXPECT_LT(a.total, 64u * 1024) << "largest " << a.largest;
    }
}

// A long tail may be reserved for, but never more than the fixed budget.
TEST(HostileInput, ReservationsAreCapped) {
    using namespace common::model;
    // With this much input behind the count, a reservation sized to the remaining bytes would be
    // sizeable, but the largest single request must still stay at or below 1 MiB.
    const Bytes junk(4 << 20, 0xFF);  // every element fails at its first byte
    const Bytes input = joined({kCount2Pow63, junk});
    std::optional<DecodeError> (*const decoders[])(std::span<const uint8_t>) = {
        decode_error_of<std::vector<Card>>, decode_error_of<std::vector<Id>>, decode_error_of<std::vector<uint64_t>>,
        decode_error_of<std::vector<std::pair<std::string, Bytes>>>};
    for (auto decode : decoders) {
        std::optional<DecodeError> error;
        Allocations a = count_allocations([&] { error = decode(input); });
        ASSERT_TRUE(error.has_value());
        EXPECT_LE(a.largest, size_t{1} << 20);
    }
}

TEST(HostileInput, HugePacketCountInAPayload) {
    // N is read as an 8-byte big-endian count with only 64 bytes behind it, so decoding must fail
    // before it allocates a packet list sized to N.
    const Bytes payload = joined({{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(64, 0)});
    PayloadResult r;
    Allocations a = count_allocations([&] { r = decode_payload(payload); });
    EXPECT_FALSE(r.error.empty());
    // The bound allows room for a few packets plus small overhead, far below what N would need.
    EXPECT_LT(a.largest, 8u * sizeof(Packet) + 64);
}

// ---- bad tags, text and booleans ---------------------------------------------------------

struct BadPacket {
    const char* what;
    Bytes bytes;
    DecodeError expected;
};

// Each case must fail to decode as a Packet with exactly the expected error, matching both its
// kind and its values.
void expect_errors(const std::vector<BadPacket>& cases) {
    for (const BadPacket& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = compact::decode<Packet>(c.bytes);
        ASSERT_FALSE(r.value);
        EXPECT_EQ(*r.error, c.expected);
    }
}

// An all-default card up to (not including) its `effect` field.
const Bytes kCardHead = {0x00, 0, 0, 0x00, 0, 0, 0x00, 0x00, 0x00};

TEST(HostileInput, TagsOutOfRange) {
    // Each of these continues kCardHead into the card field its name gives and puts an
    // out-of-range value there.
    const Bytes card_effect_29 = joined({kCardHead, {0x01, 0x1D}});
    const Bytes card_trigger_6 = joined({kCardHead, {0x00, 0x01, 0x06}});
    const Bytes card_kind_11 = joined({kCardHead, {0x00, 0x00, 0x00, 0x01, 0x0B}});
    // DecodeError::variant takes the enum name, the largest allowed tag and the tag that was read.
    // A tag sent in a wider integer marker is still judged by its value, except in a 64-bit
    // marker, which fails as an integer type error before the range check.
    expect_errors({
        {"Packet 64", {0x40}, DecodeError::variant("Packet", 63, 64)},
        {"Packet 64 in a u16 marker", {0xFB, 0x40, 0x00}, DecodeError::variant("Packet", 63, 64)},
        {"Packet u32 max", {0xFC, 0xFF, 0xFF, 0xFF, 0xFF}, DecodeError::variant("Packet", 63, 4294967295)},
        {"Packet tag in a u64 marker", {0xFD, 4, 0, 0, 0, 0, 0, 0, 0}, DecodeError::integer_type(32, 64)},
        {"Rarity", {0x11, 0x04}, DecodeError::variant("Rarity", 3, 4)},
        {"GameResult", {0x13, 0x02}, DecodeError::variant("GameResult", 1, 2)},
        {"IncomingCard", {0x1B, 0x01, 'g', 0x03}, DecodeError::variant("IncomingCard", 2, 3)},
        {"GameMutation", {0x1E, 0x01, 0x09}, DecodeError::variant("GameMutation", 8, 9)},
        {"Location", {0x1E, 0x01, 0x02, 0x01, 'c', 0x05}, DecodeError::variant("Location", 4, 5)},
        {"ChangeCard", {0x1E, 0x01, 0x00, 0x01, 'c', 0x05}, DecodeError::variant("ChangeCard", 4, 5)},
        {"MarketEntry", {0x32, 0x02}, DecodeError::variant("MarketEntry", 1, 2)},
        {"MarketSort", {0x2E, 0x00, 0x04}, DecodeError::variant("MarketSort", 3, 4)},
        {"SortDirection", {0x2E, 0x00, 0x01, 0x02}, DecodeError::variant("SortDirection", 1, 2)},
        {"Option", {0x2E, 0x00, 0x01, 0x01, 0x02}, DecodeError::variant("Option", 1, 2)},
        {"MarketError", {0x35, 0x05}, DecodeError::variant("MarketError", 4, 5)},
        {"ServerMessageType", {0x28, 0x02}, DecodeError::variant("ServerMessageType", 1, 2)},
        {"ServerSystemMessageKind", {0x29, 0x05}, DecodeError::variant("ServerSystemMessageKind", 4, 5)},
        {"CardEffect", joined({{0x0C, 0x01}, card_effect_29}), DecodeError::variant("CardEffect", 28, 29)},
        {"EffectTrigger", joined({{0x0C, 0x01}, card_trigger_6}), DecodeError::variant("EffectTrigger", 5, 6)},
        {"CardKind", joined({{0x0C, 0x01}, card_kind_11}), DecodeError::variant("CardKind", 10, 11)},
        {"RoundAbility",
         {0x17, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E},
         DecodeError::variant("RoundAbility", 13, 14)},
        {"GuiLang", {0x07, 0x01, 0x00, 0x00, 0x01, 0x04}, DecodeError::variant("GuiLang", 3, 4)},
    });
}

TEST(HostileInput, BadTextAndBooleans) {
    // Bad text is reported as InvalidUtf8 with a value of 0 in every case here, while a bad
    // boolean carries the byte that was read.
    const DecodeError utf8 = DecodeError::with_value(DecodeErrorKind::InvalidUtf8, 0);
    auto bad_bool = [](uint8_t b) { return DecodeError::with_value(DecodeErrorKind::InvalidBool, b); };
    // These five zero bytes fill the card fields after kCardHead, bringing the decoder to the
    // booleans that follow.
    const Bytes card_tail = {0x00, 0x00, 0x00, 0x00, 0x00};  // effect, trigger, tier, kinds, recipe
    expect_errors({
        {"reason", {0x0A, 0x02, 0xC3, 0x28}, utf8},
        {"id", {0x1C, 0x01, 0xFF}, utf8},
        {"optional text", {0x08, 0x01, 0x01, 0xFE}, utf8},
        {"chat text", {0x3F, 0x01, 'g', 0x01, 'p', 0x00, 0x01, 0x80}, utf8},
        {"translation", {0x07, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 'k', 0x01, 0xC0}, utf8},
        {"card type", {0x22, 0x03, 0xED, 0xA0, 0x80}, utf8},
        {"profile is_fresh", {0x27, 0x00, 0x00, 0x00, 0x02}, bad_bool(2)},
        {"inventory is_fresh", {0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}, bad_bool(3)},
        {"settings is_admin", {0x0C, 0x00, 0x00, 0xFF}, bad_bool(0xFF)},
        {"card opt_flag", joined({{0x0C, 0x01}, kCardHead, card_tail, {0x01, 0x02}}), bad_bool(2)},
        {"card listed", joined({{0x0C, 0x01}, kCardHead, card_tail, {0x00, 0x05}}), bad_bool(5)},
    });
}

// The all-default card above is a real card, so the error cases are not
// failing for some other reason.
TEST(HostileInput, DefaultCardBytesAreACard) {
    // kCardHead plus seven zero bytes form a complete default card.
    const Bytes card = joined({kCardHead, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
    auto r = compact::decode<common::model::Card>(card);
    ASSERT_TRUE(r.value) << r.error->text();
    EXPECT_EQ(*r.value, common::model::Card{});
    // Encoding the default card must give the same bytes, so the layout is pinned in both
    // directions.
    EXPECT_EQ(compact::encode(common::model::Card{}), card);
}

}  // namespace
