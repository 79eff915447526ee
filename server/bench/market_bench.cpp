// The market under load: page latency for every sort with a full market, and
// buys per second with many buyers at once.
//
//   market_bench [--lots N] [--buyers N] [--buys N] [--pages N]
//
// The world is written straight into a fresh store (N lots of catalogue
// goods from 200 sellers, buyers with gold), then the built brasswick-server
// serves it as its own process. Figures:
//   - the page query in the store alone, and a MarketRequest round trip
//     (query, encoding, deflate, loopback), at random pages, per sort and
//     direction, and for searches;
//   - buys: every buyer buys random lots one after another, all buyers at
//     once; buys per second, latency, and a check in the store afterwards
//     that every good went exactly once.
#include "bench_support.h"
#include "scratch_dir.h"
#include "server_process.h"
#include "test_client.h"

#include "content/catalogue.h"
#include "market/goods.h"
#include "market/market.h"
#include "server.h"
#include "store/key_hash.h"
#include "store/store.h"
#include "util/clock.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace server::testing;
using namespace server::bench;
using common::model::MarketSort;
using common::model::SortDirection;

namespace {

// CPU time of this thread: on a machine shared with other work, wall time
// mostly measures the scheduler.
double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Converts to milliseconds: seconds times 1,000 plus nanoseconds over 1,000,000, so 2 s and
    // 500,000 ns give 2000.5 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times `query` `n` times: wall and CPU samples, printed on one line each.
template <class F> void time_query(const std::string& what, int n, F query) {
    Samples wall, cpu;
    // Both clocks start before the query and stop after it, so each sample holds one whole call;
    // CPU time leaves out time the thread spent waiting or descheduled.
    for (int i = 0; i < n; ++i) {
        auto start = Clock::now();
        double cpu_start = thread_cpu_ms();
        query();
        cpu.add_ms(thread_cpu_ms() - cpu_start);
        wall.add(Clock::now() - start);
    }
    // Prints the 0.5 and 0.99 quantiles of both sample sets on one line under the label.
    std::printf("  %-32s p50 %6.2f ms  p99 %6.2f ms wall;  p50 %6.2f ms  p99 %6.2f ms CPU\n", what.c_str(),
                wall.at(0.5), wall.at(0.99), cpu.at(0.5), cpu.at(0.99));
}

// The same string is the account id, the start of the sign-in key (id plus "-key"), and the prefix
// that the closing SQL check matches with LIKE 'buyer%'.
std::string buyer_id(int i) { return "buyer" + std::to_string(i); }

struct World {
    // Lots in the order the store returned their ids, each with the seller id a MarketBuy must
    // name alongside it.
    std::vector<std::pair<int64_t, std::string>> lots;  // id, seller
};

server::content::Catalogue shipped_catalogue() {
    auto assets = server::default_assets_dir();
    return server::content::load_catalogue(assets / "catalogue.json", assets / "round_abilities.json");
}

World write_world(const std::filesystem::path& db_file, const server::content::Catalogue& catalogue, int lots,
                  int buyers) {
    // The pool holds every listed card type except the penalty type, in every rarity, plus every
    // item; lots below draw from it at random.
    std::vector<common::model::MarketEntry> goods;
    for (const auto& c : catalogue.cards)
        if (c.listed && c.ty != common::model::kPenaltyCardType)
            for (auto r : common::model::kAllRarities) goods.push_back(common::model::market_entry::Card{c.ty, r});
    for (const auto& i : catalogue.items) goods.push_back(common::model::market_entry::Item{i.ty});

    server::store::Store store(db_file, "~house");
    server::store::KeyHasher hasher({1, 64u << 10}, 1);
    int64_t now = common::now_ms();
    constexpr int kSellers = 200;
    for (int i = 0; i < kSellers; ++i)
        store.players.create_account(
            {"seller" + std::to_string(i), "Seller " + std::to_string(i), "-", now, 0, 1000, {}, {}, {}});
    // Buyers get a hashed key made from buyer_id plus "-key", which is what signed_in sends later.
    for (int i = 0; i < buyers; ++i)
        store.players.create_account({buyer_id(i),
                                      "Buyer " + std::to_string(i),
                                      hasher.hash(buyer_id(i) + "-key"),
                                      now,
                                      500'000'000,
                                      1000,
                                      {},
                                      {},
                                      {}});

    World w;
    // A fixed seed gives the same world on every run with the same lot count.
    std::mt19937_64 rng(42);
    constexpr int kBatch = 5000;
    // Lots go in batches of 5,000: 12,000 lots make batches 0–4999, 5000–9999 and 10000–11999.
    for (int start = 0; start < lots; start += kBatch) {
        std::vector<server::store::NewLot> batch;
        std::vector<std::string> sellers;
        for (int i = start; i < std::min(lots, start + kBatch); ++i) {
            const auto& good = goods[rng() % goods.size()];
            int s = static_cast<int>(rng() % kSellers);
            sellers.push_back("seller" + std::to_string(s));
            // Cards get quantity 1 and items 1 to 9; the price is 1 to 999,999; the lot ends 24
            // hours (86,400,000 ms) after now. good_name is dereferenced, so every good in the
            // pool must have a name.
            batch.push_back({sellers.back(), "Seller " + std::to_string(s), good,
                             server::market::is_card(good) ? 1 : 1 + rng() % 9,
                             *server::market::good_name(catalogue, good), 1 + static_cast<int64_t>(rng() % 999'999),
                             now, now + 24 * 3'600'000});
        }
        // sellers runs parallel to batch, so ids[i] is paired with sellers[i] on the assumption
        // that ids come back in batch order.
        auto ids = store.market.list_house_lots(batch);
        for (size_t i = 0; i < ids.size(); ++i) w.lots.emplace_back(ids[i], sellers[i]);
    }
    return w;
}

const char* sort_name(MarketSort s) {
    switch (s) {
    case MarketSort::NoSort: return "newest";
    case MarketSort::Price: return "price";
    case MarketSort::Name: return "good";
    case MarketSort::Seller: return "seller";
    }
    // Reached only for a value outside the four named sorts.
    return "?";
}

}  // namespace

namespace {

int run(int argc, char** argv) {
    // Line buffering makes each result line appear as soon as it is printed, even when output is
    // piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int lots = 100'000, buyers = 50, buys = 40, pages = 200;
    // Arguments are read as flag and value pairs; unknown flags are skipped, a trailing flag
    // without a value is ignored, and atoi turns a non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--lots")
            lots = std::atoi(argv[i + 1]);
        else if (a == "--buyers")
            buyers = std::atoi(argv[i + 1]);
        else if (a == "--buys")
            buys = std::atoi(argv[i + 1]);
        else if (a == "--pages")
            pages = std::atoi(argv[i + 1]);
    }
    const test_support::TempDir scratch("brasswick-market");
    const std::filesystem::path& dir = scratch.path();
    // The server below is started on this same directory, after the world is written here.
    auto db_file = std::filesystem::path(dir) / "server.db";

