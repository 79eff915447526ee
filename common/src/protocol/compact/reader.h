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
    explicit Reader(std::span<const uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool ok() const { return !error_; }
    const std::optional<DecodeError>& error() const { return error_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* position() const { return p_; }

    void fail(DecodeError e) {
        if (!error_) error_ = e;
        p_ = end_;
    }
    void fail_end(uint64_t needed) { fail(DecodeError::end(needed)); }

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
    // Nearly every integer on the wire is one byte, so that case is inlined at
    // every call site; a failed reader sits at the end and never takes it.
    [[gnu::always_inline]] uint64_t get_varint(uint32_t bits) {
        if (p_ != end_ && *p_ <= 250) return *p_++;
        return get_wide_varint(bits);
    }

  private:
    // Marker forms, errors and the end of input.
    uint64_t get_wide_varint(uint32_t bits);

    const uint8_t* p_;
    const uint8_t* end_;
    std::optional<DecodeError> error_;
};

}  // namespace common::protocol::compact
