/*
 * Builds and parses the length-prefixed frames of the TCP stream. build_frame sizes each packet
 * with the compact size pass, then writes the payload length, the packet count and the per-packet
 * lengths big-endian around each compact packet, all in one buffer. decode_payload walks the same
 * layout and stops at the first short length or bad packet, reporting its text. CompactCodec wraps
 * both with debug logging and turns any decode error into an empty packet list.
 */
#include "protocol/codec_protocol.h"

#include "form/debug_form.h"
#include "log/log.h"
#include "protocol/compact/codec.h"

#include <fmt/format.h>

namespace common::protocol {

namespace {
constexpr std::string_view kTarget = "common::protocol::compact";
}

void put_u64_be(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t get_u64_be(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

namespace {

std::vector<uint8_t> build_frame(std::span<const Packet> packets) {
    // Size every packet first so the frame is allocated once.
    std::vector<size_t> sizes;
    sizes.reserve(packets.size());
    // The payload starts with the 8-byte packet count, and each packet adds its own 8-byte length:
    // two packets of 10 and 20 bytes give 8 + 18 + 28 = 54.
    size_t payload = 8;
    for (const Packet& p : packets) {
        sizes.push_back(compact::encoded_size(p));
        payload += 8 + sizes.back();
    }
    std::vector<uint8_t> frame;
    frame.reserve(kFramePrefixBytes + payload);
    put_u64_be(frame, payload);
    put_u64_be(frame, packets.size());
    // The writer writes into frame itself, so its packet bytes sit between the length fields that
    // put_u64_be pushes.
    compact::Writer w(frame);
    for (size_t i = 0; i < packets.size(); ++i) {
        put_u64_be(frame, sizes[i]);
        compact::put(w, packets[i]);
    }
    return frame;
}

}  // namespace

// The packet is framed where it lies: an assets bundle is megabytes to copy.
std::vector<uint8_t> encode_frame(const Packet& packet) { return build_frame(std::span(&packet, 1)); }

std::vector<uint8_t> CompactCodec::encode(const std::vector<Packet>& packets) {
    // Every record of the catalogue has an encoding, so building cannot fail.
    std::vector<uint8_t> frame = build_frame(packets);
    if (log::enabled(log::Level::Debug)) {
        if (frame.size() <= kLoggedFrameLimit)
            log::debug(kTarget, ">> {}", form::debug_string(packets));
        else
            log::debug(kTarget, ">> {}b", frame.size());
    }
    return frame;
}

PayloadResult decode_payload(std::span<const uint8_t> payload, Leftovers leftovers) {
    PayloadResult out;
    // Fewer than 8 bytes cannot hold the count; the error reports how many more bytes were needed.
    if (payload.size() < 8) {
        out.error = compact::DecodeError::end(8 - payload.size()).text();
        return out;
    }
    uint64_t count = get_u64_be(payload.data());
    size_t p = 8;
    // Each packet takes at least its 8-byte length, which bounds the reservation.
    out.packets.reserve(std::min<uint64_t>(count, (payload.size() - 8) / 8));
    for (uint64_t i = 0; i < count; ++i) {
        if (payload.size() - p < 8) {
            out.error = compact::DecodeError::end(8 - (payload.size() - p)).text();
            break;
        }
        uint64_t len = get_u64_be(payload.data() + p);
        p += 8;
        // len is compared with the bytes left rather than added to p, so a huge declared length
        // cannot wrap the sum.
        if (len > payload.size() - p) {
            out.error = compact::DecodeError::end(len - (payload.size() - p)).text();
            break;
        }
        compact::Reader r(payload.subspan(p, static_cast<size_t>(len)));
        // The packet is decoded in place into a new back element; on failure it is dropped with
        // the rest by the clear below.
        compact::get(r, out.packets.emplace_back());
        if (!r.ok()) {
            out.error = r.error()->text();
            break;
        }
        // Refused mode also rejects bytes that the packet's own decode left unread inside its
        // declared length.
        if (leftovers == Leftovers::Refused && r.remaining() > 0) {
            out.error = fmt::format("packet {} leaves {} of its {} bytes unread", i, r.remaining(), len);
            break;
        }
        p += static_cast<size_t>(len);
    }
    if (out.error.empty() && leftovers == Leftovers::Refused && p < payload.size())
        out.error =
            fmt::format("{} byte{} after the last packet", payload.size() - p, payload.size() - p == 1 ? "" : "s");
    // Any error discards the packets already decoded, so callers get all of them or none.
    if (!out.error.empty()) out.packets.clear();
    return out;
}

std::vector<Packet> CompactCodec::decode(uint64_t frame_len, std::span<const uint8_t> payload) {
    PayloadResult result = decode_payload(payload);
    if (!result.error.empty()) {
        log::error(kTarget, "Error decoding packet: {}", result.error);
        return {};
    }
    if (log::enabled(log::Level::Debug)) {
        if (frame_len <= kLoggedFrameLimit)
            log::debug(kTarget, "<< {}", form::debug_string(result.packets));
        else
            log::debug(kTarget, "<< {}b", frame_len);
    }
    return std::move(result.packets);
}

}  // namespace common::protocol
