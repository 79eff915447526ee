// The sign-in screen and the main menu in a real window with the bundle's
// art and English texts: X input from xdotool clicks and types into them
// while this process runs their frames, and what they send is read from the
// other end of the network manager's stream. Also leaves a picture of each
// screen in the build tree (main_menu_scene.png, main_menu_bot_levels.png,
// auth_scene.png) for a person to look at.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/frame_input.h"
#include "card_window.h"
#include "form/json_form.h"
#include "network/network_manager.h"
#include "process.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "raylib.h"
#include "render/color.h"
#include "render/renderer.h"
#include "scene/auth_scene.h"
#include "scene/main_menu.h"
#include "scene_window_env.h"
#include "whole_run_container.h"
#include "x_input.h"

namespace scenes_window_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using client::app::AppState;
using client::app::AppStateKind;
using client::app::LoadStage;
using client::renderer::rl;
using common::protocol::Packet;
namespace packet = common::protocol::packet;

constexpr int kWidth = 1336;
constexpr int kHeight = 900;
constexpr Color kBackground{30, 34, 40, 255};

const fs::path kBundle = fs::path(BRASSWICK_BUNDLE_TEXTURES).parent_path();

std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The window with every font and shader, every bundle texture and the English texts, once per process.
void ensure_window() {
    if (!IsWindowReady()) {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_MSAA_4X_HINT);
        for (int attempt = 0; attempt < 5 && !IsWindowReady(); ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(200ms);
            InitWindow(kWidth, kHeight, fmt::format("brasswick-scenes-{}", getpid()).c_str());
        }
        if (!IsWindowReady()) return;
        SetExitKey(KEY_NULL);
        SetTargetFPS(60);
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()));
        rl().load_minimum_tex();
        rl().load_fonts();
        rl().load_shaders();
    }
    auto& r = rl();
    if (r.textures.contains("border")) return;
    for (const auto& file : fs::directory_iterator(BRASSWICK_BUNDLE_TEXTURES)) {
        if (file.path().extension() != ".png") continue;
        const std::string name = file.path().stem().string();
        if (r.textures.contains(name)) continue;
        const std::vector<unsigned char> png = read_bytes(file.path());
        r.textures.insert_or_assign(name, r.load_static_tex(name, png));
    }
    const auto texts = nlohmann::json::parse(read_bytes(kBundle / "translations" / "en.json"));
    for (const auto& [key, text] : texts.items()) r.translations[common::model::GuiLang::EN][key] = text;
}

std::vector<common::model::Card> bundle_catalogue() {
    const auto data = common::form::Json::parse(read_bytes(kBundle.parent_path() / "catalogue.json"));
    std::vector<common::model::Card> cards;
    common::form::from_json(data.at("cards"), cards);
    return cards;
}

void save_screen(const std::string& file_name) {
    const fs::path out = fs::path(BRASSWICK_TEST_OUTPUT_DIR) / file_name;
    fs::create_directories(out.parent_path());
    Image image = LoadImageFromScreen();
    ASSERT_TRUE(test_support::write_png(out, image.width, image.height, image.data)) << out;
    UnloadImage(image);
    std::cout << "picture: " << out.string() << "\n";
}

// The App, the network manager and both scenes, with the stream's far end read back as packets.
class SceneRig {
  public:
    SceneRig() {
        container_ = whole_run_container(std::vector<std::string>{"client_tests"});
        network_ = std::make_shared<client::network::NetworkManager>(container_);
        container_->insert(network_);
        menu = std::make_shared<client::scene::main_menu::MainMenuScene>(container_);
        auth = std::make_shared<client::scene::auth_scene::AuthScene>(container_);
        app = std::make_shared<client::app::App>(container_,
                                                 std::vector<std::shared_ptr<client::app::Scene>>{menu, auth}, "test");
        container_->insert(app);
        peer_.emplace(network_);
    }

