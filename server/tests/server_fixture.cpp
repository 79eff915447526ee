#include "server_fixture.h"

namespace server::testing {

void copy_fixture_assets(const std::filesystem::path& to) {
    std::filesystem::copy(fixture_assets(), to, std::filesystem::copy_options::recursive);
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

}  // namespace server::testing
