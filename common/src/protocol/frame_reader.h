// Cuts whole frames out of a byte stream that arrives in arbitrary pieces.
#pragma once

#include "protocol/codec_protocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace common::protocol {

class FrameReader {
  public:
    explicit FrameReader(uint64_t max_payload = kMaxFramePayload) : max_payload_(max_payload) {}

    void append(std::span<const uint8_t> bytes);

    enum class Status { NeedMore, Frame, TooLarge };
    struct Next {
        Status status = Status::NeedMore;
        uint64_t length = 0;               // L of the frame (or of the refused prefix)
        std::span<const uint8_t> payload;  // valid until the next append or next call
    };
    // The next complete frame, consumed from the buffer. After TooLarge the
    // stream cannot be trusted and the connection should be closed.
    Next next();

    size_t buffered() const { return data_.size() - start_; }

  private:
    std::vector<uint8_t> data_;
    size_t start_ = 0;
    uint64_t max_payload_;
};

}  // namespace common::protocol
