// Scene frame benchmarks; they need a display (run under xvfb-run on a
// headless machine). Each iteration is one whole frame with the frame limit
// off, as the frame loop draws it: BeginDrawing, clear, the scene's update
// and render, EndDrawing. Without a GPU, OpenGL is Mesa's llvmpipe, which
// rasterises on the CPU, so the scene's share is reported apart:
//
//   cpu_us      this thread's CPU time in the scene's update and render
//   own_cpu_us  that CPU time less the CPU time spent inside OpenGL calls:
//               the client's own work per frame
//   gl_cpu_us   this thread's CPU time inside OpenGL submission
//   own_us      their wall time minus what OpenGL took inside them
//   gl_us       OpenGL submission inside them, wall time (the rest of the
//               driver's work lands in EndDrawing, inside the benchmark's own
//               frame time)
//
//   Scene/main_menu   the menu over its wall of catalogue cards, which swaps
//                     a card every 3 seconds.
//   Scene/showroom    the showroom scrolled 40 pixels a frame from the top
//                     towards the end (page_px tall), through the listed cards
//                     of the catalogue at full size.
//   Scene/pvp         a full match table: ten cards in hand, eight in each row,
//                     both decks and the opponent's hand, the hero, fifteen
//                     coins flying to the bank (launched again as they land),
//                     the round ability panel and the chat open with 40 lines.
//   Scene/inventory   the inventory page scrolled 40 pixels a frame from the
//                     top to the deck's last row: the craft list of the whole
//                     catalogue, 20 item stacks, a deck of 32 and a backpack
//                     of 60 groups.
//   Scene/market      the market with a page of 100 lots, its list scrolled 8
//                     pixels a frame, beside the same backpack and items.
//
// Faces are composed before timing, as after a bundle load.

#include "bench_runner.h"
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "card/card_face.h"
#include "form/json_form.h"
#include "log/log.h"
#include "network/network_manager.h"
#include "raygui.h"
#include "raylib.h"
#include "render/renderer.h"
#include "scene/inventory/inventory_layout.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/main_menu.h"
#include "scene/market.h"
#include "scene/market_layout.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/wiki.h"
#include "service/service_container.h"

namespace {

namespace fs = std::filesystem;
using client::renderer::rl;
using common::model::Card;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
constexpr float kScrollStep = 40;

std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scene_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

void load_bundle_textures() {
    for (const auto& file : fs::directory_iterator(fs::path(BRASSWICK_ASSETS_DIR) / "bundle/textures")) {
        if (file.path().extension() != ".png") continue;
        const std::string name = file.path().stem().string();
        rl().textures.insert_or_assign(name, rl().load_static_tex(name, read_bytes(file.path())));
    }
}

common::form::Json load_catalogue_json() {
    std::ifstream in(fs::path(BRASSWICK_ASSETS_DIR) / "catalogue.json");
    return common::form::Json::parse(in);
}

std::vector<Card> load_catalogue() {
    std::vector<Card> cards;
    common::form::from_json(load_catalogue_json().at("cards"), cards);
    return cards;
}

std::vector<common::model::CraftItem> load_items() {
    std::vector<common::model::CraftItem> items;
    common::form::from_json(load_catalogue_json().at("items"), items);
    return items;
}

// A deck of 32, a backpack of 60 (type, rarity) groups of one to four cards
// and 20 item stacks, from the listed cards and the items of the catalogue.
common::model::PlayerInventory bench_inventory(const std::vector<Card>& catalogue,
                                               const std::vector<common::model::CraftItem>& items) {
    common::model::PlayerInventory inventory;
    std::vector<const Card*> listed;
    for (const Card& card : catalogue) {
        if (card.listed) listed.push_back(&card);
    }
    for (std::size_t i = 0; i < 16; ++i) inventory.deck.cards[{listed[i]->ty, common::model::Rarity::Normal}] = 2;
    for (std::size_t i = 0; i < 60; ++i) {
        const Card& card = *listed[(i * 7) % listed.size()];
        const auto rarity = common::model::kAllRarities[i % 4];
        inventory.cards.cards[{card.ty, rarity}] = 1 + i % 4;
    }
    for (std::size_t i = 0; i < 20; ++i) inventory.items.add({items[i], 1 + i});
    return inventory;
}

std::vector<common::protocol::MarketLot> bench_lots(const std::vector<Card>& catalogue,
                                                    const std::vector<common::model::CraftItem>& items) {
    std::vector<common::protocol::MarketLot> lots;
    for (std::size_t i = 0; i < client::scene::market::kPageSize; ++i) {
        common::protocol::MarketLot lot;
        lot.id = common::model::Id::random();
        if (i % 3 == 2) {
            lot.entry = common::model::market_entry::Item{items[i % items.size()].ty};
            lot.q = 1 + i % 9;
        } else {
            lot.entry = common::model::market_entry::Card{catalogue[1 + i % (catalogue.size() - 1)].ty,
                                                          common::model::kAllRarities[i % 4]};
            lot.q = 1;
        }
        lot.price = 50 + static_cast<std::int64_t>(i) * 37;
        lot.seller = i % 2 ? "Guild Merchant" : "Ada";
        lot.seller_id = common::model::Id::random();
        lots.push_back(std::move(lot));
    }
    return lots;
}

// The services the scenes look up, with the real catalogue and a client that
// is ready (so the menu builds its wall). Nothing is connected: sends are dropped.
struct Services {
    Services() {
        container->insert(app);
        container->insert(network);
        container->insert(menu);
        container->insert(showroom);
        container->insert(pvp);
        container->insert(inventory);
        container->insert(market);
        const std::vector<Card> catalogue = load_catalogue();
        const std::vector<common::model::CraftItem> items = load_items();
        for (const Card& card : catalogue) app->store_card(card);
        for (const auto& item : items) app->store_item(item);
        app->set_inventory(bench_inventory(catalogue, items));
        market->set_lots(bench_lots(catalogue, items));
        common::model::PlayerProfile profile;
        profile.gold = 12345;
        profile.public_.name = "Bench";
        app->set_profile(profile);
        app->alter_state([](client::app::GlobalState& global) {
            using client::app::LoadStage;
            global.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
            global.state = client::app::AppStateKind::MainMenu;
            global.player_id = "me";
        });
    }

