/*
 * Accumulates stream bytes and yields length-prefixed frames in arrival order; each payload span
 * points into the internal buffer, so a later append may move or erase the bytes an earlier span
 * showed.
 */
#include "protocol/frame_reader.h"

#include <cstring>

namespace common::protocol {

void FrameReader::append(std::span<const uint8_t> bytes) {
    // Keep only the unconsumed tail before growing.
    if (start_ > 0 && (start_ >= data_.size() / 2 || data_.size() - start_ < 4096)) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

FrameReader::Next FrameReader::next() {
    Next out;
    if (buffered() < kFramePrefixBytes) return out;
    uint64_t len = get_u64_be(data_.data() + start_);
    out.length = len;
    if (len > max_payload_) {
        out.status = Status::TooLarge;
        return out;
    }
    // Subtracting the prefix from the buffered count first keeps prefix plus len from overflowing
    // when len is very large.
    if (buffered() - kFramePrefixBytes < len) return out;
    out.status = Status::Frame;
    out.payload = std::span<const uint8_t>(data_.data() + start_ + kFramePrefixBytes, static_cast<size_t>(len));
    start_ += kFramePrefixBytes + static_cast<size_t>(len);
    return out;
}

}  // namespace common::protocol
