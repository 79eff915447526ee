// What App::render lays over the scenes, drawn into a real window and read
// back: the status dot, the debug box, the loader and its veil, the warning
// and leader board windows and the tooltip. The WindowClientOverlays suite
// presses real keys and buttons with xdotool, so it holds the X input lock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/overlays.h"
#include "card_window_env.h"
#include "loader/loader.h"
#include "network/network_manager.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "whole_run_container.h"
#include "x_input.h"

namespace overlays_window_test {
namespace {

using namespace std::chrono_literals;
using client::app::App;
using client::app::AppState;
using client::app::AppStateKind;
using client::app::GlobalState;
using client::renderer::Point;
using common::protocol::LeaderBoardRow;

constexpr int kW = card_test::kWindowWidth;
constexpr int kH = card_test::kWindowHeight;
constexpr Color kFace{240, 232, 210, 255};

client::renderer::RlBackend& rl() { return client::renderer::rl(); }

bool is_near(Color a, Color b, int tolerance = 12) { return card_test::near_color(a, b, tolerance); }

// A fresh App over the shared window, with the built-in textures and the few
// bundle ones the overlays name; the pointer's own picture is made invisible
// so that it never covers a pixel the tests look at.
class WindowOverlays : public card_test::WindowCardTest {
  protected:
    // Order matters: the base SetUp comes first, and the minimum textures load only when they are
    // not already there. Every other renderer field reset here is shared renderer state that would
    // otherwise carry over from the previous test. The App gets an empty scene list, so each frame
    // holds only what it lays over the cleared background.
    void SetUp() override {
        WindowCardTest::SetUp();
        auto& r = rl();
        if (!r.textures.contains("card_icon_normal")) r.load_minimum_tex();
        // The solid "cursor" texture is fully transparent. The cursor test replaces it with opaque
        // pictures of its own.
        card_test::add_solid_texture("cursor", {0, 0, 0, 0});
        card_test::add_solid_texture("medal", {255, 200, 0, 255});
        card_test::add_solid_texture("item_unknown", {90, 40, 160, 255});
        r.windows.clear();
        r.gui_layer = 0;
        r.hovered_item.reset();
        r.cursor_kind = 0;
        r.screen = {kW, kH};

        // The network manager is inserted into the container before the App is constructed over
        // that same container.
        container_ = whole_run_container(std::vector<std::string>{"client_tests"});
        network_ = std::make_shared<client::network::NetworkManager>(container_);
        container_->insert(network_);
        app_ = std::make_shared<App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{}, "test-build");
        container_->insert(app_);
    }