    auto t0 = Clock::now();
    auto catalogue = shipped_catalogue();
    World world = write_world(db_file, catalogue, lots, buyers);
    std::printf("market_bench: %d lots, %d buyers x %d buys (world written in %.1f s)\n", lots, buyers, buys,
                std::chrono::duration<double>(Clock::now() - t0).count());

    ServerProcess server(dir, {"--house-lots", "0"});
    uint16_t port = server.wait_port();
    if (port == 0) {
        std::fprintf(stderr, "server did not start:\n%s", server.error_output().c_str());
        return 1;
    }

    std::mt19937_64 rng(7);
    // Random offsets are whole pages of 100: 100,000 lots give 1,000 pages and offsets 0 to
    // 99,900; fewer than 200 lots give one page at offset 0, and fewer than 100 make every page
    // short, which the check at the next query reports.
    const uint64_t last_page = static_cast<uint64_t>(std::max(1, lots / 100));
    const MarketSort sorts[] = {MarketSort::NoSort, MarketSort::Price, MarketSort::Name, MarketSort::Seller};
    {
        std::printf("page query in the store (%d random pages of 100 each):\n", pages);
        // This store handle lives only for this block, so it is closed before the round trips
        // start.
        server::store::Store store(db_file, "~house");
        for (MarketSort sort : sorts)
            for (SortDirection dir : {SortDirection::Desc, SortDirection::Asc})
                time_query(std::string(sort_name(sort)) + (dir == SortDirection::Asc ? " asc" : " desc"), pages, [&] {
                    // Each query asks for 100 lots at a random page offset, in the given sort and
                    // direction, with no search text.
                    auto got = store.market.page({sort, dir, (rng() % last_page) * 100, 100, std::nullopt});
                    if (got.size() != 100) std::fprintf(stderr, "a page of %zu lots\n", got.size());
                });
        // Searches as the market makes them: the text picks goods by name first.
        server::market::Market market(catalogue, store.market, {common::now_ms, 0, 0});
        for (const char* text : {"paladin", "aldric", "dragon", "iron", "e", "no such good"})
            time_query(std::string("search \"") + text + "\", pages 0-4", pages, [&] {
                // Each search draws a page from 0 to 4, sorted by price, highest first.
                market.page({rng() % 5, MarketSort::Price, SortDirection::Desc, std::string(text)});
            });
    }

