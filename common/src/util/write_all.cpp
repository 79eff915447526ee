#include "util/write_all.h"

#include <cerrno>

#include <unistd.h>

namespace common {

std::error_code write_all(int fd, std::span<const std::byte> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return {errno, std::system_category()};
        // A descriptor that takes nothing would be asked again for ever.
        if (written == 0) return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace common
