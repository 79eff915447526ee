#include "server_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brasswick-server-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void copy_fixture_assets(const std::filesystem::path& to) {
    std::filesystem::copy(fixture_assets(), to, std::filesystem::copy_options::recursive);
}

void write_file(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::filesystem::path& file, std::string_view text) {
    write_file(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ServerConfig test_config(const std::filesystem::path& data_dir) {
    ServerConfig c;
    c.listen = "127.0.0.1:0";
    c.data_dir = data_dir;
    c.assets_dir = fixture_assets();
    c.key_cost = {1, 64u << 10};
    c.workers = 4;
    // Every test signs its players up from 127.0.0.1; the sign-up tests set their own limits.
    c.sign_ups.per_address = 1000;
    return c;
}

void ServerTest::start() { server_ = std::make_unique<Server>(config_); }

void ServerTest::restart() {
    server_.reset();
    start();
}

} // namespace server::testing
