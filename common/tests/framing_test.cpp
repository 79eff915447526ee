/*
 * Tests the framed packet protocol from both ends: how packets encode into length-prefixed frames,
 * how a frame's payload decodes back into packets or a single error, how FrameReader cuts frames
 * out of a byte stream fed in arbitrary pieces, and how zlib bodies round-trip and are refused
 * when damaged or too large. A frame is an 8-byte big-endian length L followed by a payload made
 * of an 8-byte count N and N packets, each behind its own 8-byte length. Local helpers build these
 * layouts by hand, so each expectation is checked against bytes that are built independently of
 * the codec. FrameLog captures the log so tests can check what CompactCodec records at Debug
 * level.
 */
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "protocol/zlib_body.h"

#include "log/log.h"
#include "protocol/compact/codec.h"
#include "sample_packets.h"
#include "test_printers.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace common::protocol;
namespace compact = common::protocol::compact;
namespace log = common::log;
using Bytes = std::vector<uint8_t>;

// Returns the eight big-endian bytes of v, the width of every length and count in a frame; for
// example u64_be(17) is seven zero bytes followed by 0x11.
Bytes u64_be(uint64_t v) {
    Bytes out;
    put_u64_be(out, v);
    return out;
}

// Joins the parts in order; it is used to build frames and deliberately broken payloads out of
// pieces.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A payload of the given packet encodings, each behind its length.
Bytes payload_of(const std::vector<Bytes>& packets) {
    // N comes first, then each packet as its length and its bytes; for two packets of 2 bytes each
    // this yields 8 + (8 + 2) + (8 + 2) = 28 bytes.
    Bytes out = u64_be(packets.size());
    for (const Bytes& p : packets) out = concat({out, u64_be(p.size()), p});
    return out;
}

// Prefixes the payload with its length L, which counts only the payload and not the 8 prefix
// bytes.
Bytes frame_of(const Bytes& payload) { return concat({u64_be(payload.size()), payload}); }

// Skips the L prefix so the decoders see only the payload, the same span FrameReader hands over.
std::span<const uint8_t> payload_span(const Bytes& frame) { return std::span(frame).subspan(kFramePrefixBytes); }

// Captures the log for one test.
class FrameLog : public testing::Test {
  protected:
    // Each test starts with a fresh log bound to out_ at Debug, which is the level of the codec's
    // frame records checked below.
    void SetUp() override { log::init(out_, log::Level::Debug); }
    // Shutting down detaches the log from out_ before the fixture, and the stream with it, is
    // destroyed.
    void TearDown() override { log::shutdown(); }
    std::string text() const { return out_.str(); }
    std::ostringstream out_;
};

// ---- encoding ---------------------------------------------------------------------

TEST(FrameEncoding, RequestOnlineCountIsTwentyFiveBytes) {
    // 25 bytes in all: the 8-byte L prefix plus a payload of 17, made of 8 bytes for N, 8 for the
    // packet length P and 1 for the packet itself.
    const Bytes expected = {
        0,    0, 0, 0, 0, 0, 0, 0x11,  // L = 17
        0,    0, 0, 0, 0, 0, 0, 0x01,  // N = 1
        0,    0, 0, 0, 0, 0, 0, 0x01,  // P = 1
        0x04,
    };
    CompactCodec codec;
    // The codec's encode of a one-packet list and the single-packet encode_frame must agree byte
    // for byte.
    EXPECT_EQ(codec.encode({packet::RequestOnlineCount{}}), expected);
    EXPECT_EQ(encode_frame(packet::RequestOnlineCount{}), expected);
}

TEST(FrameEncoding, SeveralPacketsAndNone) {
    CompactCodec codec;
    // An empty list still yields a frame: L is 8 and the payload holds only N = 0, so the frame is
    // 16 bytes in all.
    EXPECT_EQ(codec.encode({}), frame_of(u64_be(0)));
    const Packet ping = packet::Ping{300}, pong = packet::Pong{-1};
    // Packets appear in the order given, each behind its own length, and must match payload_of
    // built from the standalone packet encodings.
    EXPECT_EQ(codec.encode({ping, pong}), frame_of(payload_of({compact::encode(ping), compact::encode(pong)})));
}

