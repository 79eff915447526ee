// The overlays' arithmetic without a window: notices flying to their corner,
// effects dropped when done, the status and debug texts, where the tooltip
// goes, and the App's answer to a click on the loader's cancel button.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/overlays.h"
#include "network/network_manager.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "raylib.h"
#include "render/renderer.h"
#include "whole_run_container.h"

namespace overlays_test {
namespace {

using namespace client::app;
using namespace client::app::overlay;
using client::anim::Animation;
using client::anim::Way;
using client::anim::Waypoint;
using client::anim::motion::Path;
using common::model::ServerMessageType;
using std::chrono::milliseconds;

// Window size used by every notice, debug and loader test.
constexpr Point kScreen{1336, 900};
// A fixed point far from the clock's epoch, so expiry sums give the same result on every run.
const Clock::time_point kNow = Clock::time_point{} + std::chrono::hours(24 * 365 * 50);

// Compares all four channels.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// ---- Notices ------------------------------------------------------------------------------

TEST(Notices, StartCentredAndAimAtTheChosenCorner) {
    struct Case {
        const char* name;
        ServerMessageType kind;
        bool right;
        Color color;
        Point target;
    };
    const Case cases[] = {
        {"info to the left", ServerMessageType::Info, false, {14, 150, 34, 255}, {20, 20}},
        {"info to the right", ServerMessageType::Info, true, {14, 150, 34, 255}, {1316, 20}},
        {"danger to the left", ServerMessageType::Danger, false, {212, 21, 59, 255}, {20, 20}},
    };
    for (const Case& c : cases) {
        // A 300 × 80 text on a 1336 × 900 screen starts at ((1336 − 300) / 2, (900 − 80) / 2) =
        // (518, 410). It aims 20 px in from the top-left or top-right corner; the right target is
        // 1336 − 20 = 1316.
        const Notice notice = make_notice({c.kind, "Your turn"}, {300, 80}, kScreen, c.right, kNow);
        EXPECT_EQ(notice.text, "Your turn") << c.name;
        EXPECT_EQ(notice.position, (Point{518, 410})) << c.name << ": the text's centre on the screen's";
        EXPECT_EQ(notice.target, c.target) << c.name;
        EXPECT_TRUE(same(notice.color, c.color)) << c.name;
        EXPECT_EQ(notice.expiry, kNow + std::chrono::seconds(3)) << c.name;
        EXPECT_EQ(notice.font_size, 74) << c.name;
        EXPECT_EQ(notice.speed, 200.0f) << c.name;
    }
}

// Any notice with its position and target overwritten, so step tests can start anywhere.
Notice notice_at(Point position, Point target) {
    Notice notice = make_notice({ServerMessageType::Info, "x"}, {0, 0}, kScreen, false, kNow);
    notice.position = position;
    notice.target = target;
    return notice;
}

TEST(Notices, FlyTowardsTheTargetAt200PixelsASecond) {
    // One 0.1 s step at 200 px/s covers 20 px along the unit vector (−0.6, −0.8), i.e. −12 in x
    // and −16 in y.
    Notice notice = notice_at({300, 420}, {0, 20});  // 500 px away along (-3, -4)
    // True means the notice is still flying after the step.
    ASSERT_TRUE(step_notice(notice, kNow, 0.1f));
    EXPECT_NEAR(notice.position.x, 300 - 12, 1e-3);
    EXPECT_NEAR(notice.position.y, 420 - 16, 1e-3);
}

TEST(Notices, GoOnArrivalOrExpiry) {
    struct Case {
        const char* name;
        Point position;
        Clock::time_point now;
        bool stays;
    };
    // Arrival means within 2 px. The 2.5 px case staying shows this is judged on the distance
    // before the step moves the notice, since a 1/120 s step covers about 1.67 px. Expiry is
    // reached at exactly 3 s, not 1 ms before.
    const Case cases[] = {
        {"2 px away has arrived", {22, 20}, kNow, false},
        {"2.5 px away flies on", {22.5f, 20}, kNow, true},
        {"far away at the expiry goes", {600, 400}, kNow + std::chrono::seconds(3), false},
        {"far away just before the expiry flies on",
         {600, 400},
         kNow + std::chrono::seconds(3) - milliseconds(1),
         true},
    };
    for (const Case& c : cases) {
        Notice notice = notice_at(c.position, {20, 20});
        EXPECT_EQ(step_notice(notice, c.now, 1.0f / 120), c.stays) << c.name;
    }
}

// A notice of a 1336 x 900 window vanishes within 3 seconds whichever corner
// it heads for: a wide text starts near enough to the left corner to arrive,
// on the long way to the right corner its time runs out first.
TEST(Notices, VanishWithinThreeSeconds) {
    for (const bool right : {false, true}) {
        // A 1000-wide text starts at (168, 410). That is about 417 px from (20, 20), roughly 2.1 s
        // at 200 px/s, but about 1212 px from (1316, 20), roughly 6 s.
        Notice notice = make_notice({ServerMessageType::Info, "x"}, {1000, 80}, kScreen, right, kNow);
        const float dt = 1.0f / 120;
        int frames = 0;
        Clock::time_point now = kNow;
        while (step_notice(notice, now, dt)) {
            ++frames;
            // 8333 µs is about 1/120 s, so the clock advances with the same step as the motion.
            now += std::chrono::microseconds(8333);
            // Guards against a notice that never leaves, which would otherwise loop forever.
            ASSERT_LT(frames, 1000) << "a notice never left";
        }
        EXPECT_LE(now - kNow, std::chrono::seconds(3) + std::chrono::microseconds(8333))
            << (right ? "right" : "left") << ": gone in the first frame at or after 3 s";
        // The distance left shows whether the notice arrived or ran out of time.
        const float left = std::hypot(notice.target.x - notice.position.x, notice.target.y - notice.position.y);
        if (right)
            EXPECT_GT(left, 2.0f) << "the right corner is too far for 3 s at 200 px/s";
        else
            EXPECT_LE(left, 2.0f) << "the left corner is reached in time";
    }
}

// ---- Effects -----------------------------------------------------------------------------

Effect effect(std::string texture, Animation animation, bool remove_when_finished, bool finished = false) {
    Effect e;
    e.texture = std::move(texture);
    e.animation = std::move(animation);
    // Every effect starts from the same 32 × 32 rectangle at (100, 100) with rotation 15, so the
    // later checks can spot what changed.
    e.rect = {100, 100, 32, 32};
    e.rotation = 15;
    e.remove_when_finished = remove_when_finished;
    e.finished = finished;
    return e;
}

// A path of one waypoint to `p`, taking `seconds`; with 0 seconds the first advance reaches it.
Animation path_to(Point p, float seconds) { return Path{{Waypoint{Way{p.x, p.y, 90, 3}, seconds}}}; }

TEST(Effects, FinishedOnesAreDroppedInOrder) {
    std::vector<Effect> effects;
    effects.push_back(effect("arrives, goes", path_to({100, 101}, 0), true));
    effects.push_back(effect("arrives, stays", path_to({200, 200}, 0), false));
    effects.push_back(effect("underway", path_to({400, 100}, 1), true));
    effects.push_back(effect("marked finished before", Animation(), false, true));
    effects.push_back(effect("still", Animation(), true));

    // One 1/60 s step. An effect is dropped once it counts as finished. An arrival ends it only
    // when remove_when_finished is set, and a flag already set drops it either way.
    advance_effect_list(effects, 1.0f / 60);

    std::vector<std::string> left;
    for (const Effect& e : effects) left.push_back(e.texture);
    // The kept effects keep their relative order.
    EXPECT_EQ(left, (std::vector<std::string>{"arrives, stays", "underway", "still"}));

    EXPECT_EQ(effects[0].rect, (Rect{200, 200, 32, 32})) << "the animation moves the rectangle";
    EXPECT_FALSE(effects[0].finished);
    // The underway effect has started towards x 400; its y stays 100 because the target's y is 100
    // too.
    EXPECT_GT(effects[1].rect.x, 100);
    EXPECT_EQ(effects[1].rect.y, 100);
    for (const Effect& e : effects) {
        // Whatever the path does to the position, rotation and size stay as created.
        EXPECT_EQ(e.rotation, 15) << e.texture << ": the rotation is fixed at creation";
        EXPECT_EQ(e.rect.w, 32) << e.texture;
    }
}

// ---- Status and debug texts ------------------------------------------------------------------

TEST(StatusLine, PingBuildFpsAndAdmin) {
    // Ping in ms, the build string, the frame rate, then the admin flag written as a word.
    EXPECT_EQ(status_text(42, "0.4.3-x86_64-Linux-release", 120, false),
              "42ms, 0.4.3-x86_64-Linux-release, 120fps, false");
    EXPECT_EQ(status_text(0, "b", 0, true), "0ms, b, 0fps, true");
    EXPECT_TRUE(same(connection_dot_color(true), Color{14, 150, 34, 255}));
    EXPECT_TRUE(same(connection_dot_color(false), Color{194, 63, 16, 255}));
}

TEST(DebugOverlay, TextureCacheCutToHundredthsWrittenAsAFloat) {
    constexpr std::uint64_t kMiB = 1024 * 1024;
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {1, "0"},
        {12 * kMiB + kMiB / 2, "12.5"},
        {13 * kMiB - 1, "12.99"},  // cut, never rounded up to 13
        {3 * kMiB, "3"},
        {kMiB + kMiB / 4 + kMiB / 100, "1.25"},  // 1.2599...
    };
    // Bytes over 1 MiB, cut to two decimals with trailing zeros dropped. 13 MiB − 1 gives
    // 12.9999…, written as "12.99", and a single byte gives "0".
    for (const auto& [bytes, text] : cases) EXPECT_EQ(tex_cache_megabytes(bytes), text) << bytes << " bytes";
}

TEST(DebugOverlay, SevenLines) {
    DebugFacts facts;
    facts.screen = kScreen;
    facts.card_texture_bytes = 12 * 1024 * 1024 + 512 * 1024;
    facts.gui_layer = 1;
    facts.fps = 120;
    facts.ping = 42;
    facts.state = AppState(AppStateKind::SearchBotGame, common::model::Rarity::Rare);
    facts.loaded = {LoadStage::Init, LoadStage::Connection};
    // The screen size is written with two decimals and the state as kind(rarity). The loaded
    // stages read Connection before Init, although Init was given first.
    const std::array<std::string, 7> expected{
        "Screen = 1336.00,900.00",     "TexCacheSize = 12.5",         "GuiLayer = 1", "FPS = 120", "Ping = 42",
        "State = SearchBotGame(Rare)", "Loaded = {Connection, Init}",
    };
    EXPECT_EQ(debug_lines(facts), expected);

    facts.loaded.clear();
    // An empty set still prints its braces.
    EXPECT_EQ(debug_lines(facts)[6], "Loaded = {}");
}

// ---- Tooltip ---------------------------------------------------------------------------------

TEST(Tooltip, FlipsLeftAtTheRightEdge) {
    struct Case {
        const char* name;
        Point at;
        float screen_width;
        Rect expected;
    };
    const Case cases[] = {
        {"room enough: at the pointer", {400, 300}, 1336, {400, 300, 320, 120}},
        {"just fits", {1016, 300}, 1336, {1016, 300, 320, 120}},
        {"one pixel past the edge: right side at the pointer", {1017, 300}, 1336, {697, 300, 320, 120}},
        {"at the very edge", {1336, 880}, 1336, {1016, 880, 320, 120}},
        {"too wide either way: kept on screen", {200, 10}, 400, {0, 10, 320, 120}},
    };
    // The tooltip stays at the pointer while x + 320 ≤ the screen width (1016 + 320 = 1336 fits).
    // Otherwise its right side moves to the pointer: 1017 − 320 = 697. Where even that goes
    // negative (200 − 320 = −120), x is held at 0. The y coordinate is never changed, even at 880.
    for (const Case& c : cases) EXPECT_EQ(tooltip_rect(c.at, {320, 120}, c.screen_width), c.expected) << c.name;
}

TEST(Tooltip, QualityColours) {
    // Tiers 0, 1 and 5 share one grey; only tiers 2, 3 and 4 have colours of their own.
    const std::pair<std::int16_t, Color> tiers[] = {
        {0, {0x39, 0x39, 0x42, 255}}, {1, {0x39, 0x39, 0x42, 255}}, {2, {0x00, 0x70, 0xdd, 255}},
        {3, {0xa3, 0x35, 0xee, 255}}, {4, {0xff, 0x80, 0x00, 255}}, {5, {0x39, 0x39, 0x42, 255}},
    };
    for (const auto& [tier, color] : tiers) {
        EXPECT_TRUE(same(tier_quality_color(common::model::Tier{tier}), color)) << "tier " << tier;
    }
    // An epic card takes the same colour as tier 3.
    EXPECT_TRUE(same(card_quality_color(common::model::Rarity::Epic), Color{0xa3, 0x35, 0xee, 255}));
}

// ---- The loader's cancel button ------------------------------------------------------------------

// An App whose network manager writes into one end of a socket pair; the
// test reads the frames from the other.
class LoaderCancel : public ::testing::Test {
  protected:
    void SetUp() override {
        // A renderer without a window: the loader is only placed, never drawn.
        if (!IsWindowReady()) {
            client::renderer::bind_rl_thread();
            client::renderer::create_rl(kScreen.x, kScreen.y);
        }
        container_ = whole_run_container(std::vector<std::string>{"client_tests"});
        network_ = std::make_shared<client::network::NetworkManager>(container_);
        container_->insert(network_);
        // An App with no scenes, sharing the container with the network manager it sends through.
        app_ = std::make_shared<App>(container_, std::vector<std::shared_ptr<Scene>>{}, "test");
        container_->insert(app_);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        ::fcntl(ends_[1], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        network_->detach_stream();
        ::close(ends_[1]);
    }

    // The state is reached before the stream is attached, so the search request it sends is dropped.
    void searching(bool cancellable) {
        app_->set_state(AppStateKind::SearchGame);
        app_->set_loading("Searching", cancellable);
        network_->attach_stream(ends_[0]);
    }

    std::vector<common::protocol::Packet> sent() {
        std::array<std::uint8_t, 4096> buffer{};
        common::protocol::FrameReader reader;
        // Reads until read returns 0 or −1; with nothing left, the non-blocking end reports an
        // error instead of waiting.
        for (ssize_t n; (n = ::read(ends_[1], buffer.data(), buffer.size())) > 0;) {
            reader.append(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
        }
        std::vector<common::protocol::Packet> packets;
        // Takes whole frames only; a partial frame at the end stays in the reader and is not
        // returned.
        for (auto next = reader.next(); next.status == common::protocol::FrameReader::Status::Frame;
             next = reader.next()) {
            auto decoded = common::protocol::decode_payload(next.payload);
            // Any decode error fails the test, while the packets that did decode are still
            // returned.
            EXPECT_EQ(decoded.error, "");
            for (auto& packet : decoded.packets) packets.push_back(std::move(packet));
        }
        return packets;
    }

    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::network::NetworkManager> network_;
    std::shared_ptr<App> app_;
    int ends_[2]{-1, -1};
};

// A clicked result, as the loader's cancel button would report it.
constexpr client::renderer::GuiResult kClick{client::renderer::gui_state::Clicked, 0, 120};

TEST_F(LoaderCancel, AClickEndsTheSearchAtOnce) {
    // The search is cancellable, and the stream is attached after the state change, so the pipe is
    // empty before the click.
    searching(true);
    app_->react_to_loader(kClick);
    // The click alone, with no frame in between, sends the cancel request, returns to the main
    // menu and removes the loader.
    EXPECT_EQ(sent(), (std::vector<common::protocol::Packet>{common::protocol::packet::GameCancelSearch{}}));
    EXPECT_EQ(app_->get_state().state, AppState(AppStateKind::MainMenu));
    EXPECT_FALSE(app_->has_loader());
}

TEST_F(LoaderCancel, AnythingButAClickOnACancellableLoaderIsIgnored) {
    struct Case {
        const char* name;
        bool cancellable;
        std::uint8_t state;
    };
    const Case cases[] = {
        {"hovered", true, client::renderer::gui_state::Hovered},
        {"nothing", true, client::renderer::gui_state::Nothing},
        {"a click on a loader that cannot be cancelled", false, client::renderer::gui_state::Clicked},
    };
    for (const Case& c : cases) {
        searching(c.cancellable);
        // The same call as a click, but with the hover or idle state, or on a loader that cannot
        // be cancelled.
        app_->react_to_loader({c.state, 0, 120});
        EXPECT_EQ(sent(), std::vector<common::protocol::Packet>{}) << c.name;
        EXPECT_EQ(app_->get_state().state, AppState(AppStateKind::SearchGame)) << c.name;
        EXPECT_TRUE(app_->has_loader()) << c.name;
        // A fresh socket pair for every case, so one case cannot read bytes written in another.
        network_->detach_stream();
        ::close(ends_[1]);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        ::fcntl(ends_[1], F_SETFL, O_NONBLOCK);
    }
}

TEST_F(LoaderCancel, NoLoaderNothingToCancel) {
    searching(true);
    // Removes the loader, so the click that follows finds nothing to cancel and the search state
    // stays.
    app_->set_loaded();
    app_->react_to_loader(kClick);
    EXPECT_EQ(sent(), std::vector<common::protocol::Packet>{});
    EXPECT_EQ(app_->get_state().state, AppState(AppStateKind::SearchGame));
}

}  // namespace
}  // namespace overlays_test
