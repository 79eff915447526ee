#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <system_error>

namespace common {

// Writes every byte to a blocking descriptor (file, pipe, socket): a write
// cut short is continued and one interrupted by a signal is made again. The
// error of the write that failed, or nothing; after a failure an unknown
// part of the bytes has been written.
[[nodiscard]] std::error_code write_all(int fd, std::span<const std::byte> bytes) noexcept;

[[nodiscard]] inline std::error_code write_all(int fd, std::string_view text) noexcept {
    return write_all(fd, std::as_bytes(std::span(text)));
}

}  // namespace common