    std::shared_ptr<common::ServiceContainer> container =
        std::make_shared<common::ServiceContainer>(std::vector<std::string>{"scene_bench"});
    std::shared_ptr<client::app::App> app =
        std::make_shared<client::app::App>(container, std::vector<std::shared_ptr<client::app::Scene>>{}, "bench");
    std::shared_ptr<client::network::NetworkManager> network =
        std::make_shared<client::network::NetworkManager>(container);
    std::shared_ptr<client::scene::main_menu::MainMenuScene> menu =
        std::make_shared<client::scene::main_menu::MainMenuScene>(container);
    std::shared_ptr<client::scene::wiki::WikiScene> showroom =
        std::make_shared<client::scene::wiki::WikiScene>(container);
    std::shared_ptr<client::scene::pvp::PvpScene> pvp = std::make_shared<client::scene::pvp::PvpScene>(container);
    std::shared_ptr<client::scene::inventory::InventoryScene> inventory =
        std::make_shared<client::scene::inventory::InventoryScene>(container);
    std::shared_ptr<client::scene::market::MarketScene> market =
        std::make_shared<client::scene::market::MarketScene>(container);
};

Services& services() {
    static Services shared;
    return shared;
}

// One frame of `scene`, adding the scene's own share to the totals.
struct SceneShare {
    double cpu = 0;
    double wall = 0;
    double gl = 0;
    double gl_cpu = 0;
};

void draw_frame(client::app::Scene& scene, SceneShare& share) {
    BeginDrawing();
    ClearBackground(BLACK);
    gl_time_since_last_call();
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_seconds();
    scene.update(GetFrameTime());
    scene.render();
    share.cpu += thread_cpu_seconds() - cpu_start;
    share.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const GlTime gl = gl_time_since_last_call();
    share.gl += gl.wall;
    share.gl_cpu += gl.cpu;
    EndDrawing();
    rl().reset_frame_gui_state();
}

void report(benchmark::State& state, const SceneShare& share) {
    state.counters["cpu_us"] = benchmark::Counter(share.cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["own_cpu_us"] =
        benchmark::Counter((share.cpu - share.gl_cpu) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["gl_cpu_us"] = benchmark::Counter(share.gl_cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["own_us"] = benchmark::Counter((share.wall - share.gl) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["gl_us"] = benchmark::Counter(share.gl * 1e6, benchmark::Counter::kAvgIterations);
}

void BM_MainMenu(benchmark::State& state) {
    client::app::Scene& menu = *services().menu;
    SceneShare warm_up;
    for (int i = 0; i < 5; ++i) draw_frame(menu, warm_up);  // builds the wall and composes its faces
    SceneShare share;
    for (auto _ : state) draw_frame(menu, share);
    report(state, share);
    state.counters["cards"] = static_cast<double>(services().menu->wall().size());
}

void scroll_showroom_to(float y) {
    rl().scroll_panels[std::string(client::scene::wiki::kShowroomPanel)].scroll = {0, -y};
}

void BM_Showroom(benchmark::State& state) {
    client::app::Scene& showroom = *services().showroom;
    SceneShare warm_up;
    draw_frame(showroom, warm_up);  // fills the tiers and sizes the page
    const float end =
        rl().scroll_panels.at(std::string(client::scene::wiki::kShowroomPanel)).content.h - static_cast<float>(kHeight);
    for (float y = 0; y <= end; y += static_cast<float>(kHeight) / 2) {  // every face once
        scroll_showroom_to(y);
        draw_frame(showroom, warm_up);
    }
    SceneShare share;
    float y = 0;
    for (auto _ : state) {
        scroll_showroom_to(y);
        draw_frame(showroom, share);
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
    }
    report(state, share);
    state.counters["page_px"] = end + static_cast<float>(kHeight);
}

// ---- The match table ---------------------------------------------------------------------

namespace packet = common::protocol::packet;
using common::model::Id;
using common::model::Location;

// The listed cards that are not heroes, and one hero.
struct Deal {
    std::vector<Card> cards;
    Card hero;
};

Deal deal() {
    Deal d;
    for (const Card& card : load_catalogue()) {
        if (card.kinds.contains(common::model::CardKind::Hero)) {
            d.hero = card;
        } else if (card.listed) {
            d.cards.push_back(card);
        }
    }
    return d;
}

void start_full_match(client::scene::pvp::PvpScene& pvp) {
    const Deal d = deal();
    const auto card = [&](std::size_t i) { return d.cards[i % d.cards.size()]; };
    packet::GameFound found;
    found.msg.id = Id{"bench"};
    found.msg.profiles = {{Id{"me"}, {Id{"me"}, "Bench", 1000, 0, 0, 0}},
                          {Id{"bot"}, {Id{"bot"}, "Bot", 800, 0, 0, 0}}};
    found.msg.bid_timeout = 20;
    pvp.push_incoming(found);
    packet::GameStarted started;
    started.msg.id = Id{"bench"};
    started.msg.turn = {Id{"me"}, std::numeric_limits<std::int64_t>::max()};
    started.msg.bank = 2000;
    started.msg.player_id = Id{"me"};
    started.msg.enemy_id = Id{"bot"};
    started.msg.round_ability = common::model::ability::BuffAttackKind{common::model::CardKind::Human, 2};
    started.msg.player_hero = std::pair{Id{"hero"}, d.hero};
    pvp.push_incoming(started);
    packet::GameRoundStart round;
    for (std::size_t i = 0; i < 10; ++i) {
        round.msg.player_hand.add(Id{"h" + std::to_string(i)}, card(i));
        round.msg.enemy_hand.push_back(Id{"e" + std::to_string(i)});
    }
    for (std::size_t i = 0; i < 14; ++i) {
        round.msg.player_deck.add(Id{"d" + std::to_string(i)}, card(i + 30));
        round.msg.enemy_deck.push_back(Id{"f" + std::to_string(i)});
    }
    round.msg.round_ability = started.msg.round_ability;
    pvp.push_incoming(round);
    packet::GameStateMutation rows;
    for (std::size_t i = 0; i < 8; ++i) {
        rows.mutations.push_back(common::protocol::mutation::SpawnCard{Id{"r" + std::to_string(i)}, card(i + 10),
                                                                       Location{common::model::location::Row{Id{"me"}}},
                                                                       Location{common::model::location::Void{}}});
        rows.mutations.push_back(common::protocol::mutation::SpawnCard{
            Id{"o" + std::to_string(i)}, card(i + 20), Location{common::model::location::Row{Id{"bot"}}},
            Location{common::model::location::Void{}}});
    }
    pvp.push_incoming(rows);
    for (int i = 0; i < 40; ++i) {
        pvp.push_incoming(packet::Chat{Id{"bench"}, {Id{i % 3 == 0 ? "sys" : "bot"}, 0, "line " + std::to_string(i)}});
    }
}

void BM_Pvp(benchmark::State& state) {
    client::scene::pvp::PvpScene& pvp = *services().pvp;
    start_full_match(pvp);
    SceneShare warm_up;
    draw_frame(pvp, warm_up);  // takes the packets in and opens the chat
    auto& chat = rl().windows.at("pvp_chat");
    chat.minimised = false;
    chat.rect.x = static_cast<float>(kWidth) - chat.rect.w - 20;
    // Three seconds of 60 Hz updates: every card lands in its place.
    client::scene::pvp::TurnInput away;
    away.mouse = {-500, -500};
    away.screen = rl().screen;
    for (int i = 0; i < 180; ++i) pvp.update_turn(1.0f / 60, away);
    for (int i = 0; i < 5; ++i) draw_frame(pvp, warm_up);  // composes the faces

    SceneShare share;
    std::size_t coins = 0;
    for (auto _ : state) {
        if (pvp.coins().size() < client::scene::pvp::PvpScene::kCoins) pvp.launch_coins();
        coins += pvp.coins().size();
        draw_frame(pvp, share);
    }
    report(state, share);
    const auto s = pvp.state();
    state.counters["hand"] = static_cast<double>(s.table.local().hand.size());
    state.counters["rows"] = static_cast<double>(s.table.local().row.size() + s.table.opponent().row.size());
    state.counters["coins"] = benchmark::Counter(static_cast<double>(coins), benchmark::Counter::kAvgIterations);
}

void scroll_panel_to(std::string_view name, float y) { rl().scroll_panels[std::string(name)].scroll = {0, -y}; }

void BM_Inventory(benchmark::State& state) {
    using namespace client::scene::inventory;
    client::app::Scene& inventory = *services().inventory;
    SceneShare warm_up;
    draw_frame(inventory, warm_up);  // builds the craft list
    // Down to where the deck's last row ends.
    const std::size_t listed = craft_list(services().app->cards()).size();
    const float craft_end =
        craft_layout(listed, {kPageMargin + kCraftListLeft, kPageMargin + 2 * kSectionStep}, static_cast<float>(kWidth))
            .last_row_y;
    const float cards_top = craft_end + kDeckTitleBelowCraft + kDeckCardsBelowTitle;
    const float deck_end = deck_slots(32, cards_top, static_cast<float>(kWidth)).back().y + 160;
    const float end = std::min(kPageHeight, deck_end) - static_cast<float>(kHeight);
    for (float y = 0; y <= end; y += static_cast<float>(kHeight) / 2) {  // every face once
        scroll_panel_to(kMainPanel, y);
        draw_frame(inventory, warm_up);
    }
    SceneShare share;
    float y = 0;
    for (auto _ : state) {
        scroll_panel_to(kMainPanel, y);
        draw_frame(inventory, share);
        y = y + kScrollStep > end ? 0 : y + kScrollStep;
    }
    report(state, share);
}

void BM_Market(benchmark::State& state) {
    client::app::Scene& market = *services().market;
    SceneShare warm_up;
    for (int i = 0; i < 3; ++i) draw_frame(market, warm_up);
    const float end = 100 * client::scene::market::kRowHeight - 0.7f * static_cast<float>(kHeight);
    SceneShare share;
    float y = 0;
    for (auto _ : state) {
        scroll_panel_to(client::scene::market::kGoodsPanel, y);
        draw_frame(market, share);
        y = y + 8 > end ? 0 : y + 8;
    }
    report(state, share);
    state.counters["lots"] = static_cast<double>(services().market->lots().size());
}

BENCHMARK(BM_MainMenu)->Name("Scene/main_menu")->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Showroom)->Name("Scene/showroom")->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_Pvp)->Name("Scene/pvp")->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();
BENCHMARK(BM_Inventory)->Name("Scene/inventory")->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_Market)->Name("Scene/market")->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Errors (a texture the scenes name and the bundle lacks) on the terminal.
    common::log::init(std::cerr, common::log::Level::Warn);
    SetTraceLogLevel(LOG_WARNING);
    client::renderer::bind_rl_thread();
    InitWindow(kWidth, kHeight, "Brasswick scene benchmarks");
    if (!IsWindowReady()) {
        std::fputs("scene_bench needs a display: run it under xvfb-run\n", stderr);
        return 1;
    }
    SetTargetFPS(0);
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);  // as start-up does
    client::renderer::create_rl(kWidth, kHeight);
    rl().target_fps = 0;
    rl().load_fonts();
    rl().load_shaders();
    rl().load_minimum_tex();
    load_bundle_textures();
    services();
    return run_benchmarks(argc, argv);
}
