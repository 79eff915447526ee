/*
 * Decodes the marker forms of a varint that the inline one-byte path leaves.
 */
#include "protocol/compact/reader.h"

namespace common::protocol::compact {

uint64_t Reader::get_wide_varint(uint32_t bits) {
    uint8_t b = get_u8();
    if (!ok()) return 0;
    uint32_t width;
    switch (b) {
    case 251: width = 16; break;
    case 252: width = 32; break;
    case 253: width = 64; break;
    case 254: width = 128; break;
    default: fail(DecodeError::with_value(DecodeErrorKind::InvalidMarker, b)); return 0;
    }
    // A marker wider than the target fails; 254 (128 bits) always does for 16-, 32- or 64-bit
    // targets.
    if (width > bits) {
        fail(DecodeError::integer_type(bits, width));
        return 0;
    }
    const uint8_t* q = take(width / 8);
    if (!q) return 0;
    uint64_t v = 0;
    // The bytes are little-endian: 251, 0x34, 0x12 gives 0x1234.
    for (uint32_t i = 0; i < width / 8; ++i) v |= uint64_t{q[i]} << (8 * i);
    return v;
}

}  // namespace common::protocol::compact
