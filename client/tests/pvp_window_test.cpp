// The match screen in a real window with the bundle's art, English texts and
// the server's catalogue. The match arrives as the server's packets; the
// player's input comes from the X server (xdotool), each press held across
// frames while this process runs them, and what the screen sends is read
// from the other end of the network manager's stream.
//
// WindowPvp checks each phase's picture and leaves it in the build tree
// (pvp_bid.png, pvp_table.png, pvp_round_results.png, pvp_final.png) for a
// person to look at; WindowClientPvp drives the screen with real input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/frame_input.h"
#include "card_window.h"
#include "network/network_manager.h"
#include "process.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_layout.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/pvp/pvp_windows.h"
#include "scene_window_env.h"
#include "table/table_layout.h"
#include "util/clock.h"
#include "whole_run_container.h"
#include "x_input.h"

namespace pvp_window_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using client::app::AppStateKind;
using client::renderer::Point;
using client::renderer::Rect;
using client::renderer::rl;
using client::scene::pvp::GamePhase;
using client::scene::pvp::MatchState;
using client::scene::pvp::PvpScene;
using common::model::Card;
using common::model::Id;
using common::model::Location;
using common::protocol::Packet;
namespace packet = common::protocol::packet;
namespace mutation = common::protocol::mutation;
namespace location = common::model::location;

// The client's default window size.
constexpr int kWidth = 1336;
constexpr int kHeight = 900;

// The window with every font and shader, the bundle's textures and English texts, once per process.
void ensure_window() {
    if (!IsWindowReady()) {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_MSAA_4X_HINT);
        for (int attempt = 0; attempt < 5 && !IsWindowReady(); ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(200ms);
            InitWindow(kWidth, kHeight, fmt::format("brasswick-pvp-{}", getpid()).c_str());
        }
        if (!IsWindowReady()) return;
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()));
        rl().load_minimum_tex();
        rl().load_fonts();
        rl().load_shaders();
    }
    scene_test::load_bundle();
}

