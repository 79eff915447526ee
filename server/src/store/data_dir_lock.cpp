/*
 * Holds an exclusive, non-blocking flock on server.lock for the object's lifetime, so a second
 * holder fails at once instead of waiting.
 */
#include "store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace server::store {

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    auto file = dir / "server.lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    // The kernel drops the lock with the process, however it ends.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close() can overwrite it; EWOULDBLOCK means another process holds
        // the lock.
        int err = errno;
        ::close(fd_);
        throw std::runtime_error(err == EWOULDBLOCK ? "another server is using " + dir.string()
                                                    : "cannot lock " + file.string() + ": " + std::strerror(err));
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace server::store
