// Feeds arbitrary bytes to every decoder that takes bytes from the network or
// from the assets cache: the frame reader and payload decoder, the records of
// the two compressed bodies, the assets bundle and the zlib inflater. Whatever
// decodes must encode again, and that encoding must decode to the same bytes.
#include "form/debug_form.h"
#include "protocol/codec_protocol.h"
#include "protocol/compact/codec.h"
#include "protocol/frame_reader.h"
#include "protocol/zlib_body.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

namespace compact = common::protocol::compact;
using namespace common::protocol;

// Inflating is cheap to ask for and dear to grant; a smaller cap than the
// client's keeps runs fast without losing any path.
constexpr size_t kFuzzInflateCap = 4u << 20;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_frames: %s\n", what);
    std::abort();
}

// Compared as canonical bytes rather than with ==, since a float field may
// hold NaN, which never equals itself.
template <class T> void check_round_trip(const T& value) {
    const std::vector<uint8_t> bytes = compact::encode(value);
    if (bytes.size() != compact::encoded_size(value)) fail("size pass disagrees with the written length");
    auto again = compact::decode<T>(bytes);
    if (!again.value) fail("an encoded value does not decode");
    if (again.consumed != bytes.size()) fail("a decode left bytes of its own encoding");
    if (compact::encode(*again.value) != bytes) fail("encode(decode(encode(x))) differs from encode(x)");
}

template <class T> void decode_and_check(std::span<const uint8_t> bytes) {
    auto result = compact::decode<T>(bytes);
    if (result.value) {
        if (result.consumed > bytes.size()) fail("a decode consumed more than it was given");
        check_round_trip(*result.value);
    } else if (result.error->text().empty()) {
        fail("a decode error without text");
    }
}

// What the dispatch does with the two compressed bodies.
void inflate_and_check(std::span<const uint8_t> body) {
    InflateResult inflated = inflate_zlib(body, kFuzzInflateCap);
    if (!inflated.bytes) {
        if (inflated.error.empty()) fail("an inflate failure without text");
        return;
    }
    if (inflated.bytes->size() > kFuzzInflateCap) fail("inflate passed its cap");
    decode_and_check<PlayerInventory>(*inflated.bytes);
    decode_and_check<std::vector<MarketLot>>(*inflated.bytes);
}

void check_packet(const Packet& packet) {
    check_round_trip(packet);
    // The frame log prints small frames in debug form.
    if (common::form::debug_string(packet).empty()) fail("an empty debug form");
    if (const auto* inv = std::get_if<packet::InventoryOnUpdateCompressed>(&packet.base()))
        inflate_and_check(inv->zlib);
    if (const auto* market = std::get_if<packet::MarketResponseCompressed>(&packet.base()))
        inflate_and_check(market->zlib);
}

// The receive loop: the stream arrives in two pieces, frames are cut out and
// their payloads decoded.
void read_stream(std::span<const uint8_t> input) {
    FrameReader reader;
    const size_t split = input.empty() ? 0 : input[0] % (input.size() + 1);
    std::span<const uint8_t> pieces[] = {input.first(split), input.subspan(split)};
    for (std::span<const uint8_t> piece : pieces) {
        reader.append(piece);
        for (;;) {
            FrameReader::Next next = reader.next();
            if (next.status != FrameReader::Status::Frame) break;
            if (next.payload.size() != next.length) fail("a frame of the wrong length");
            PayloadResult result = decode_payload(next.payload);
            if (!result.error.empty() && !result.packets.empty()) fail("a failed payload kept packets");
            for (const Packet& p : result.packets) check_packet(p);
            // The server's reading: what it accepts, the lenient reading accepts alike.
            PayloadResult strict = decode_payload(next.payload, Leftovers::Refused);
            if (!strict.error.empty() && !strict.packets.empty()) fail("a refused payload kept packets");
            if (strict.error.empty() && (!result.error.empty() || strict.packets.size() != result.packets.size()))
                fail("the strict reading accepted what the lenient one did not");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    read_stream(input);
    decode_and_check<Packet>(input);
    decode_and_check<PlayerInventory>(input);
    decode_and_check<std::vector<MarketLot>>(input);
    decode_and_check<AssetsFile>(input);
    inflate_and_check(input);
    return 0;
}