    // One frame as the frame loop runs it, for whichever scene the state shows.
    void frame() {
        auto& r = rl();
        client::app::track_frame_input(
            r, {IsMouseButtonPressed(MOUSE_BUTTON_LEFT), IsKeyPressed(KEY_BACKSPACE), IsKeyReleased(KEY_BACKSPACE)},
            client::renderer::Clock::now());
        const auto scene = app->get_active_scene();
        if (scene) scene->update(GetFrameTime());
        r.reset_frame_gui_state();
        BeginDrawing();
        ClearBackground(kBackground);
        if (scene) scene->render();
        if (before_swap) before_swap();
        EndDrawing();
        read_packets();
    }

    // Runs frames until `done` holds or `timeout` passes; whether it holds.
    bool frames_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
        }
        return done();
    }

    // xdotool on this process's window, run while the frames go on.
    void xdotool(const std::string& commands) {
        scene_test::xdotool_during_frames(commands,
                                          [&](const auto& done, auto timeout) { return frames_until(done, timeout); });
    }
    // A press at window pixel (x, y) held until `seen` holds (a press and its
    // release within one slow frame would be no press at all); whether it did.
    bool click_until(float x, float y, const std::function<bool()>& seen) {
        xdotool(test_support::press_at(x, y, 0.05));
        const bool held = frames_until(seen);
        xdotool("mouseup 1");
        return held;
    }
    // A click where nothing answers: held a third of a second.
    void click(float x, float y) {
        xdotool(test_support::click_at(x, y, {.before = 0.05, .held = 0.3, .after = 0.05}));
    }

    std::vector<Packet> packets;  // everything sent so far, in order
    std::shared_ptr<client::app::App> app;
    std::shared_ptr<client::scene::main_menu::MainMenuScene> menu;
    std::shared_ptr<client::scene::auth_scene::AuthScene> auth;
    std::function<void()> before_swap;  // runs after the scene has drawn, before the frame is shown

  private:
    void read_packets() {
        for (auto& p : peer_->read_packets()) packets.push_back(std::move(p));
    }

    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::network::NetworkManager> network_;
    std::optional<scene_test::PeerStream> peer_;  // after the network manager, which it detaches from
};

template <typename P> std::size_t count_of(const std::vector<Packet>& packets) {
    std::size_t n = 0;
    for (const Packet& p : packets) n += std::holds_alternative<P>(p) ? 1 : 0;
    return n;
}

class WindowScenes : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run under xvfb-run";
        ensure_window();
        ASSERT_TRUE(IsWindowReady()) << "no window";
    }

    // A menu that is ready, with the bundle's catalogue, a profile and 42 players online.
    void ready_menu(SceneRig& rig) {
        for (auto& card : bundle_catalogue()) rig.app->store_card(std::move(card));
        common::model::PlayerProfile profile;
        profile.gold = 1250;
        profile.public_.name = "Ada";
        profile.public_.rating = 1487;
        rig.app->set_profile(profile);
        rig.app->alter_state([](client::app::GlobalState& global) {
            global.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
            global.online = 42;
            global.state = AppStateKind::MainMenu;
        });
    }
};

// Clicks and typing from the X server: the suite takes the display's input lock in ctest.
class WindowClientScenes : public WindowScenes {
  protected:
    void SetUp() override {
        WindowScenes::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool not installed";
    }
};

// ---- Pictures ---------------------------------------------------------------------------

TEST_F(WindowScenes, MainMenuPicture) {
    SceneRig rig;
    ready_menu(rig);
    // Long enough for the wall to be dealt and a first swap to be under way.
    const auto start = std::chrono::steady_clock::now();
    rig.frames_until([&] { return std::chrono::steady_clock::now() - start > 3500ms; }, 20s);
    ASSERT_FALSE(rig.menu->wall().empty());
    rig.before_swap = [] { save_screen("main_menu_scene.png"); };
    rig.frame();

    // The bot levels: titles with their descriptions, and "back".
    rig.before_swap = nullptr;
    rig.app->set_state(AppStateKind::BotDifficultySelect);
    rig.frame();
    rig.before_swap = [] { save_screen("main_menu_bot_levels.png"); };
    rig.frame();
}

