#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace common {

// Puts `bytes` in the file at `path`, all or nothing: they go to a new file
// beside it (same directory, so the rename stays on one file system), which
// is flushed to disk, then renamed over `path`, and the directory is flushed
// so that the rename itself survives a crash. Readers see the old file or
// the new one, never a part; a failure leaves the old file as it was and no
// temporary file behind. The file gets exactly `mode` (the umask does not
// apply). The error of the step that failed, or nothing.
[[nodiscard]] std::error_code replace_file(const std::filesystem::path& path, std::span<const std::byte> bytes,
                                           mode_t mode);

[[nodiscard]] inline std::error_code replace_file(const std::filesystem::path& path, std::string_view text,
                                                  mode_t mode) {
    return replace_file(path, std::as_bytes(std::span(text)), mode);
}

}  // namespace common
