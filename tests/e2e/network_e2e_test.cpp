// Connecting, the bundle cache and reconnection, as a player sees them.
#include <nlohmann/json.hpp>

#include <thread>

#include "e2e_harness.h"

namespace e2e {
namespace {

class E2eNetwork : public Scenario {};

std::uint32_t big_endian_u32(const std::string& bytes) {
    std::uint32_t value = 0;
    for (unsigned char byte : bytes) value = value << 8 | byte;
    return value;
}

// The first start downloads the bundle and keeps it next to the program; the
// second offers the kept checksum and gets no bundle back.
TEST_F(E2eNetwork, FirstStartCachesTheBundleAndTheSecondStartReusesIt) {
    start_server();
    ASSERT_TRUE(sign_up("cache_player", "cache-key-1", "Cacher"));

    Client& first = start_client({"pid=cache_player", "key=cache-key-1"});
    ASSERT_TRUE(first.wait_for(R"(Assets crc 0\n)", 60s)) << "no cache yet, so the checksum offered is 0";
    const auto served = first.wait_for(R"(Server assets crc (\d+)\n)", 60s);
    ASSERT_TRUE(served) << "the server sent no bundle";
    ASSERT_TRUE(first.wait_for_state("MainMenu", 120s)) << first.diagnostics();
    EXPECT_TRUE(first.wait_picture(shows_status_row).has_value()) << "no gold, rating and name line";
    shot(first, "1-main-menu");

    const std::uint32_t server_crc = static_cast<std::uint32_t>(std::stoull(served.groups[1]));
    const fs::path bundle = first.bin_dir() / "ass.bin";
    const fs::path crc = first.bin_dir() / "ass.crc";
    ASSERT_TRUE(fs::exists(bundle));
    EXPECT_GT(fs::file_size(bundle), 1000u);
    const std::string crc_bytes = read_file(crc);
    ASSERT_EQ(crc_bytes.size(), 4u);
    EXPECT_EQ(big_endian_u32(crc_bytes), server_crc);
    // The cache belongs to the program's directory, the rest to the working directory.
    EXPECT_FALSE(fs::exists(first.work_dir() / "ass.bin"));
    EXPECT_TRUE(fs::exists(first.work_dir() / "log.txt"));
    ASSERT_TRUE(fs::exists(first.work_dir() / "cfg"));
    const auto cfg = nlohmann::json::parse(read_file(first.work_dir() / "cfg"), nullptr, false);
    ASSERT_FALSE(cfg.is_discarded()) << read_file(first.work_dir() / "cfg");
    EXPECT_EQ(cfg.value("pid", ""), "cache_player");
    EXPECT_EQ(cfg.value("key", ""), "cache-key-1");
    EXPECT_EQ(first.log().find("cache-key-1"), std::string::npos) << "the key reached the log";

    const auto bundle_written = fs::last_write_time(bundle);
    // Credentials from cfg this time.
    Client& second = start_client();
    ASSERT_TRUE(second.wait_for("Assets crc " + std::to_string(server_crc) + "\n", 60s)) << second.diagnostics();
    ASSERT_TRUE(second.wait_for_state("MainMenu", 120s)) << second.diagnostics();
    EXPECT_TRUE(second.wait_picture(shows_status_row).has_value()) << "no gold, rating and name line";
    shot(second, "2-main-menu-from-cache");
    EXPECT_EQ(second.log().find("Server assets crc"), std::string::npos) << "the bundle was sent again";
    EXPECT_EQ(fs::last_write_time(bundle), bundle_written);
}

// Losing the server shows the reconnection loader; a server back on the same
// data brings the client back to the main menu without a restart.
TEST_F(E2eNetwork, ReconnectsWhenTheServerComesBack) {
    Client& client = start_signed_in("reconnector", "reconnect-key", "Phoenix");
    const std::size_t before = client.log().size();
    server_->kill_now();
    ASSERT_TRUE(client.wait_for("Force disconnected", 30s, before)) << client.diagnostics();
    const auto lost = client.wait_for_state("MainLoading", 30s, before);
    ASSERT_TRUE(lost) << client.diagnostics();
    // The loader's veil darkens the whole screen.
    constexpr Rect icons{250, 360, 48, 400};
    const auto veiled = [&](const Picture& p) { return p.count_colour(icons, 0x000000, 48) > 48 * 400 * 9 / 10; };
    const Picture reconnecting = client.wait_picture(veiled, 5s).value_or(client.grab());
    shot(client, "1-reconnecting");

    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(client.wait_for("Reconnecting", 30s, before)) << client.diagnostics();
    const auto back = client.wait_for_state("MainMenu", 60s, lost.end);
    ASSERT_TRUE(back) << client.diagnostics();
    EXPECT_EQ(back.groups[1], "MainLoading");
    // The menu's icons stand where the loader's veil left only darkness.
    const auto menu_back = [&](const Picture& p) { return p.count_changed(reconnecting, icons) > 48 * 400 / 10; };
    const bool icons_shown = client.wait_picture(menu_back).has_value();
    shot(client, "2-back-in-main-menu");
    EXPECT_TRUE(icons_shown) << "no menu after reconnecting";
}

}  // namespace
}  // namespace e2e