    // One frame as the frame loop draws it, read back before it is shown.
    Image render_frame(Color background = BLACK) {
        // Per-frame GUI state is cleared before every frame, as the frame loop does, so nothing
        // from the last frame leaks into the readback.
        rl().reset_frame_gui_state();
        return card_test::frame(background, [&] { app_->render(); });
    }
    // One frame shown without reading it back, for the input loops.
    void render_shown() {
        rl().reset_frame_gui_state();
        BeginDrawing();
        ClearBackground(BLACK);
        app_->render();
        EndDrawing();
    }

    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::network::NetworkManager> network_;
    std::shared_ptr<App> app_;
};

// ---- Status line and debug box ----------------------------------------------------------------

// A listening socket on an ephemeral port of the loopback interface.
struct Listener {
    // The fd stays -1 if socket fails. The port stays 0 whenever bind or listen fails, and the
    // test asserts it is non-zero.
    int fd = -1;
    std::uint16_t port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port is left at 0, so the kernel picks an ephemeral port. getsockname then reads
        // that port back into the same address.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 1) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    // Returns -1 when poll times out or fails. Otherwise it returns accept's result, which may
    // itself be -1.
    int accept_within(std::chrono::milliseconds timeout) const {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return -1;
        return ::accept(fd, nullptr, nullptr);
    }
};

// Evaluates the condition before checking the clock, so an already-true condition returns at once.
// Otherwise it retries every 10 ms and gives up only once the deadline has passed, so the call can
// run up to about 10 ms over the timeout.
template <typename Condition> bool eventually(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Connects the client to a loopback listener and reads the status dot at (10, kH - 10) before and
// after the connection.
TEST_F(WindowOverlays, StatusDotFollowsTheConnection) {
    Image image = render_frame(WHITE);
    EXPECT_TRUE(is_near(GetImageColor(image, 10, kH - 10), {194, 63, 16, 255}))
        << GetImageColor(image, 10, kH - 10) << ": red while not connected";
    EXPECT_GT(card_test::count_near(image, 20, kH - 20, 400, 18, WHITE, 0), 0)
        << "nothing but the status text is white";
    UnloadImage(image);

    Listener server;
    ASSERT_NE(server.port, 0);
    client::network::ListenParams params;
    params.server_ip = client::network::IpAddress::localhost_v4();
    params.port = server.port;
    // With a single attempt, the listening thread ends when the peer closes instead of retrying.
    // The last check depends on this.
    params.timing.connect_timeout = 2000ms;
    params.timing.retry_pause = 10ms;
    params.timing.max_attempts = 1;
    params.app = app_;
    network_->start_listening(params);
    // The client's connect is accepted here. A failed accept fails the test before it waits for
    // connected().
    const int peer = server.accept_within(5s);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(eventually([&] { return network_->connected(); }));

    image = render_frame(WHITE);
    EXPECT_TRUE(is_near(GetImageColor(image, 10, kH - 10), {14, 150, 34, 255}))
        << GetImageColor(image, 10, kH - 10) << ": green while connected";
    UnloadImage(image);

    ::close(peer);
    EXPECT_TRUE(eventually([&] { return !network_->listening(); })) << "one attempt only: the thread ends";
}

TEST_F(WindowOverlays, DebugBoxOnlyWhileDebugIsOn) {
    const Color box_over_black{96, 64, 27, 255};  // (192, 129, 55) at alpha 127
    Image plain = render_frame();
    // (590, 170) lies just inside the bottom-right corner of the 600 x 175 debug box. Without
    // debug that corner must stay black.
    EXPECT_TRUE(is_near(GetImageColor(plain, 590, 170), BLACK));
    EXPECT_EQ(card_test::count_near(plain, 0, 0, 600, 175, WHITE, 40), 0);
    EXPECT_FALSE(is_near(GetImageColor(plain, 10, kH - 10), BLACK)) << "the status dot is always drawn";
    UnloadImage(plain);

    app_->toggle_debug();
    Image debug = render_frame();
    EXPECT_TRUE(is_near(GetImageColor(debug, 590, 170), box_over_black, 6)) << GetImageColor(debug, 590, 170);
    // One pixel past each edge must be black, which pins the box's width and height.
    EXPECT_TRUE(is_near(GetImageColor(debug, 601, 170), BLACK)) << "the box is 600 wide";
    EXPECT_TRUE(is_near(GetImageColor(debug, 590, 176), BLACK)) << "and 175 high";
    // Seven lines of white text, 25 pixels apart from the top.
    for (int line = 0; line < 7; ++line) {
        // Each 25-pixel band, starting at x 16 and 300 wide, must hold more than 20 near-white
        // pixels.
        EXPECT_GT(card_test::count_near(debug, 16, line * 25, 300, 25, WHITE, 40), 20) << "line " << line;
    }
    EXPECT_FALSE(is_near(GetImageColor(debug, 10, kH - 10), BLACK)) << "the status dot is still drawn";
    UnloadImage(debug);
}

// ---- Loader ----------------------------------------------------------------------------------------

// Pixels of the band (0, y0)..(W, y1) that differ from black.
int ink_between(Image image, int y0, int y1) {
    // Takes the band's area and subtracts the pixels within 8 of black. The band 429..493, for
    // example, covers kW * 64 pixels.
    return kW * (y1 - y0) - card_test::count_near(image, 0, y0, kW, y1 - y0, BLACK, 8);
}

// The loader is centred at (950, 461). Its icons must fill the 64 rows around y 461, nothing may
// be drawn above, and ink below appears only with a text or a cancel button.
TEST_F(WindowOverlays, LoaderWithoutTextOrButtonDrawsOnlyItsIcons) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool cancellable;
        bool ink_below;
    };
    const Case cases[] = {
        {"icons only", std::nullopt, false, false},
        {"with a text", "Reconnecting to server", false, true},
        {"with the cancel button", std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        client::loader::Loader loader(c.text, c.cancellable, 950, 461);
        // result starts at {9, 9, 9}, so the Nothing state checked below can only come from
        // loader.render's return.
        client::renderer::GuiResult result{9, 9, 9};
        Image image = card_test::frame(BLACK, [&] { result = loader.render(); });
        EXPECT_EQ(result.state, client::renderer::gui_state::Nothing) << c.name;
        EXPECT_GT(ink_between(image, 461 - 32, 461 + 32), 500) << c.name << ": the icons";
        EXPECT_EQ(ink_between(image, 0, 461 - 33), 0) << c.name << ": nothing above the icons";
        EXPECT_EQ(ink_between(image, 461 + 33, kH) > 0, c.ink_below) << c.name;
        UnloadImage(image);
    }
}

TEST_F(WindowOverlays, LoaderVeilDarkensTheScreen) {
    // A loader with no text and no cancel button still lays its veil. Over a white background, a
    // corner far from the loader reads (40, 40, 40).
    app_->set_loading(std::nullopt, false);
    Image image = render_frame(WHITE);
    EXPECT_TRUE(is_near(GetImageColor(image, kW - 100, 100), {40, 40, 40, 255}, 4))
        << GetImageColor(image, kW - 100, 100);
    UnloadImage(image);
}

// ---- Warning window, leader board ------------------------------------------------------------------

TEST_F(WindowOverlays, WarningWindowShowsTheMessageCentred) {
    // No translation is loaded, so the key itself is both the drawn text and the size the window
    // is measured against.
    app_->alter_state([](GlobalState& global) { global.message = "error.deck_invalid"; });
    Image image = render_frame(WHITE);
    ASSERT_TRUE(rl().windows.contains("warning"));
    const auto& window = rl().windows.at("warning");
    const Point text = rl().get_text_size("error.deck_invalid", "play-40");  // untranslated: the key itself
    // The window is the text size plus 64 in each direction, centred on the screen.
    EXPECT_EQ(window.rect.w, text.x + 64);
    EXPECT_EQ(window.rect.h, text.y + 64);
    EXPECT_FLOAT_EQ(window.rect.x + window.rect.w / 2, kW / 2.0f);
    EXPECT_FLOAT_EQ(window.rect.y + window.rect.h / 2, kH / 2.0f);
    EXPECT_TRUE(window.modal);
    EXPECT_TRUE(window.closable);
    EXPECT_FALSE(window.title.has_value());
    // The warning's veil over white is darker than the loader's, at (25, 25, 25).
    EXPECT_TRUE(is_near(GetImageColor(image, kW - 5, 5), {25, 25, 25, 255}, 4))
        << GetImageColor(image, kW - 5, 5) << ": the veil";
    UnloadImage(image);

    // The message is cleared outside the window. The next frame must drop the window and return
    // gui_layer to 0.
    app_->alter_state([](GlobalState& global) { global.message.reset(); });
    render_shown();
    EXPECT_FALSE(rl().windows.contains("warning")) << "a message cleared elsewhere takes its window away";
    EXPECT_EQ(rl().gui_layer, 0);
}

// Row i has id i, name "player{i}" and 1500 - i as its third field. Three rows, for example, are
// (0, player0, 1500), (1, player1, 1499) and (2, player2, 1498).
std::vector<LeaderBoardRow> leader_rows(int count) {
    std::vector<LeaderBoardRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({static_cast<std::uint64_t>(i), fmt::format("player{}", i), 1500 - i});
    return rows;
}

TEST_F(WindowOverlays, LeaderBoardWindowScrollsItsRows) {
    app_->set_leaders(leader_rows(30));
    Image image = render_frame();
    ASSERT_TRUE(rl().windows.contains("app_leaders"));
    const auto& window = rl().windows.at("app_leaders");
    EXPECT_EQ(window.rect, (client::renderer::Rect{kW / 2.0f - 300, kH / 2.0f - 400, 600, 800}));
    EXPECT_EQ(window.title, std::optional<std::string>("main_menu.leaders.title"));
    EXPECT_TRUE(window.modal);
    EXPECT_FALSE(window.minimisable);
    ASSERT_TRUE(rl().scroll_panels.contains("app_leaders_panel"));
    // 30 rows at 50 pixels give content 1500 high.
    EXPECT_EQ(rl().scroll_panels.at("app_leaders_panel").content.h, 30 * 50) << "a row is 50 pixels";
    UnloadImage(image);

    app_->set_leaders(leader_rows(2));
    // The windows are cleared so the two-row frame builds the board's window afresh rather than
    // keeping the 30-row one.
    rl().windows.clear();
    image = render_frame();
    const auto& panel = rl().scroll_panels.at("app_leaders_panel");
    // Two rows need only 100 pixels. The content is still stretched to the panel's full height.
    EXPECT_EQ(panel.content.h, panel.bounds.h) << "a short board fills the panel";
    EXPECT_EQ(panel.content.w, panel.bounds.w - 12);
    UnloadImage(image);

    app_->set_leaders({});
    render_shown();
    EXPECT_FALSE(rl().windows.contains("app_leaders")) << "an emptied board takes its window away";
    EXPECT_EQ(rl().gui_layer, 0) << "so no unseen modal window blocks the screens";
}

// ---- Tooltip ----------------------------------------------------------------------------------------

// Rows of the column x from y0 downwards in the tooltip's face or border colour, up to the first other pixel.
int box_height_at(Image image, int x, int y0) {
    // Walks down the column from y0 while pixels match the face or the border colour within 6,
    // stopping at the bottom of the window. Returns the count of rows walked.
    int y = y0;
    while (y < kH && (is_near(GetImageColor(image, x, y), kFace, 6) ||
                      is_near(GetImageColor(image, x, y), {57, 57, 66, 255}, 6))) {
        ++y;
    }
    return y - y0;
}

TEST_F(WindowOverlays, TooltipAtTheRightEdgeLiesLeftOfThePointer) {
    // The stored item gives "iron_ore" something to show in a recipe row. "no_such_item" is never
    // stored.
    app_->store_item(common::model::CraftItem{"iron_ore", common::model::Tier{2}, std::nullopt});
    common::model::Card card;
    card.ty = "Knight";
    card.rarity = common::model::Rarity::Epic;
    // The pointer sits 10 pixels from the right edge, so the tooltip cannot fit to its right.
    const Point at{kW - 10.0f, 300};

    const auto tooltip_height = [&](std::optional<common::model::Recipe> recipe) {
        card.recipe = std::move(recipe);
        rl().reset_frame_gui_state();
        Image image = card_test::frame(BLACK, [&] {
            // The hovered item is set inside every frame, after reset_frame_gui_state has run.
            rl().hovered_item = client::renderer::HoveredItem{card, at};
            app_->render();
        });
        EXPECT_TRUE(is_near(GetImageColor(image, kW - 20, 340), kFace, 6))
            << GetImageColor(image, kW - 20, 340) << ": the box ends at the pointer";
        EXPECT_TRUE(is_near(GetImageColor(image, kW - 5, 340), BLACK)) << "nothing right of the pointer";
        EXPECT_TRUE(is_near(GetImageColor(image, kW - 20, 290), BLACK)) << "the box starts at the pointer's height";
        // Measuring starts one row below the pointer's y of 300, in a column the box is expected
        // to cover.
        const int height = box_height_at(image, kW - 20, 301);
        UnloadImage(image);
        return height;
    };

    const int plain = tooltip_height(std::nullopt);
    EXPECT_GT(plain, 36);
    const int with_rows = tooltip_height(common::model::Recipe{{{"iron_ore", 3}, {"no_such_item", 1}}});
    // A recipe must add about 56 pixels: 8 plus a single 48-pixel row, since only "iron_ore" gets
    // a row.
    EXPECT_NEAR(with_rows - plain, 8 + 48, 2) << "one row of 48: the unknown ingredient has none";
}

// ---- Cursor ------------------------------------------------------------------------------------------

TEST_F(WindowOverlays, CursorPictureByKindActiveOneBrightened) {
    // These textures override the transparent cursor from SetUp. "cursor_active" has the same grey
    // as "cursor", so kind 1's 115 can only come from brightening: 100 * 1.15 = 115.
    card_test::add_solid_texture("cursor", {100, 100, 100, 255});
    card_test::add_solid_texture("cursor_active", {100, 100, 100, 255});
    card_test::add_solid_texture("cursor_pick", {0, 200, 0, 255});
    struct Case {
        std::uint8_t kind;
        Color seen;
    };
    const Case cases[] = {
        {0, {100, 100, 100, 255}},
        {1, {115, 115, 115, 255}},  // through "select", which brightens by 15 %
        {2, {0, 200, 0, 255}},
        {7, {100, 100, 100, 255}},
    };
    for (const Case& c : cases) {
        rl().reset_frame_gui_state();
        Vector2 mouse{};
        Image image = card_test::frame(BLACK, [&] {
            rl().cursor_kind = c.kind;
            // The mouse position is read inside the same frame. The sample is taken 24 pixels
            // right of and below the pointer, where its picture is expected.
            mouse = GetMousePosition();
            app_->render();
        });
        const int x = static_cast<int>(mouse.x) + 24;
        const int y = static_cast<int>(mouse.y) + 24;
        if (x >= 0 && y >= 0 && x < kW && y < kH) {
            EXPECT_TRUE(is_near(GetImageColor(image, x, y), c.seen, 3))
                << "kind " << int(c.kind) << ": " << GetImageColor(image, x, y);
        } else {
            // The sample point would fall outside the image, so the case fails instead of being
            // read.
            ADD_FAILURE() << "the pointer is off the window at " << mouse.x << ", " << mouse.y;
        }
        UnloadImage(image);
    }
}

// ---- Real input -----------------------------------------------------------------------------------------

// Runs xdotool on this process's window; "{w}" in `commands` names it.
void xdotool(const std::string& commands) {
    // The selector matches only windows of this process with exactly this name. --sync makes
    // xdotool wait for the search.
    const std::string window = fmt::format("--sync --all --pid {} --name '^brasswick-card-tests$'", getpid());
    const std::string command = test_support::xdotool_on(window, commands);
    // A failed ASSERT here returns only from this helper, not from the test, so the test
    // continues.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// This separate fixture name marks the tests that drive real X input.
class WindowClientOverlays : public WindowOverlays {
  protected:
    // Renders until `done` holds, at most `timeout`; true when it did.
    template <typename Done> bool render_until(Done done, std::chrono::seconds timeout = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is checked after each shown frame, so the frame that reacts to input has
        // already run when done() is tested.
        while (std::chrono::steady_clock::now() < deadline) {
            render_shown();
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(WindowClientOverlays, EscapeClosesTheWarningAndClearsTheMessage) {
    app_->alter_state([](GlobalState& global) { global.message = "error.deck_invalid"; });
    render_shown();
    ASSERT_TRUE(rl().windows.contains("warning"));
    // Escape is held down across the rendered frames so that input polling during a frame sees it.
    // It is released afterwards so it does not leak into later tests.
    xdotool("keydown Escape");
    const bool cleared = render_until([&] { return !app_->get_state().message.has_value(); });
    xdotool("keyup Escape");
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(rl().windows.contains("warning"));
    render_shown();
    EXPECT_FALSE(rl().windows.contains("warning")) << "no message, no window";
}

TEST_F(WindowClientOverlays, ClosingTheLeaderBoardEmptiesIt) {
    app_->set_leaders(leader_rows(3));
    render_shown();
    ASSERT_TRUE(rl().windows.contains("app_leaders"));
    xdotool("keydown Escape");
    // Closing the board with Escape must empty the App's leader list, not just hide the window.
    const bool closed = render_until([&] { return app_->leaders().empty(); });
    xdotool("keyup Escape");
    EXPECT_TRUE(closed);
    render_shown();
    EXPECT_FALSE(rl().windows.contains("app_leaders")) << "it stays away until the next board arrives";
}

TEST_F(WindowClientOverlays, CancelButtonEndsTheSearchInOneFrame) {
    // ends[0] becomes the client's stream. The test reads ends[1] to see what the client sent.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    app_->set_state(AppStateKind::SearchGame);  // before the stream: its request goes nowhere
    network_->attach_stream(ends[0]);
    // A cancellable loader with a text, which therefore has a cancel button.
    app_->set_loading("Searching", true);
    render_shown();

    // The button sits centred 118 pixels below the loader, whose centre is
    // half the width across and 64 above half the height.
    const float x = kW / 2.0f;
    const float y = kH / 2.0f - 64 + 118 + 55 / 2.0f;
    xdotool(test_support::press_at(x, y, 0.05));
    int torn_frames = 0;  // frames showing the menu's state under the loader, or neither
    const bool gone = render_until([&] {
        const bool searching = app_->get_state().state == AppState(AppStateKind::SearchGame);
        // A frame counts as torn when the state is still SearchGame with no loader, or when the
        // loader shows under another state.
        if (searching != app_->has_loader()) ++torn_frames;
        return !app_->has_loader();
    });
    // The state is captured before the mouse is released, so it reflects the click alone.
    const AppState state = app_->get_state().state;
    xdotool("mouseup 1");
    ASSERT_TRUE(gone);
    EXPECT_EQ(state, AppState(AppStateKind::MainMenu));
    EXPECT_EQ(torn_frames, 0) << "state and loader change in the same frame";

    network_->detach_stream();
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::array<std::uint8_t, 1024> buffer{};
    const ssize_t got = ::read(ends[1], buffer.data(), buffer.size());
    ::close(ends[1]);
    ASSERT_GT(got, 0);
    common::protocol::FrameReader reader;
    reader.append(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
    const auto frame = reader.next();
    // The client's bytes must form one complete frame. After it, NeedMore shows that nothing else
    // was written.
    ASSERT_EQ(frame.status, common::protocol::FrameReader::Status::Frame);
    const auto decoded = common::protocol::decode_payload(frame.payload);
    EXPECT_EQ(decoded.packets, (std::vector<common::protocol::Packet>{common::protocol::packet::GameCancelSearch{}}));
    EXPECT_EQ(reader.next().status, common::protocol::FrameReader::Status::NeedMore) << "exactly one packet";
}

}  // namespace
}  // namespace overlays_window_test
