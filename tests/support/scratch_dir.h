// Temporary directories for tests. TempDir makes a fresh directory and removes
// it, with everything in it, when it goes. ScratchDir also makes it the working
// directory for its lifetime (cfg, log files and the assets cache land there)
// and brings the previous working directory back.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "brasswick-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class ScratchDir {
  public:
    explicit ScratchDir(std::string_view prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    std::filesystem::path previous_;
    TempDir dir_;
};

}  // namespace test_support