// The sign-in window as a player sees it: the key as bullets that tell its
// length and nothing else, and the server's refusal in red. Leaves auth_scene.png.
TEST_F(WindowScenes, AuthSceneShowsTheKeyAsBulletsAndTheRefusalInRed) {
    SceneRig rig;
    auto& r = rl();
    const auto picture_with = [&](const std::string& key, std::optional<std::string> refusal) {
        rig.app->alter_state([&](client::app::GlobalState& global) {
            global.state = AppStateKind::AuthRequired;
            global.auth_error = refusal;
        });
        r.text_inputs["pid_input"] = {"player-17", false};
        r.text_inputs["key_input"] = {key, false};
        r.text_inputs["name_input"] = {"", false};
        rig.frames_until([&] {
            const auto window = r.windows.find("auth_window");
            return window != r.windows.end() && window->second.animation.is<client::anim::motion::Idle>();
        });
        Image picture{};
        rig.before_swap = [&] { picture = LoadImageFromScreen(); };
        rig.frame();
        rig.before_swap = nullptr;
        return picture;
    };
    const auto same = [](const Image& a, const Image& b) {
        const auto bytes = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4;
        return a.width == b.width && a.height == b.height &&
               std::equal(static_cast<const unsigned char*>(a.data), static_cast<const unsigned char*>(a.data) + bytes,
                          static_cast<const unsigned char*>(b.data));
    };
    const Color refusal_red = client::color::from_hex("#d4153b");
    const auto red_pixels = [&](const Image& image) {
        return card_test::count_near(image, 0, 0, image.width, image.height, refusal_red, 12);
    };

    const Image hunter = picture_with("hunter2", "Wrong key");
    const Image letmein = picture_with("letmein", "Wrong key");
    const Image longer = picture_with("hunter22", "Wrong key");
    const Image accepted = picture_with("hunter2", std::nullopt);
    EXPECT_TRUE(same(hunter, letmein)) << "two keys of one length must look alike";
    EXPECT_FALSE(same(hunter, longer)) << "the bullets count the key's characters";
    EXPECT_GT(red_pixels(hunter), 40) << "the refusal is drawn in red";
    EXPECT_EQ(red_pixels(accepted), 0);

    const fs::path out = fs::path(BRASSWICK_TEST_OUTPUT_DIR) / "auth_scene.png";
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(test_support::write_png(out, hunter.width, hunter.height, hunter.data)) << out;
    for (const Image& image : {hunter, letmein, longer, accepted}) UnloadImage(image);
    r.text_inputs.erase("pid_input");
    r.text_inputs.erase("key_input");
    r.text_inputs.erase("name_input");
    r.gui_remove_window("auth_window");
}

// ---- Real input --------------------------------------------------------------------------

TEST_F(WindowClientScenes, LeaderBoardEntrySendsOneRequestAndKeepsTheMenu) {
    SceneRig rig;
    ready_menu(rig);
    rig.frames_until([&] { return !rig.menu->wall().empty(); });
    // The fourth row: two rows of 70 below the first, which takes 100 for its sub-text.
    const float row = 250 + 100 + 70 + 70;
    EXPECT_TRUE(rig.click_until(250 + 48 + 24 + 40, row + 35,
                                [&] { return count_of<packet::LeaderBoardRequest>(rig.packets) > 0; }));
    rig.frames_until([] { return false; }, 500ms);
    EXPECT_EQ(count_of<packet::LeaderBoardRequest>(rig.packets), 1u);
    EXPECT_EQ(rig.packets.size(), 1u);
    EXPECT_EQ(rig.app->get_state().state, AppState(AppStateKind::MainMenu));
}

