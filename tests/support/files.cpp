/*
 * Reads a whole file into a string through its stream buffer, and writes a byte span or text over
 * a file. Both directions use binary mode, so line endings pass through unchanged.
 */
#include "files.h"

#include <fstream>
#include <sstream>

namespace test_support {

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& file, std::string_view text) {
    // The text overload reinterprets its characters as bytes and hands them to the span overload,
    // so both share one truncating write.
    write_file(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace test_support
