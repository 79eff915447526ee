// One server per data directory: a second one would serve the same accounts
// with its own idea of who is online.
#pragma once

#include <filesystem>

namespace server::store {

class DataDirLock {
  public:
    // Takes the lock file `dir/server.lock`; throws std::runtime_error when
    // another process holds it.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace server::store
