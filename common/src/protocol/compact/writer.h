// Byte sinks of the compact encoding: a counter for the size pass and a writer
// into a buffer reserved from that count. Integers are little-endian; unsigned
// values use the variable-length form (one byte up to 250, then markers
// 251/252/253 followed by 2, 4 or 8 bytes).
#pragma once

#include <cstdint>
#include <vector>

namespace common::protocol::compact {

inline constexpr uint8_t kMarkerU16 = 251;
inline constexpr uint8_t kMarkerU32 = 252;
inline constexpr uint8_t kMarkerU64 = 253;
inline constexpr uint8_t kMarkerU128 = 254;
inline constexpr uint64_t kSingleByteMax = 250;

constexpr size_t varint_size(uint64_t v) {
    if (v <= kSingleByteMax) return 1;
    if (v <= 0xFFFF) return 3;
    if (v <= 0xFFFFFFFFull) return 5;
    return 9;
}

// Counts the bytes an encode would write.
class SizeCounter {
  public:
    void put_u8(uint8_t) { size_ += 1; }
    void put_raw(const void*, size_t n) { size_ += n; }
    void put_varint(uint64_t v) { size_ += varint_size(v); }
    size_t size() const { return size_; }

  private:
    size_t size_ = 0;
};

// Appends encoded bytes to a vector.
class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void put_u8(uint8_t b) { out_.push_back(b); }
    void put_raw(const void* data, size_t n) {
        if (n == 0) return;  // `data` may be null then
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);  // one copy, no zero fill first
    }
    void put_varint(uint64_t v) {
        if (v <= kSingleByteMax) {
            out_.push_back(static_cast<uint8_t>(v));
            return;
        }
        uint8_t buf[9];
        size_t n;
        if (v <= 0xFFFF) {
            buf[0] = kMarkerU16;
            store_le(buf + 1, v, 2);
            n = 3;
        } else if (v <= 0xFFFFFFFFull) {
            buf[0] = kMarkerU32;
            store_le(buf + 1, v, 4);
            n = 5;
        } else {
            buf[0] = kMarkerU64;
            store_le(buf + 1, v, 8);
            n = 9;
        }
        put_raw(buf, n);
    }

  private:
    static void store_le(uint8_t* p, uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t>& out_;
};

}  // namespace common::protocol::compact