    // A connection may send 256 packets at once and 64 a second after that:
    // each series of requests gets a connection of its own.
    uint32_t crc = 0;
    // crc is captured by reference, so it must be set (just below) before the first call; each
    // call opens a fresh connection.
    auto signed_in = [&](int buyer) {
        auto c = std::make_unique<TestClient>(port);
        c->set_patience(60s);
        sign_in(*c, buyer_id(buyer), buyer_id(buyer) + "-key", std::nullopt, crc);
        return c;
    };
    {
        TestClient first(port);
        // This first connection sends crc 0 only to learn the bundle's crc, so later sign-ins
        // count as returning with a cache; it closes at the end of the block.
        crc = open(first, 0).msg.assets_crc;
    }
    std::puts("MarketRequest round trip (random pages of 100, both directions):");
    for (MarketSort sort : sorts) {
        auto c = signed_in(0);
        Samples s;
        for (int i = 0; i < pages; ++i) {
            // The direction alternates: even i asks Desc and odd i asks Asc.
            proto::MarketFilter f{rng() % last_page, sort, i % 2 ? SortDirection::Asc : SortDirection::Desc, {}};
            auto start = Clock::now();
            c->send(pkt::MarketRequest{f});
            // The sample covers the send, the server's work and the client reading the compressed
            // answer.
            c->expect<pkt::MarketResponseCompressed>();
            s.add(Clock::now() - start);
        }
        s.print(sort_name(sort));
    }
    {
        auto c = signed_in(0);
        Samples s;
        for (int i = 0; i < pages; ++i) {
            auto start = Clock::now();
            c->send(pkt::MarketSearchRequest{"dragon"});
            c->expect<pkt::MarketResponseCompressed>();
            s.add(Clock::now() - start);
        }
        s.print("search \"dragon\"");
    }

    std::vector<std::unique_ptr<TestClient>> conns;
    // All buyers sign in before any thread starts, so sign-in time stays out of the buy rate.
    for (int i = 0; i < buyers; ++i) conns.push_back(signed_in(i));
    Samples latency;
    std::atomic<int> bought{0}, gone{0};
    // The extra count is the main thread: no buyer starts before it arrives, and the clock starts
    // just before that.
    std::latch ready(buyers + 1);
    std::vector<std::thread> threads;
    for (int b = 0; b < buyers; ++b)
        threads.emplace_back([&, b] {
            // Each buyer's picks come from its own seed, so they repeat from run to run.
            std::mt19937_64 pick(static_cast<uint64_t>(b) + 100);
            auto& c = *conns[static_cast<size_t>(b)];
            ready.arrive_and_wait();
            for (int k = 0; k < buys; ++k) {
                // Half the buyers chase the same few lots, so some buys collide.
                size_t at = b % 2 ? pick() % world.lots.size() : pick() % 200;
                // With 50 buyers and 40 buys each, the 25 even buyers make 1,000 picks among the
                // first 200 lots, so many of them find the lot already sold.
                const auto& [id, seller] = world.lots[at];
                auto start = Clock::now();
                auto got = c.answers(
                    pkt::MarketBuy{{}, common::model::Id::of(seller), common::model::Id::of(std::to_string(id))});
                latency.add(Clock::now() - start);
                // A buy counts as bought only when its first answer is MarketBuyOk; no answer or
                // any other packet counts as gone.
                bool ok = !got.empty() && std::holds_alternative<pkt::MarketBuyOk>(got[0].base());
                // Every attempt lands in exactly one counter, so bought plus gone equals buyers
                // times buys.
                ++(ok ? bought : gone);
            }
        });
    auto start = Clock::now();
    ready.arrive_and_wait();
    for (auto& t : threads) t.join();
    // Wall time runs from the release of the latch until the last buyer is joined; the rate
    // printed divides all attempts by it.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("buys: %d buyers at once, %d bought, %d already gone, %.0f buys/s\n", buyers, bought.load(),
                gone.load(), (bought + gone) / seconds);
    latency.print("buy round trip");
    // Peak RSS is read while the server process still exists, before it is told to stop.
    std::printf("server peak RSS %ld KiB\n", status_kib(server.pid(), "VmHWM:"));
    server.signal(SIGTERM);
    server.wait_exit();

    // Every lot is open or sold exactly once, and every buyer holds what they bought.
    server::store::Database db(db_file);
    // Returns the first column of the first row, which each query below makes a single number.
    auto count = [&](const char* sql) {
        auto st = db.prepare(sql);
        st.step();
        return st.int64(0);
    };
    int64_t sold = count("SELECT COUNT(*) FROM market_lots WHERE state = 'sold'");
    int64_t open_lots = count("SELECT COUNT(*) FROM market_lots WHERE state = 'active'");
    int64_t cards = count("SELECT COALESCE(SUM(count), 0) FROM inventory_cards WHERE player LIKE 'buyer%'");
    int64_t items = count("SELECT COALESCE(SUM(count), 0) FROM inventory_items WHERE player LIKE 'buyer%'");
    int64_t sold_goods = count("SELECT COALESCE(SUM(q), 0) FROM market_lots WHERE state = 'sold'");
    // Sold lots must equal successful buys, sold plus open must equal every lot written, and goods
    // held by buyers must equal the summed quantities of sold lots: 3 sold lots with quantities 1,
    // 1 and 4 mean buyers hold 6 goods.
    bool ok = sold == bought && sold + open_lots == lots && cards + items == sold_goods;
    std::printf("goods check: %s (%lld sold, %lld open, %lld goods with buyers)\n", ok ? "ok" : "FAILED",
                static_cast<long long>(sold), static_cast<long long>(open_lots), static_cast<long long>(cards + items));
    // A failed check makes the exit status 1.
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Any exception thrown from run is printed with the program's name and turned into exit
        // status 1.
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "market_bench: %s\n", e.what());
        return 1;
    }
}
