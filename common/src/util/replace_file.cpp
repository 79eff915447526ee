#include "util/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/write_all.h"

namespace common {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Flushes the directory entry of a rename made in `dir`. A file system that
// cannot flush a directory (EINVAL) keeps the rename as well as it can.
std::error_code sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    std::error_code failure;
    if (::fsync(fd) != 0 && errno != EINVAL) failure = last_error();
    ::close(fd);
    return failure;
}

}  // namespace

std::error_code replace_file(const std::filesystem::path& path, std::span<const std::byte> bytes, mode_t mode) {
    // A name of its own for each writer, so two replacing the same file at
    // once never write into one temporary file.
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return last_error();
    std::error_code failure;
    if (::fchmod(fd, mode) != 0) failure = last_error();
    if (!failure) failure = write_all(fd, bytes);
    if (!failure && ::fsync(fd) != 0) failure = last_error();
    if (::close(fd) != 0 && !failure) failure = last_error();
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) failure = last_error();
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    return sync_directory(path.parent_path());
}

}  // namespace common
