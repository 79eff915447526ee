#include "server_fixture.h"

#include <cstdlib>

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

ServerConfig test_config(const std::filesystem::path& data_dir) {
    ServerConfig c;
    c.listen = "127.0.0.1:0";
    c.data_dir = data_dir;
    c.assets_dir = fixture_assets();
    c.key_cost = {1, 64u << 10};
    c.workers = 4;
    return c;
}

void ServerTest::start() { server_ = std::make_unique<Server>(config_); }

void ServerTest::restart() {
    server_.reset();
    start();
}

} // namespace server::testing
