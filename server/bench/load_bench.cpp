// Load on the local server: many clients connecting, signing in and pinging
// at once over loopback. Prints latencies and the server's memory.
//
//   server_load_bench [--clients N] [--pings N] [--assets DIR]
//
// The server runs as its own process (the built brasswick-server) with a
// fresh data directory, so its peak RSS is its own. Three rounds, all
// clients starting together in each:
//   1. first start: no cached bundle, new account (bundle download, key hash, store)
//   2. return: cached bundle, saved credentials (key check)
//   3. ping: every client pings in turn, one ping in flight per client
#include "bench_support.h"
#include "scratch_dir.h"
#include "server_process.h"
#include "test_client.h"

#include "protocol/compact/codec.h"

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

int main(int argc, char** argv) {
    int clients = 200, pings = 50;
    std::string assets;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--clients")
            clients = std::atoi(argv[i + 1]);
        else if (a == "--pings")
            pings = std::atoi(argv[i + 1]);
        else if (a == "--assets")
            assets = argv[i + 1];
    }

    const test_support::TempDir scratch("brasswick-load");
    const std::filesystem::path& dir = scratch.path();
    // Every client signs up from 127.0.0.1.
    std::vector<std::string> args{"--sign-ups-per-minute", std::to_string(2 * clients + 1)};
    if (!assets.empty()) args.insert(args.end(), {"--assets", assets});
    ServerProcess server(dir, args);
    uint16_t port = server.wait_port();
    if (port == 0) {
        std::fprintf(stderr, "server did not start:\n%s", server.error_output().c_str());
        return 1;
    }
    long idle_rss = status_kib(server.pid(), "VmRSS:");

    std::vector<std::unique_ptr<TestClient>> conns(static_cast<size_t>(clients));
    std::atomic<uint32_t> crc{0};
    size_t bundle_bytes = 0;
    Samples opening, signup, signin, ping;

    double t1 = together(clients, "client", [&](int i) {
        auto c = std::make_unique<TestClient>(port);
        c->set_patience(120s);
        auto start = Clock::now();
        auto init = open(*c, 0);
        opening.add(Clock::now() - start);
        crc = init.msg.assets_crc;
        if (i == 0) bundle_bytes = common::protocol::compact::encoded_size(*init.msg.assets);
        start = Clock::now();
        c->send(handshake("load" + std::to_string(i), "load-key-" + std::to_string(i), "Load " + std::to_string(i)));
        read_sign_in(*c);
        signup.add(Clock::now() - start);
    });

    double t2 = together(clients, "client", [&](int i) {
        auto c = std::make_unique<TestClient>(port);
        c->set_patience(120s);
        auto start = Clock::now();
        open(*c, crc);
        c->send(handshake("load" + std::to_string(i), "load-key-" + std::to_string(i)));
        read_sign_in(*c);
        signin.add(Clock::now() - start);
        conns[static_cast<size_t>(i)] = std::move(c);
    });

    double t3 = together(clients, "client", [&](int i) {
        if (!conns[static_cast<size_t>(i)]) return;
        auto& c = *conns[static_cast<size_t>(i)];
        for (int k = 0; k < pings; ++k) {
            auto start = Clock::now();
            c.send(pkt::Ping{k});
            if (c.expect<pkt::Pong>().time != k) throw std::runtime_error("wrong pong");
            ping.add(Clock::now() - start);
        }
    });

    std::printf("brasswick-server load: %d clients on loopback, %u cores, bundle %zu bytes\n", clients,
                std::thread::hardware_concurrency(), bundle_bytes);
    std::printf(" round 1, first start (%.2f s wall):\n", t1);
    opening.print("opening with bundle download");
    signup.print("sign-up (new account)");
    std::printf(" round 2, return with cache and saved key (%.2f s wall):\n", t2);
    signin.print("opening + sign-in");
    std::printf(" round 3, %d pings each (%.2f s wall, %.0f pings/s):\n", pings, t3, clients * pings / t3);
    ping.print("ping round trip");
    std::printf(" server memory: idle RSS %ld KiB, peak RSS %ld KiB\n", idle_rss, status_kib(server.pid(), "VmHWM:"));

    conns.clear();
    server.signal(SIGTERM);
    server.wait_exit();
    return 0;
}