TEST_F(WindowClientScenes, RandomDeckAgainstAnEpicBotStartsThatSearch) {
    SceneRig rig;
    ready_menu(rig);
    rig.app->set_state(AppState(AppStateKind::BotDeckTypeSelect, common::model::Rarity::Epic));
    // "deck_type.random" is the second row; the first has no description, so it is 70 high.
    const AppState searching(AppStateKind::SearchRandomBotGame, common::model::Rarity::Epic);
    EXPECT_TRUE(rig.click_until(250 + 40, 250 + 70 + 35, [&] { return rig.app->get_state().state == searching; }));
    ASSERT_EQ(count_of<packet::GameRandomBotRequest>(rig.packets), 1u);
    EXPECT_EQ(std::get<packet::GameRandomBotRequest>(rig.packets.back()).level, common::model::Rarity::Epic);
}

TEST_F(WindowClientScenes, TypedCredentialsAreSentByLogin) {
    using client::scene::auth_scene::auth_layout;
    using client::scene::auth_scene::auth_window_rect;
    SceneRig rig;
    rig.app->set_state(AppStateKind::AuthRequired);
    rig.app->set_loading(std::nullopt, false);
    auto& r = rl();
    const auto window_settled = [&] {
        const auto window = r.windows.find("auth_window");
        return window != r.windows.end() && window->second.animation.is<client::anim::motion::Idle>();
    };
    ASSERT_TRUE(rig.frames_until(window_settled));
    EXPECT_FALSE(rig.app->has_loader()) << "the form is never covered by a loader";

    // The window is at rest, so its content is its rectangle; a login width of 0 gives the button's centre.
    const auto layout = auth_layout(auth_window_rect(r.screen), 0);
    const auto type_into = [&](const client::renderer::Rect& field, const char* name, const std::string& text) {
        EXPECT_TRUE(rig.click_until(field.x + 20, field.y + 16, [&] { return r.text_inputs[name].focused; })) << name;
        rig.xdotool(fmt::format("type --delay 40 '{}'", text));
        EXPECT_TRUE(rig.frames_until([&] { return r.text_inputs[name].text == text; })) << name;
    };
    type_into(layout.pid, "pid_input", "player-17");
    type_into(layout.key, "key_input", "hunter2");

    // With the name still empty Login sends nothing and leaves the window as it is.
    rig.click(layout.login.x, layout.login.y + 24);
    rig.frames_until([] { return false; }, 300ms);
    EXPECT_TRUE(rig.packets.empty());
    EXPECT_TRUE(window_settled()) << "the window did not pop up again";

    type_into(layout.name, "name_input", "Ada");
    // What each shown frame had of the window: a(bsent), p(opping up) or s(ettled).
    std::string shown;
    rig.before_swap = [&] {
        const auto window = r.windows.find("auth_window");
        shown += window == r.windows.end()                                   ? 'a'
                 : window->second.animation.is<client::anim::motion::Idle>() ? 's'
                                                                             : 'p';
    };
    EXPECT_TRUE(rig.click_until(layout.login.x, layout.login.y + 24, [&] { return !rig.packets.empty(); }));
    rig.frames_until([] { return false; }, 300ms);
    ASSERT_EQ(rig.packets.size(), 1u) << "one click, one handshake";
    const auto& sent = std::get<packet::HandshakeRequest>(rig.packets[0]).msg;
    EXPECT_EQ(sent.pid, "player-17");
    EXPECT_EQ(sent.key, "hunter2");
    EXPECT_EQ(sent.name, "Ada");
    // Gone for the frame that sent, then popping up anew.
    EXPECT_NE(shown.find("sap"), std::string::npos) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 'a'), 1) << shown;
    // The texts stay for another try.
    EXPECT_EQ(r.text_inputs["name_input"].text, "Ada");

    for (const char* name : {"pid_input", "key_input", "name_input"}) r.text_inputs.erase(name);
    r.gui_remove_window("auth_window");
}

}  // namespace
}  // namespace scenes_window_test