// The App, the network manager and the match screen, the client signed in as
// "me" (Ada, 150 gold) with the catalogue loaded, and the stream's far end
// read back as packets.
class PvpRig {
  public:
    PvpRig() {
        container_ = whole_run_container(std::vector<std::string>{"client_tests"});
        network_ = std::make_shared<client::network::NetworkManager>(container_);
        container_->insert(network_);
        pvp = std::make_shared<PvpScene>(container_);
        container_->insert(pvp);
        app = std::make_shared<client::app::App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{pvp},
                                                 "test");
        container_->insert(app);
        peer_.emplace(network_);
        catalogue = scene_test::load_catalogue();
        for (const Card& card : catalogue) app->store_card(card);
        common::model::PlayerProfile profile;
        profile.id = Id{"me"};
        profile.gold = 150;
        profile.public_ = {Id{"me"}, "Ada", 1012, 14, 9, 5};
        app->set_profile(profile);
        app->alter_state([](client::app::GlobalState& global) {
            using client::app::LoadStage;
            global.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
            global.state = AppStateKind::Pvp;
            global.player_id = "me";
        });
        for (const char* name : {"pvp_bid", "pvp_chat", "pvp_round_ability", "pvp_round", "pvp_done"}) {
            rl().gui_remove_window(name);
        }
        rl().text_inputs.erase("pvp_chat");
        rl().scroll_panels.erase("pvp_chat_panel");
    }

    // A listed catalogue card by index, so every picture shows the same cards.
    Card listed(std::size_t i) const {
        std::vector<const Card*> listed;
        for (const Card& card : catalogue) {
            if (card.listed && !card.kinds.contains(common::model::CardKind::Hero)) listed.push_back(&card);
        }
        return *listed[i % listed.size()];
    }
    Card hero() const {
        for (const Card& card : catalogue) {
            if (card.kinds.contains(common::model::CardKind::Hero)) return card;
        }
        return listed(0);
    }

    void receive(const Packet& p) { pvp->push_incoming(p); }

    // Found, both bid, started with `mover` to move, round 1 dealt: `hand`
    // cards each, 20 in each deck.
    void start_match(std::size_t hand, const std::string& mover = "me") {
        found();
        packet::GameStarted started;
        started.msg.id = Id{"m1"};
        started.msg.turn = {Id{mover}, common::now_ms() + 30'000};
        started.msg.bank = 100;
        started.msg.enemy_id = Id{"bot"};
        started.msg.player_id = Id{"me"};
        started.msg.round_ability = common::model::ability::BuffAttackKind{common::model::CardKind::Human, 2};
        started.msg.player_hero = std::pair{Id{"hero"}, hero()};
        receive(started);
        packet::GameRoundStart round;
        for (std::size_t i = 0; i < hand; ++i) round.msg.player_hand.add(Id{fmt::format("c{:02}", i)}, listed(i));
        for (std::size_t i = 0; i < 20; ++i) {
            round.msg.player_deck.add(Id{fmt::format("d{:02}", i)}, listed(i + 30));
            round.msg.enemy_deck.push_back(Id{fmt::format("f{:02}", i)});
        }
        for (std::size_t i = 0; i < hand; ++i) round.msg.enemy_hand.push_back(Id{fmt::format("e{:02}", i)});
        round.msg.round_ability = started.msg.round_ability;
        receive(round);
        receive(packet::GameNextTurn{{Id{mover}, common::now_ms() + 30'000}});
    }

    void found() {
        packet::GameFound found;
        found.msg.id = Id{"m1"};
        found.msg.profiles = {{Id{"me"}, {Id{"me"}, "Ada", 1012, 14, 9, 5}},
                              {Id{"bot"}, {Id{"bot"}, "Novice Duellist", 800, 120, 61, 59}}};
        found.msg.bid_timeout = 20;
        receive(found);
    }

    // One frame as the frame loop runs it.
    void frame() {
        auto& r = rl();
        client::app::track_frame_input(
            r, {IsMouseButtonPressed(MOUSE_BUTTON_LEFT), IsKeyPressed(KEY_BACKSPACE), IsKeyReleased(KEY_BACKSPACE)},
            client::renderer::Clock::now());
        if (const auto scene = app->get_active_scene()) scene->update(GetFrameTime());
        r.reset_frame_gui_state();
        BeginDrawing();
        ClearBackground(BLACK);
        if (!light) app->render();
        if (before_swap) before_swap();
        EndDrawing();
        read_packets();
    }

    bool frames_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            longest_frame = std::max(longest_frame, std::chrono::steady_clock::now() - start);
            if (done()) return true;
        }
        return done();
    }
    void frames_for(std::chrono::milliseconds span) {
        frames_until([] { return false; }, span);
    }

    // The match moves on by `seconds` of 60 Hz frames without drawing them: on
    // a display without a GPU a drawn frame takes far longer than a sixtieth,
    // and flights advance at most a sixtieth of a second per frame.
    void advance(float seconds) {
        client::scene::pvp::TurnInput away;
        away.mouse = {-500, -500};
        away.screen = rl().screen;
        for (float t = 0; t < seconds; t += 1.0f / 60) pvp->update_turn(1.0f / 60, away);
    }

    // Frames until the named window has finished opening.
    bool window_settled(const char* name) {
        return frames_until([&] {
            const auto window = rl().windows.find(name);
            return window != rl().windows.end() && window->second.animation.is<client::anim::motion::Idle>();
        });
    }

    // xdotool on this process's window, run while the frames go on.
    void xdotool(const std::string& commands) {
        scene_test::xdotool_during_frames(commands,
                                          [&](const auto& done, auto timeout) { return frames_until(done, timeout); });
    }
    // A press at (x, y), held across a few slow frames, with a settled pointer before and after.
    void click(Point at) { xdotool(test_support::click_at(at.x, at.y, {.before = 0.2, .held = 0.4, .after = 0.2})); }
    // Pressed at `from`, carried through the middle of the way to `to`, let go there.
    void drag(Point from, Point to) {
        const Point mid = (from + to) * 0.5f;
        xdotool(fmt::format("mousemove --window {{w}} {} {} sleep 0.2 mousedown 1 sleep 0.4 "
                            "mousemove --window {{w}} {} {} sleep 0.3 "
                            "mousemove --window {{w}} {} {} sleep 0.4 mouseup 1 sleep 0.2",
                            from.x, from.y, mid.x, mid.y, to.x, to.y));
    }
    void key(const char* name) { xdotool(test_support::key_press(name, {.held = 0.4, .after = 0.2})); }
    // The pointer parked where no card or button is.
    void park_pointer() { xdotool("mousemove --window {w} 700 20 sleep 0.1"); }

    template <typename P> std::vector<P> sent() const {
        std::vector<P> out;
        for (const Packet& p : packets) {
            if (const auto* hit = std::get_if<P>(&p.base())) out.push_back(*hit);
        }
        return out;
    }

    std::shared_ptr<client::app::App> app;
    std::shared_ptr<PvpScene> pvp;
    std::vector<Card> catalogue;
    std::vector<Packet> packets;
    std::function<void()> before_swap;  // runs after the scene has drawn, before the frame is shown
    // Frames that update the screen without drawing it. Without a GPU a drawn
    // frame takes a sixth of a second here, too slow for two presses within
    // the 300 ms of a double click; the table's input needs no drawing.
    bool light = false;
    std::chrono::steady_clock::duration longest_frame{};  // of frames_until, for a failure's message

  private:
    void read_packets() {
        for (auto& p : peer_->read_packets()) packets.push_back(std::move(p));
    }

    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::network::NetworkManager> network_;
    std::optional<scene_test::PeerStream> peer_;  // after the network manager, which it detaches from
};

class WindowPvp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run under xvfb-run";
        ensure_window();
        ASSERT_TRUE(IsWindowReady()) << "no window";
        SetExitKey(KEY_NULL);  // Escape closes match windows here, as in the program
        SetTargetFPS(60);
        rl().screen = {static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    }
};

