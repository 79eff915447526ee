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
#include "match_player.h"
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
using Clock = std::chrono::steady_clock;
using common::model::Rarity;

namespace {

struct Samples {
    std::mutex mu;
    std::vector<double> ms;
    void add(const std::vector<double>& more) {
        std::lock_guard lock(mu);
        ms.insert(ms.end(), more.begin(), more.end());
    }
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
        std::printf("  %-30s n=%-7zu p50 %8.2f ms   p99 %8.2f ms   max %8.2f ms\n", what, ms.size(), at(0.50),
                    at(0.99), ms.empty() ? 0.0 : ms.back());
    }
};

long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// Runs `body(i)` on `n` threads released together; returns the wall time.
template <class F> double together(int n, F body) {
    std::latch ready(n + 1);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            try {
                body(i);
            } catch (const std::exception& e) {
                if (failures++ < 3) std::fprintf(stderr, "player %d: %s\n", i, e.what());
            }
        });
    auto start = Clock::now();
    ready.arrive_and_wait();
    for (auto& t : threads) t.join();
    if (failures) std::fprintf(stderr, "%d players failed\n", failures.load());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Rarity parse_level(const std::string& s) {
    if (s == "rare") return Rarity::Rare;
    if (s == "epic") return Rarity::Epic;
    if (s == "legendary") return Rarity::Legendary;
    return Rarity::Normal;
}

} // namespace

int main(int argc, char** argv) {
    int players = 200, rounds = 3;
    std::string level_name = "normal", assets;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--matches") players = std::atoi(argv[i + 1]);
        else if (a == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (a == "--level") level_name = argv[i + 1];
        else if (a == "--assets") assets = argv[i + 1];
    }
    const Rarity level = parse_level(level_name);

    char dir[] = "/tmp/brasswick-match-load-XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    std::vector<std::string> args{"--sign-ups-per-minute", std::to_string(players + 1), "--bot-delay-ms", "0"};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets});
    ServerProcess server(dir, args);
    uint16_t port = server.wait_port();
    if (port == 0) {
        std::fprintf(stderr, "server did not start:\n%s", server.error_output().c_str());
        return 1;
    }

    std::vector<std::unique_ptr<TestClient>> conns(static_cast<size_t>(players));
    double signing = together(players, [&](int i) {
        auto c = std::make_unique<TestClient>(port);
        c->set_patience(120s);
        sign_in(*c, "duel" + std::to_string(i), "duel-key-" + std::to_string(i), "Duel " + std::to_string(i));
        conns[static_cast<size_t>(i)] = std::move(c);
    });
    long idle_rss = status_kib(server.pid(), "VmRSS:");

    Samples latency;
    std::atomic<int> finished{0}, problems{0};
    double wall = together(players, [&](int i) {
        auto& c = *conns[static_cast<size_t>(i)];
        for (int r = 0; r < rounds; ++r) {
            MatchPlayer player(c, "duel" + std::to_string(i), static_cast<uint64_t>(i * 1000 + r));
            c.send(pkt::GameBotRequest{level});
            player.play_to_end(60s);
            player.until<pkt::OnUpdatePlayerProfile>(60s);
            latency.add(player.play_latencies());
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
    std::filesystem::remove_all(dir);
    return 0;
}
