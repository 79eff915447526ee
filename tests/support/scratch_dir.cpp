/*
 * Makes a uniquely named directory under the system temp directory and removes it on destruction.
 * ScratchDir also changes into it and restores the previous working directory.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace test_support {

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern ends up holding the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// previous_ is declared before dir_, so the old working directory is read before the new directory
// exists.
ScratchDir::ScratchDir(std::string_view prefix) : previous_(std::filesystem::current_path()), dir_(prefix) {
    std::filesystem::current_path(dir_.path());
}

ScratchDir::~ScratchDir() {
    // Back out of the directory before TempDir removes it.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace test_support
