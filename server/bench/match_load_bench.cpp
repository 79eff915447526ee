// Load on the match service: many players at once, each playing matches
// against a bot (bot delay 0) with random legal moves over loopback. Prints
// matches per second, the time from a card play to the mutation that
// answers it, and the server's memory.
//
//   match_load_bench [--matches N] [--rounds N] [--level normal|rare|epic|legendary] [--assets DIR]
//
// N players (200) sign up, then all start together and each plays R matches
// (3) in a row, so about N matches run at any time. The server is the built
// brasswick-server in its own process with a fresh data directory, so its
// peak RSS is its own; its bots think on its default pool (one thread per
// core) within each level's own time.
#include "bench_support.h"
#include "match_player.h"
#include "scratch_dir.h"
#include "server_process.h"
#include "test_client.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace server::testing;
using namespace server::bench;
using common::model::Rarity;

namespace {

Rarity parse_level(const std::string& s) {
    if (s == "rare") return Rarity::Rare;
    if (s == "epic") return Rarity::Epic;
    if (s == "legendary") return Rarity::Legendary;
    return Rarity::Normal;
}

}  // namespace

int main(int argc, char** argv) {
    int players = 200, rounds = 3;
    std::string level_name = "normal", assets;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--matches")
            players = std::atoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (a == "--level")
            level_name = argv[i + 1];
        else if (a == "--assets")
            assets = argv[i + 1];
    }
    const Rarity level = parse_level(level_name);

    const test_support::TempDir scratch("brasswick-match-load");
    const std::filesystem::path& dir = scratch.path();
    std::vector<std::string> args{"--sign-ups-per-minute", std::to_string(players + 1), "--bot-delay-ms", "0"};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets});
    ServerProcess server(dir, args);
    uint16_t port = server.wait_port();
    if (port == 0) {
        std::fprintf(stderr, "server did not start:\n%s", server.error_output().c_str());
        return 1;
    }

    std::vector<std::unique_ptr<TestClient>> conns(static_cast<size_t>(players));
    double signing = together(players, "player", [&](int i) {
        auto c = std::make_unique<TestClient>(port);
        c->set_patience(120s);
        sign_in(*c, "duel" + std::to_string(i), "duel-key-" + std::to_string(i), "Duel " + std::to_string(i));
        conns[static_cast<size_t>(i)] = std::move(c);
    });
    long idle_rss = status_kib(server.pid(), "VmRSS:");

    Samples latency;
    std::atomic<int> finished{0}, problems{0};
    double wall = together(players, "player", [&](int i) {
        auto& c = *conns[static_cast<size_t>(i)];
        for (int r = 0; r < rounds; ++r) {
            MatchPlayer player(c, "duel" + std::to_string(i), static_cast<uint64_t>(i * 1000 + r));
            c.send(pkt::GameBotRequest{level});
            player.play_to_end(60s);
            player.until<pkt::OnUpdatePlayerProfile>(60s);
            latency.add_all(player.play_latencies());
            problems += static_cast<int>(player.problems().size());
            ++finished;
        }
    });

    std::printf("brasswick-server match load: %d players against %s bots (bot delay 0), %d matches each, "
                "%u cores\n",
                players, level_name.c_str(), rounds, std::thread::hardware_concurrency());
    std::printf("  sign-ups: %.2f s\n", signing);
    std::printf("  %d matches in %.2f s: %.1f matches/s (%d problems seen by the clients)\n", finished.load(), wall,
                finished / wall, problems.load());
    latency.print("card play -> its mutation");
    std::printf("  server memory: RSS %ld KiB before the matches, peak RSS %ld KiB\n", idle_rss,
                status_kib(server.pid(), "VmHWM:"));

    conns.clear();
    server.signal(SIGTERM);
    server.wait_exit();
    return 0;
}
