// Frames on the TCP stream and the codec that makes and reads them.
//
//   frame    = u64 BE payload length L, then L payload bytes
//   payload  = u64 BE packet count N, then N times (u64 BE length P, P packet bytes)
//
// The three length fields are fixed-width big-endian; everything inside a
// packet uses the compact encoding.
#pragma once

#include "protocol/packet.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace common::protocol {

inline constexpr size_t kFramePrefixBytes = 8;
// A larger length prefix closes the connection instead of growing the buffer.
inline constexpr uint64_t kMaxFramePayload = 256ull << 20;
// Frames up to this size are logged with their packets, larger ones by size.
inline constexpr size_t kLoggedFrameLimit = 255;

class Protocol {
  public:
    virtual ~Protocol() = default;
    // The whole frame, prefix included; empty when a packet cannot be encoded.
    virtual std::vector<uint8_t> encode(const std::vector<Packet>& packets) = 0;
    // The packets of one payload; empty when any of them fails to decode.
    virtual std::vector<Packet> decode(uint64_t frame_len, std::span<const uint8_t> payload) = 0;
};

class CompactCodec final : public Protocol {
  public:
    std::vector<uint8_t> encode(const std::vector<Packet>& packets) override;
    std::vector<Packet> decode(uint64_t frame_len, std::span<const uint8_t> payload) override;
};

// Bytes of a payload that no packet reads: left inside a packet's declared
// length, or after the last packet. A client takes the server's frames as
// they come; the server refuses what no honest encoder produces.
enum class Leftovers { Ignored, Refused };

// Decodes a payload, returning the error text instead of logging it.
struct PayloadResult {
    std::vector<Packet> packets;
    std::string error;  // empty on success
};
PayloadResult decode_payload(std::span<const uint8_t> payload, Leftovers leftovers = Leftovers::Ignored);

// One frame holding one packet, without logging.
std::vector<uint8_t> encode_frame(const Packet& packet);

void put_u64_be(std::vector<uint8_t>& out, uint64_t v);
uint64_t get_u64_be(const uint8_t* p);

}  // namespace common::protocol