// Real input from the X server: the suite takes the display's input lock in ctest.
class WindowClientPvp : public WindowPvp {
  protected:
    void SetUp() override {
        WindowPvp::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool not installed";
    }
};

// ---- Pictures ---------------------------------------------------------------------------------

// Each phase as a player sees it, checked where it matters and left as
// pvp_bid.png, pvp_table.png, pvp_round_results.png and pvp_final.png: the
// bid window alone on the wood, the full table with the turn marker on the
// player's half and the opponent's hand as backs where its fan lies, the
// round results over a darkened table, the final window with its title.
TEST_F(WindowPvp, EachPhaseShowsWhatBelongsToIt) {
    PvpRig rig;
    const auto picture = [&](const char* file) {
        Image image{};
        rig.before_swap = [&] { image = LoadImageFromScreen(); };
        rig.frame();
        rig.before_swap = nullptr;
        const fs::path out = fs::path(BRASSWICK_TEST_OUTPUT_DIR) / file;
        fs::create_directories(out.parent_path());
        EXPECT_TRUE(test_support::write_png(out, image.width, image.height, image.data)) << out;
        return image;
    };
    const auto pixel = [](const Image& image, Point at) {
        return GetImageColor(image, static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const auto light = [&](const Image& image, Point at) {
        const Color c = pixel(image, at);
        return c.r + c.g + c.b;
    };
    // Mean brightness over an area, so that the wood's grain does not decide.
    const auto mean_light = [&](const Image& image, Rect area) {
        long sum = 0;
        int n = 0;
        for (float y = area.y; y < area.y + area.h; y += 2) {
            for (float x = area.x; x < area.x + area.w; x += 2, ++n) sum += light(image, {x, y});
        }
        return static_cast<int>(sum / std::max(n, 1));
    };
    // Mean per-pixel difference over an area between two pictures.
    const auto difference = [&](const Image& a, const Image& b, Rect area) {
        long sum = 0;
        int n = 0;
        for (float y = area.y; y < area.y + area.h; y += 2) {
            for (float x = area.x; x < area.x + area.w; x += 2, ++n)
                sum += std::abs(light(a, {x, y}) - light(b, {x, y}));
        }
        return static_cast<int>(sum / std::max(n, 1));
    };
    const float w = rl().screen.x;
    const float h = rl().screen.y;
    const Point column_top{10, h / 4};  // left of the labels, in each half of the column
    const Point column_bottom{10, 3 * h / 4};
    const Rect fan_middle{w / 2 - 30, 170, 60, 60};  // the middle of the opponent's fan
    const Rect open_table{w - 340, 170, 60, 60};     // wood that no card or window covers

    rig.found();
    ASSERT_TRUE(rig.window_settled("pvp_bid"));
    const Image bid = picture("pvp_bid.png");

    // A full table in the middle of a round: ten cards in hand, eight in each row.
    rig.start_match(10);
    packet::GameStateMutation rows;
    for (std::size_t i = 0; i < 8; ++i) {
        rows.mutations.push_back(mutation::SpawnCard{Id{fmt::format("r{}", i)}, rig.listed(i + 10),
                                                     Location{location::Row{Id{"me"}}}, Location{location::Void{}}});
        rows.mutations.push_back(mutation::SpawnCard{Id{fmt::format("o{}", i)}, rig.listed(i + 20),
                                                     Location{location::Row{Id{"bot"}}}, Location{location::Void{}}});
    }
    rig.receive(rows);
    for (int i = 0; i < 3; ++i) rig.receive(packet::Chat{Id{"m1"}, {Id{i == 1 ? "bot" : "me"}, 0, "good luck"}});
    rig.receive(packet::Chat{Id{"m1"}, {Id{"sys"}, 0, "Round 1 begins"}});
    rig.advance(3.0f);
    // The round's ability has dropped in and sinks slowly while the round begins.
    ASSERT_TRUE(rig.frames_until([] {
        const auto window = rl().windows.find("pvp_round_ability");
        return window != rl().windows.end() && window->second.rect.y >= 200;
    }));
    const Image table = picture("pvp_table.png");
    EXPECT_GT(light(bid, column_bottom), light(table, column_bottom) + 60) << "no column before the match starts";
    EXPECT_GT(pixel(table, column_bottom).r, pixel(table, column_top).r + 20)
        << "the turn marker tints the half of the player to move";
    EXPECT_GT(difference(table, bid, fan_middle), 60)
        << "the opponent's backs lie where their fan is, turned about their centres";

    rig.receive(packet::GameRoundEnd{common::model::result::Winner{Id{"me"}, 41, 27}});
    rig.frame();
    ASSERT_TRUE(rig.window_settled("pvp_round"));
    const Image round = picture("pvp_round_results.png");
    EXPECT_LT(mean_light(round, open_table) * 2, mean_light(table, open_table)) << "the table lies under a dark veil";

    packet::GameFinished finished;
    finished.msg.winner = common::model::PlayerPublicProfile{Id{"me"}, "Ada", 1027, 15, 10, 5};
    finished.msg.result = common::model::result::Winner{Id{"me"}, 2, 0};
    finished.msg.items = {{common::model::CraftItem{"IronOre", {1}, std::nullopt}, 2},
                          {common::model::CraftItem{"Crystal", {3}, std::nullopt}, 1}};
    finished.msg.rating_change = 15;
    finished.msg.gold = 100;
    rig.receive(finished);
    // The round's ability has had its ten seconds by the time a match ends.
    rig.pvp->with_state([](MatchState& s) { s.round_started_at = common::now_ms() - 10'001; });
    rig.frame();
    ASSERT_TRUE(rig.window_settled("pvp_done"));
    const Image final_window = picture("pvp_final.png");
    const Rect done = client::scene::pvp::final_window_rect(rl().screen);
    EXPECT_GT(card_test::count_near(final_window, static_cast<int>(done.x), static_cast<int>(done.y),
                                    static_cast<int>(done.w), 140, client::scene::pvp::kGreen, 10),
              500)
        << "\"You won!\" in green";
    for (const Image& image : {bid, table, round, final_window}) UnloadImage(image);
}

// ---- Real input -----------------------------------------------------------------------------------

// Centres of the buttons of a row laid out from `x`, every other entity being a space.
std::vector<float> button_centres(const std::vector<client::renderer::GuiEntity>& row, float x, float line_height) {
    const auto measured = client::renderer::gui_render_entities(row, false, true, x, 0, line_height);
    std::vector<float> centres;
    for (std::size_t i = 0; i < measured.results.size(); ++i) {
        if (i % 2 == 0) centres.push_back(x + measured.results[i].advance / 2);
        x += measured.results[i].advance;
    }
    return centres;
}

TEST_F(WindowClientPvp, BidButtonsFollowTheGold) {
    PvpRig rig;  // 150 gold: 10, 20, 50 and 100
    rig.found();
    ASSERT_TRUE(rig.window_settled("pvp_bid"));
    const Rect window = client::scene::pvp::bid_window_rect(rl().screen);
    const Point origin = client::scene::pvp::bid_buttons_origin(window);
    const auto buttons = client::scene::pvp::bid_buttons(rl().gui_layer, 150);
    const std::vector<float> centres = button_centres(buttons, origin.x, client::scene::pvp::kBidButtonLine);
    ASSERT_EQ(centres.size(), 4u);
    const float y = origin.y + client::scene::pvp::kBidButtonLine / 2;

    // Where a button of 200 would stand there is none.
    rig.click({centres[3] + (centres[3] - centres[2]), y});
    rig.frames_for(300ms);
    EXPECT_TRUE(rig.sent<packet::GamePlayerPlaceBid>().empty());

    rig.click({centres[3], y});
    ASSERT_TRUE(rig.frames_until([&] { return !rig.sent<packet::GamePlayerPlaceBid>().empty(); }));
    rig.frames_for(300ms);
    const auto bids = rig.sent<packet::GamePlayerPlaceBid>();
    ASSERT_EQ(bids.size(), 1u) << "one bid per match";
    EXPECT_EQ(bids[0].msg.id, Id{"m1"});
    EXPECT_EQ(bids[0].msg.bid, 100);
    EXPECT_EQ(rig.pvp->state().bid, 100);
}

TEST_F(WindowClientPvp, HandCardsArePlayedByDragAndDoubleClick) {
    PvpRig rig;
    rig.light = true;
    rig.start_match(5);
    rig.frame();
    rig.advance(1.5f);
    rig.park_pointer();
    const Point screen = rl().screen;
    const auto hand = [&] { return rig.pvp->state().table.local().hand; };
    const auto played = [&] { return rig.sent<packet::GamePlayCard>(); };

    // Dragged onto the row: played, and it stays under the cursor until the server moves it.
    const auto first = hand().back();
    rig.drag(first.position, {screen.x / 2 + 100, screen.y / 2});
    ASSERT_TRUE(rig.frames_until([&] { return !played().empty(); }));
    EXPECT_EQ(played()[0], (packet::GamePlayCard{Id{"m1"}, common::protocol::incoming::Card{Id{first.id}}}));
    packet::GameStateMutation placed;
    placed.mutations = {mutation::MoveCardReveal{Id{first.id}, first.card, Location{location::Row{Id{"me"}}}}};
    rig.receive(placed);
    rig.frame();
    rig.advance(1.0f);
    ASSERT_EQ(hand().size(), 4u);

    // Let go below the window: nothing is played and the card goes back into the fan.
    const auto second = hand().back();
    const auto slot = client::table::hand_slots(screen, 4, false).back();
    rig.drag(second.position, {screen.x / 2, screen.y + 60});
    rig.frames_for(300ms);
    EXPECT_EQ(played().size(), 1u);
    rig.advance(0.5f);
    EXPECT_EQ(hand().back().id, second.id);
    EXPECT_EQ(hand().back().position, slot.position()) << "back in its slot";

    // Two quick presses on a card play it without a drag. Each press is held
    // across a few of these light frames and the second comes well within the
    // 300 ms of the first; a machine too busy to show a frame in between sees
    // two single clicks, and the player tries again.
    const auto third = hand().front();
    for (int attempt = 0; attempt < 3 && played().size() < 2; ++attempt) {
        rig.longest_frame = {};
        rig.xdotool(fmt::format("mousemove --window {{w}} {} {} sleep 0.2 mousedown 1 sleep 0.09 mouseup 1 "
                                "sleep 0.09 mousedown 1 sleep 0.09 mouseup 1 sleep 0.2",
                                third.position.x, third.position.y));
        rig.frames_for(200ms);
    }
    ASSERT_EQ(played().size(), 2u) << "longest frame of the last try "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(rig.longest_frame).count()
                                   << " ms";
    EXPECT_EQ(played()[1].card, (common::protocol::IncomingCard{common::protocol::incoming::Card{Id{third.id}}}));
}

TEST_F(WindowClientPvp, SpacePassesOnTheTurnOnlyWhileTheChatIsFolded) {
    PvpRig rig;
    rig.start_match(3);
    ASSERT_TRUE(rig.frames_until([] { return rl().windows.contains("pvp_chat"); }));
    const auto passes = [&] { return rig.sent<packet::GamePlayPass>().size(); };

    rig.light = true;  // space is read by the table's update
    rig.key("space");
    ASSERT_TRUE(rig.frames_until([&] { return passes() == 1; }));
    EXPECT_EQ(rig.sent<packet::GamePlayPass>()[0].game, Id{"m1"});

    rig.receive(packet::GameNextTurn{{Id{"bot"}, common::now_ms() + 30'000}});
    rig.key("space");
    rig.frames_for(300ms);
    EXPECT_EQ(passes(), 1u) << "not the player's turn";
    rig.receive(packet::GameNextTurn{{Id{"me"}, common::now_ms() + 30'000}});
    rig.light = false;

    // The folded chat is a tab at the right edge: dragged left, its unfold button shows.
    const float title_w = rl().get_text_size("Chat", "play-bold-34").x;
    Rect tab = client::renderer::title_tab_rect(rl().windows.at("pvp_chat").rect, title_w);
    rig.drag({tab.x + 20, tab.y + 20}, {tab.x - 580, tab.y + 20});
    tab = client::renderer::title_tab_rect(rl().windows.at("pvp_chat").rect, title_w);
    ASSERT_LT(tab.x + tab.w + 40, rl().screen.x) << "the tab did not move";
    const Rect unfold = client::renderer::minimise_button_rect(tab);
    rig.click({unfold.x + unfold.w / 2, unfold.y + unfold.h / 2});
    ASSERT_TRUE(rig.frames_until([] { return !rl().windows.at("pvp_chat").minimised; }));

    const Rect chat = rl().windows.at("pvp_chat").rect;
    rig.click({chat.x + 40, chat.y + chat.h - 32});
    ASSERT_TRUE(rig.frames_until([] { return rl().text_inputs["pvp_chat"].focused; }));
    rig.xdotool("type --delay 60 'well played'");
    ASSERT_TRUE(rig.frames_until([] { return rl().text_inputs["pvp_chat"].text == "well played"; }));
    rig.key("Return");
    ASSERT_TRUE(rig.frames_until([&] { return !rig.sent<packet::Chat>().empty(); }));
    const auto said = rig.sent<packet::Chat>()[0];
    EXPECT_EQ(said.game, Id{"m1"});
    EXPECT_EQ(said.message.pid, Id{"me"});
    EXPECT_EQ(said.message.text, "well played");
    EXPECT_TRUE(rig.pvp->state().chat.empty()) << "shown only when the server sends it back";

    rig.key("space");
    rig.frames_for(300ms);
    EXPECT_EQ(passes(), 1u) << "space goes into the open chat";
}

TEST_F(WindowClientPvp, HeroIsDraggedOntoTheRow) {
    PvpRig rig;
    rig.light = true;
    rig.start_match(2);
    rig.frame();
    rig.advance(1.5f);
    rig.park_pointer();
    const Point rest = rig.pvp->state().table.local().hero->position;
    rig.drag(rest, {rl().screen.x / 2 + 100, rl().screen.y / 2});
    ASSERT_TRUE(rig.frames_until([&] { return !rig.sent<packet::GamePlayCard>().empty(); }));
    EXPECT_EQ(rig.sent<packet::GamePlayCard>()[0],
              (packet::GamePlayCard{Id{"m1"}, common::protocol::incoming::HeroCard{Id{"hero"}}}));
    EXPECT_FALSE(rig.pvp->state().table.local().hero);
}

TEST_F(WindowClientPvp, FinalWindowButtonsAndEscapeLeaveTheMatch) {
    const struct {
        const char* name;
        int button;  // -1: Escape
        AppStateKind state;
    } cases[] = {
        {"retry", 0, AppStateKind::PvpSelect},
        {"inventory", 1, AppStateKind::Inventory},
        {"main menu", 2, AppStateKind::MainMenu},
        {"Escape", -1, AppStateKind::MainMenu},
    };
    PvpRig rig;
    rig.start_match(1);
    packet::GameFinished finished;
    finished.msg.result = common::model::result::Draw{};
    rig.receive(finished);
    for (const auto& c : cases) {
        rig.app->set_state(AppStateKind::Pvp);
        ASSERT_TRUE(rig.window_settled("pvp_done")) << c.name;
        EXPECT_EQ(rl().gui_layer, 1) << c.name;
        if (c.button < 0) {
            rig.key("Escape");
        } else {
            const Rect window = client::scene::pvp::final_window_rect(rl().screen);
            const auto row = client::scene::pvp::final_buttons(rl().gui_layer, rl().trans("retry"),
                                                               rl().trans("main_menu.inventory.title"),
                                                               rl().trans("main_menu.title"));
            const float width = client::renderer::gui_render_entities(row, false, true, 0, 0, 50).cursor.x;
            const auto centres = button_centres(row, window.x + window.w / 2 - width / 2, 50);
            rig.click(
                {centres[static_cast<std::size_t>(c.button)], window.y + client::scene::pvp::kFinalButtonsTop + 25});
        }
        ASSERT_TRUE(rig.frames_until([&] { return rig.app->get_state().state.kind != AppStateKind::Pvp; })) << c.name;
        EXPECT_EQ(rig.app->get_state().state.kind, c.state) << c.name;
        for (const char* name : {"pvp_done", "pvp_chat", "pvp_round"}) {
            EXPECT_FALSE(rl().windows.contains(name)) << c.name << ": " << name;
        }
        EXPECT_EQ(rl().gui_layer, 0) << c.name;
    }
}

}  // namespace
}  // namespace pvp_window_test
