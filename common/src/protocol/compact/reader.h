// Cursor over received bytes with a sticky error: once a read fails every later
// read fails too and returns zeroes, so decoders check `ok()` once per value
// instead of after every field. Sizes are checked before every read.
#pragma once

#include "protocol/compact/decode_error.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace common::protocol::compact {

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes)
        : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool ok() const { return !error_; }
    const std::optional<DecodeError>& error() const { return error_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* position() const { return p_; }

    void fail(DecodeError e) {
        if (!error_) error_ = e;
        p_ = end_;
    }
    void fail_end(uint64_t needed) {
        fail(DecodeError::end(needed));
    }

    uint8_t get_u8() {
        if (!ok()) return 0;
        if (p_ == end_) {
            fail_end(1);
            return 0;
        }
        return *p_++;
    }

    // Takes n bytes in place; nullptr (and the error set) when fewer remain.
    const uint8_t* take(size_t n) {
        if (!ok()) return nullptr;
        if (remaining() < n) {
            fail_end(n - remaining());
            return nullptr;
        }
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }

    // Variable-length unsigned integer for a target of `bits` (16, 32 or 64).
    uint64_t get_varint(uint32_t bits) {
        uint8_t b = get_u8();
        if (!ok()) return 0;
        if (b <= 250) return b;
        uint32_t width;
        switch (b) {
        case 251: width = 16; break;
        case 252: width = 32; break;
        case 253: width = 64; break;
        case 254: width = 128; break;
        default:
            fail(DecodeError::with_value(DecodeErrorKind::InvalidMarker, b));
            return 0;
        }
        if (width > bits) {
            fail(DecodeError::integer_type(bits, width));
            return 0;
        }
        const uint8_t* q = take(width / 8);
        if (!q) return 0;
        uint64_t v = 0;
        for (uint32_t i = 0; i < width / 8; ++i) v |= uint64_t{q[i]} << (8 * i);
        return v;
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    std::optional<DecodeError> error_;
};

} // namespace common::protocol::compact
