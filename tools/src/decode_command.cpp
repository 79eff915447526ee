#include "commands.h"
#include "hex_text.h"

#include "form/json_form.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace tools::wire {

namespace {

using common::protocol::FrameReader;

constexpr size_t kReadChunk = 64 * 1024;

// Walks the frames of the stream, keeping the position for error messages.
class FrameDecoder {
  public:
    FrameDecoder(std::FILE* out, common::form::Secrets secrets) : out_(out), secrets_(secrets) {}

    // Prints every complete frame in `bytes` and what came before; on a frame
    // that does not decode returns the message and prints nothing of it.
    std::optional<std::string> push(std::span<const uint8_t> bytes) {
        reader_.append(bytes);
        for (;;) {
            FrameReader::Next next = reader_.next();
            switch (next.status) {
            case FrameReader::Status::NeedMore: std::fflush(out_); return std::nullopt;
            case FrameReader::Status::TooLarge:
                return where() + fmt::format("length prefix {} is over the limit of {} bytes", next.length,
                                             common::protocol::kMaxFramePayload);
            case FrameReader::Status::Frame:
                if (auto error = print_frame(next.payload)) return where() + *error;
                offset_ += common::protocol::kFramePrefixBytes + next.length;
                ++index_;
                break;
            }
        }
    }

    // At the end of the stream: nothing may be left of a frame.
    std::optional<std::string> finish() {
        size_t left = reader_.buffered();
        if (left == 0) return std::nullopt;
        if (left < common::protocol::kFramePrefixBytes)
            return where() + fmt::format("truncated: the input ends {} byte{} into the length prefix", left,
                                         left == 1 ? "" : "s");
        // The prefix is complete but the payload is not (else it would have been read).
        FrameReader::Next partial = reader_.next();
        return where() + fmt::format("truncated: the frame announces {} payload bytes, the input "
                                     "ends after {}",
                                     partial.length, left - common::protocol::kFramePrefixBytes);
    }

  private:
    std::string where() const { return fmt::format("frame {} at byte {}: ", index_, offset_); }

    std::optional<std::string> print_frame(std::span<const uint8_t> payload) {
        common::protocol::PayloadResult result = common::protocol::decode_payload(payload);
        if (!result.error.empty()) return result.error;
        for (const auto& packet : result.packets) {
            std::string line = common::form::to_json(packet, secrets_).dump();
            line.push_back('\n');
            std::fwrite(line.data(), 1, line.size(), out_);
        }
        return std::nullopt;
    }

    std::FILE* out_;
    common::form::Secrets secrets_;
    FrameReader reader_;
    uint64_t index_ = 0;   // frames read so far, counting from 0
    uint64_t offset_ = 0;  // where the current frame starts in the byte stream
};

}  // namespace

int run_decode(int in_fd, bool hex, bool show_secrets, std::FILE* out, std::FILE* err) {
    FrameDecoder frames(out, show_secrets ? common::form::Secrets::Shown : common::form::Secrets::Masked);
    HexReader hex_reader;
    std::vector<char> chunk(kReadChunk);
    std::vector<uint8_t> bytes;
    auto fail = [&](const std::string& message) {
        std::fflush(out);
        fmt::print(err, "brasswick-wire: {}\n", message);
        return kExitBadInput;
    };

    for (;;) {
        ssize_t n = ::read(in_fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fmt::print(err, "brasswick-wire: cannot read the input: {}\n", std::strerror(errno));
            return kExitUsage;
        }
        if (n == 0) break;
        std::span<const uint8_t> got(reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<size_t>(n));
        std::optional<std::string> hex_error;
        if (hex) {
            // Frames before a bad character still print; the character's error comes after them.
            bytes.clear();
            hex_error = hex_reader.feed(std::string_view(chunk.data(), got.size()), bytes);
            got = bytes;
        }
        if (auto error = frames.push(got)) return fail(*error);
        if (hex_error) return fail(*hex_error);
    }
    if (hex) {
        if (auto error = hex_reader.finish()) return fail(*error);
    }
    if (auto error = frames.finish()) return fail(*error);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        fmt::print(err, "brasswick-wire: cannot write the output\n");
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace tools::wire