TEST(FrameEncoding, EverySampleFrameDecodes) {
    for (const Packet& p : samples::all_packets()) {
        SCOPED_TRACE(packet_name(p));
        const Bytes frame = encode_frame(p);
        // L must equal the frame size minus the prefix, for every sample packet.
        ASSERT_EQ(get_u64_be(frame.data()), frame.size() - kFramePrefixBytes);
        // Decoding the payload of each sample must give no error and exactly the one packet that
        // was encoded.
        PayloadResult result = decode_payload(payload_span(frame));
        ASSERT_EQ(result.error, "");
        ASSERT_EQ(result.packets.size(), 1u);
        EXPECT_EQ(result.packets[0], p);
    }
}

// ---- payload decoding -------------------------------------------------------------

TEST(PayloadDecoding, MalformedPayloadsYieldNothing) {
    const Bytes ping = compact::encode(Packet{packet::Ping{7}});
    const Bytes bad_tag = {0x40};
    struct Case {
        const char* what;
        Bytes payload;
        std::string error;
    };
    // Each expected message names the shortfall at the point where the decoder stopped. For "cut
    // packet length", the 8 bytes of N are read, then the packet length needs 8 bytes but only 5
    // remain, so 3 more are needed. For "huge packet length", the 2 bytes of the encoded ping are
    // present, so UINT64_MAX minus 2 more are needed.
    const Case cases[] = {
        {"empty payload", {}, "unexpected end of input: 8 more bytes needed"},
        {"payload of 7 bytes", Bytes(7, 0), "unexpected end of input: 1 more byte needed"},
        {"count without packets", u64_be(1), "unexpected end of input: 8 more bytes needed"},
        {"cut packet length", concat({u64_be(1), Bytes(5, 0)}), "unexpected end of input: 3 more bytes needed"},
        {"packet length past the end", concat({u64_be(1), u64_be(5), Bytes{0x02, 0x0E}}),
         "unexpected end of input: 3 more bytes needed"},
        {"huge packet length", concat({u64_be(1), u64_be(UINT64_MAX), ping}),
         "unexpected end of input: 18446744073709551613 more bytes needed"},
        {"second packet has tag 64", payload_of({ping, bad_tag}), "unexpected variant 64 for Packet (allowed 0..63)"},
        {"packet shorter than its fields", payload_of({Bytes{0x02}}), "unexpected end of input: 1 more byte needed"},
        {"more packets announced than sent", concat({u64_be(3), u64_be(ping.size()), ping}),
         "unexpected end of input: 8 more bytes needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayloadResult result = decode_payload(c.payload);
        EXPECT_EQ(result.error, c.error);
        // Any error discards the packets that decoded before it, so a payload yields all of its
        // packets or none; the "second packet has tag 64" case shows this.
        EXPECT_TRUE(result.packets.empty());
    }
}

TEST(PayloadDecoding, ZeroPacketsAndTrailingBytes) {
    // N = 0 with nothing after it is a valid, empty payload.
    PayloadResult none = decode_payload(u64_be(0));
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.packets.empty());

    // Bytes after the N-th packet are ignored.
    const Bytes ping = compact::encode(Packet{packet::Ping{7}});
    // Three stray bytes follow the one announced packet; by default the decoder stops after N
    // packets and does not look at them.
    PayloadResult one = decode_payload(concat({payload_of({ping}), Bytes{0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(one.error, "");
    ASSERT_EQ(one.packets.size(), 1u);
    EXPECT_EQ(one.packets[0], Packet{packet::Ping{7}});
}

// Bytes no packet reads: ignored by default (what the client does with the
// server's frames), refused when asked (what the server does with a client's).
TEST(PayloadDecoding, LeftoverBytesIgnoredOrRefused) {
    const Bytes ping = compact::encode(Packet{packet::Ping{7}});
    const Bytes pong = compact::encode(Packet{packet::Pong{9}});
    struct Case {
        const char* what;
        Bytes payload;
        std::string refused;  // the error when refused; "" when the payload is exact
    };
    // Refusal messages count the leftover bytes inside each packet or after the last one. A 2-byte
    // ping padded with one zero byte makes a packet of 3 bytes that reads only 2, hence "1 of its
    // 3 bytes".
    const Case cases[] = {
        {"exact", payload_of({ping, pong}), ""},
        {"no packets", u64_be(0), ""},
        {"a byte left inside the first packet", payload_of({concat({ping, Bytes{0}}), pong}),
         "packet 0 leaves 1 of its 3 bytes unread"},
        {"bytes left inside the last packet", payload_of({ping, concat({pong, Bytes{1, 2, 3}})}),
         "packet 1 leaves 3 of its 5 bytes unread"},
        {"bytes after the last packet", concat({payload_of({ping}), Bytes{0xFF, 0xFF}}),
         "2 bytes after the last packet"},
        {"bytes after no packets", concat({u64_be(0), Bytes{0}}), "1 byte after the last packet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default mode accepts every case, leftovers included.
        EXPECT_EQ(decode_payload(c.payload).error, "");

        const PayloadResult strict = decode_payload(c.payload, Leftovers::Refused);
        EXPECT_EQ(strict.error, c.refused);
        // When nothing is left over, strict mode must produce the same packets as the default
        // mode; otherwise it produces none.
        if (c.refused.empty()) {
            EXPECT_EQ(strict.packets, decode_payload(c.payload).packets);
        } else {
            EXPECT_TRUE(strict.packets.empty());
        }
    }
}

TEST_F(FrameLog, BadPacketDropsItsFrameButNotTheNext) {
    const Bytes ping = compact::encode(Packet{packet::Ping{7}});
    // Two frames back to back: the first holds a valid ping followed by an out-of-range tag, and
    // the second holds a lone pong.
    const Bytes stream = concat({frame_of(payload_of({ping, Bytes{0x40}})), encode_frame(packet::Pong{9})});

    FrameReader reader;
    reader.append(stream);
    CompactCodec codec;

    // The first frame is cut out whole even though its contents are bad, because the reader only
    // looks at lengths.
    FrameReader::Next first = reader.next();
    ASSERT_EQ(first.status, FrameReader::Status::Frame);
    // The decode failure is reported through the log rather than the return value, and the ping
    // that decoded before the bad tag is dropped as well.
    EXPECT_TRUE(codec.decode(first.length, first.payload).empty());
    EXPECT_NE(text().find("ERROR common::protocol::compact] Error decoding packet: unexpected variant 64 for Packet"),
              std::string::npos)
        << text();

    FrameReader::Next second = reader.next();
    ASSERT_EQ(second.status, FrameReader::Status::Frame);
    // The second frame decodes normally, so one bad frame does not throw the stream out of step.
    EXPECT_EQ(codec.decode(second.length, second.payload), std::vector<Packet>{packet::Pong{9}});
    EXPECT_EQ(reader.next().status, FrameReader::Status::NeedMore);
    // Both frames have been consumed and nothing is left buffered.
    EXPECT_EQ(reader.buffered(), 0u);
}

// A text packet whose frame (prefix included) is `frame_bytes` long.
Packet packet_for_frame_of(size_t frame_bytes) {
    // frame = 8 (L) + 8 (N) + 8 (P) + 1 (tag) + 1 (text length) + text
    return packet::HandshakeRequestError{std::string(frame_bytes - 26, 'x')};
}

TEST_F(FrameLog, SmallFramesAreLoggedWithTheirPacketsLargeOnesBySize) {
    CompactCodec codec;
    // The two sizes sit on either side of the log threshold: an outgoing frame of up to 255 bytes
    // is logged with its packets, and a larger one only by its size.
    const Packet at_limit = packet_for_frame_of(255), above = packet_for_frame_of(256);
    const Bytes frame_255 = codec.encode({at_limit});
    const Bytes frame_256 = codec.encode({above});
    // Guards the arithmetic of packet_for_frame_of: 255 gives 229 'x' characters, and 8 + 8 + 8 +
    // 1 + 1 + 229 = 255.
    ASSERT_EQ(frame_255.size(), 255u);
    ASSERT_EQ(frame_256.size(), 256u);
    EXPECT_NE(text().find("DEBUG common::protocol::compact] >> [HandshakeRequestError(\"xxx"), std::string::npos);
    EXPECT_NE(text().find("DEBUG common::protocol::compact] >> 256b\n"), std::string::npos);

    // Received frames are judged by L, the length without its prefix.
    const Packet l_255 = packet_for_frame_of(255 + 8), l_256 = packet_for_frame_of(256 + 8);
    // Each frame is 8 bytes longer than its L, so these frames of 263 and 264 bytes carry L = 255
    // and L = 256, the same threshold as for outgoing frames.
    const Bytes in_255 = encode_frame(l_255), in_256 = encode_frame(l_256);
    // The first argument is L as the reader reports it, and it decides how the received frame is
    // logged.
    EXPECT_EQ(codec.decode(255, payload_span(in_255)), std::vector<Packet>{l_255});
    EXPECT_EQ(codec.decode(256, payload_span(in_256)), std::vector<Packet>{l_256});
    // The full text of 237 characters must appear, so a received frame with L = 255 is logged
    // whole and not cut short.
    EXPECT_NE(text().find("] << [HandshakeRequestError(\"" + std::string(255 + 8 - 26, 'x') + "\")]\n"),
              std::string::npos)
        << text();
    EXPECT_NE(text().find("DEBUG common::protocol::compact] << 256b\n"), std::string::npos) << text();
    // Neither received frame may cause a decode error.
    EXPECT_EQ(text().find("ERROR"), std::string::npos);
}

// ---- the stream -------------------------------------------------------------------

std::vector<Bytes> drain(FrameReader& reader) {
    // Pulls frames until the reader asks for more bytes, checking that each reported length
    // matches its payload; any status other than Frame or NeedMore fails the test.
    std::vector<Bytes> frames;
    for (;;) {
        FrameReader::Next n = reader.next();
        if (n.status != FrameReader::Status::Frame) {
            EXPECT_EQ(n.status, FrameReader::Status::NeedMore);
            return frames;
        }
        EXPECT_EQ(n.length, n.payload.size());
        frames.emplace_back(n.payload.begin(), n.payload.end());
    }
}

TEST(FrameReader, SplitAtEveryByteAndCoalesced) {
    const auto all = samples::all_packets();
    // Three sample frames plus a 16-byte frame with an empty payload, so a cut can land inside a
    // prefix, inside a payload or on a frame boundary.
    const std::vector<Bytes> frames = {encode_frame(all[4]), encode_frame(all[30]), frame_of(u64_be(0)),
                                       encode_frame(all[63])};
    std::vector<Bytes> payloads;
    Bytes stream;
    for (const Bytes& f : frames) {
        // The expected payloads drop each 8-byte L prefix, just as the reader does.
        payloads.emplace_back(f.begin() + 8, f.end());
        stream.insert(stream.end(), f.begin(), f.end());
    }

    // Every split point from 0 to the full length is tried, both ends included, so the first piece
    // may be empty or the whole stream.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameReader reader;
        reader.append(std::span(stream).first(cut));
        std::vector<Bytes> got = drain(reader);
        // Only the frames wholly inside the first piece come out of it.
        size_t whole = 0, end = 0;
        while (whole < frames.size() && end + frames[whole].size() <= cut) end += frames[whole++].size();
        // whole counts the frames lying entirely within the first cut bytes, and end is where the
        // last of them stops. If the first frame is F bytes, a cut of F gives whole = 1 with
        // nothing buffered, while a cut of F - 1 gives whole = 0 with F - 1 bytes buffered.
        ASSERT_EQ(got.size(), whole);
        // The bytes of a partial frame stay buffered until the rest arrives.
        EXPECT_EQ(reader.buffered(), cut - end);

        // Feeding the rest must complete the partial frame and yield the remaining frames in
        // order.
        reader.append(std::span(stream).subspan(cut));
        for (Bytes& f : drain(reader)) got.push_back(std::move(f));
        EXPECT_EQ(got, payloads);
        EXPECT_EQ(reader.buffered(), 0u);
    }

    // The worst case is one byte per append with a drain after each; the reader must still
    // assemble every frame correctly.
    FrameReader trickle;
    std::vector<Bytes> got;
    for (uint8_t b : stream) {
        trickle.append(std::span(&b, 1));
        for (Bytes& f : drain(trickle)) got.push_back(std::move(f));
    }
    EXPECT_EQ(got, payloads);
}

TEST(FrameReader, RefusesOversizedPrefixes) {
    struct Case {
        uint64_t length;
        FrameReader::Status status;
    };
    // kMaxFramePayload itself is allowed, so with only 100 bytes following, the reader waits for
    // more; one byte above it is refused.
    const Case cases[] = {
        {kMaxFramePayload, FrameReader::Status::NeedMore},
        {kMaxFramePayload + 1, FrameReader::Status::TooLarge},
        {UINT64_MAX, FrameReader::Status::TooLarge},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        reader.append(concat({u64_be(c.length), Bytes(100, 0)}));
        FrameReader::Next n = reader.next();
        EXPECT_EQ(n.status, c.status) << c.length;
        // The length is reported even with TooLarge, so a caller can say how large the refused
        // frame was.
        EXPECT_EQ(n.length, c.length);
    }

    // The constructor argument sets the cap; a length of 17 exceeds 16 and is refused even though
    // all 17 bytes are present.
    FrameReader small(16);
    small.append(concat({u64_be(17), Bytes(17, 0)}));
    EXPECT_EQ(small.next().status, FrameReader::Status::TooLarge);
}

// ---- compressed bodies --------------------------------------------------------------

TEST(ZlibBody, RoundTrips) {
    // Fills 300000 bytes from a linear congruential generator, taking the top 8 bits of each
    // 32-bit state; unsigned arithmetic wraps mod 2^32, and the result barely compresses.
    Bytes noisy(300000);
    uint32_t x = 1;
    for (auto& b : noisy) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    // Covers an empty body, a single byte, 1 MiB of one repeated value that compresses very well,
    // the noisy bytes and a real encoded inventory.
    const std::vector<Bytes> inputs = {{}, {'a'}, Bytes(1 << 20, 0x5A), noisy, compact::encode(samples::inventory(40))};
    for (const Bytes& in : inputs) {
        SCOPED_TRACE(in.size());
        // Each body must come through deflate and then inflate unchanged; on failure the error
        // text is printed.
        InflateResult out = inflate_zlib(deflate_zlib(in));
        ASSERT_TRUE(out.bytes) << out.error;
        EXPECT_EQ(*out.bytes, in);
    }
}

TEST(ZlibBody, CompressedInventoryAndMarketDecode) {
    const PlayerInventory inv = samples::inventory(30);
    // The inflated bytes must decode back to the original value through the compact decoder.
    InflateResult inflated = inflate_zlib(deflate_zlib(compact::encode(inv)));
    ASSERT_TRUE(inflated.bytes);
    EXPECT_EQ(compact::decode<PlayerInventory>(*inflated.bytes).value, inv);

    const auto lots = samples::market_lots(12);
    inflated = inflate_zlib(deflate_zlib(compact::encode(lots)));
    ASSERT_TRUE(inflated.bytes);
    EXPECT_EQ(compact::decode<std::vector<MarketLot>>(*inflated.bytes).value, lots);
}

TEST(ZlibBody, DamagedStreamsFail) {
    const Bytes good = deflate_zlib(compact::encode(samples::inventory(20)));
    ASSERT_GT(good.size(), 20u);
    // Every proper prefix of a valid stream, down to zero bytes, must fail with a message and
    // never yield a short body.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        InflateResult r = inflate_zlib(std::span(good).first(cut));
        EXPECT_FALSE(r.bytes) << "cut at " << cut;
        EXPECT_FALSE(r.error.empty());
    }
    struct Case {
        const char* what;
        size_t at;
        uint8_t flip;
    };
    // One change in each part of the zlib format: the two header bytes, the compressed data, and
    // the last byte of the trailing checksum.
    const Case cases[] = {
        {"header", 0, 0x01},
        {"header check", 1, 0x01},
        {"deflate data", 5, 0xFF},
        {"adler-32 trailer", good.size() - 1, 0x01},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] ^= c.flip;
        InflateResult r = inflate_zlib(bad);
        EXPECT_FALSE(r.bytes) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
    // Plain text that is not a zlib stream at all is refused too.
    EXPECT_FALSE(inflate_zlib(Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}).bytes);
}

TEST(ZlibBody, RefusesBodiesAboveTheCap) {
    const Bytes zeros(4 << 20, 0);
    // 4 MiB of zeros at level 9 must compress to under 8 KiB, which shows that a small input can
    // expand far beyond its own size.
    const Bytes bomb = deflate_zlib(zeros, 9);
    ASSERT_LT(bomb.size(), 8192u);
    // The second argument caps the inflated size; 1 MiB is a quarter of the real body, so
    // inflation stops with this error.
    InflateResult refused = inflate_zlib(bomb, 1 << 20);
    EXPECT_FALSE(refused.bytes);
    EXPECT_EQ(refused.error, "zlib: inflated body too large");

    // The cap is inclusive: a cap of exactly the body's size passes, and one byte less fails.
    EXPECT_TRUE(inflate_zlib(bomb, zeros.size()).bytes);
    EXPECT_FALSE(inflate_zlib(bomb, zeros.size() - 1).bytes);
}

}  // namespace
