/*
 * Runs scene tests in a real window: it loads the bundle's textures and English texts and the
 * catalogue from the files beside the bundle, and puts an App and a NetworkManager in one service
 * container. PeerStream holds the far end of a socket pair given to the manager, so whatever the
 * client writes can be read back as frames, packet bytes or decoded packets. The input helpers
 * inject mouse and key events through the platform hooks around frames drawn with frame(); without
 * the hooks they inject nothing. WindowSceneTest runs ensure_renderer and then load_bundle once
 * per suite, and each SetUp resets the renderer state that one test could leave behind for the
 * next.
 */
#include "scene_window_env.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "picture.h"
#include "process.h"
#include "x_input.h"

#include "form/json_form.h"
#include "protocol/codec_protocol.h"
#include "protocol/compact/codec.h"
#include "protocol/frame_reader.h"
#include "raygui.h"
#include "render/renderer.h"
#ifdef BRASSWICK_PLATFORM_HOOKS
#include "platform_hooks.h"
#include "whole_run_container.h"
#endif

namespace scene_test {

namespace {

namespace fs = std::filesystem;
using client::renderer::rl;

// Two levels above the texture directory is the root that holds catalogue.json and
// bundle/translations.
fs::path assets_dir() { return fs::path(BRASSWICK_BUNDLE_TEXTURES).parent_path().parent_path(); }

// If the file cannot be opened, a non-fatal failure is recorded and the vector comes back empty,
// since a failed stream yields no characters.
std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// The action argument for the hooks' inject calls.
constexpr int kPress = 1;
constexpr int kRelease = 0;

}  // namespace

// Safe to call more than once: built-ins load only while "gui" is missing, names already present
// are skipped, and the translations load only while the English map is empty. The language is set
// to EN only in the call that loads them.
void load_bundle() {
    auto& r = rl();
    // The built-in ones too: the window frames need "gui", the market "card_icon_*".
    if (!r.textures.contains("gui")) r.load_minimum_tex();
    // Each PNG is stored under its file stem, so coin.png becomes "coin". Files with other
    // extensions are skipped, and a built-in texture with the same name keeps its entry.
    for (const auto& file : fs::directory_iterator(BRASSWICK_BUNDLE_TEXTURES)) {
        if (file.path().extension() != ".png") continue;
        const std::string name = file.path().stem().string();
        if (r.textures.contains(name)) continue;
        r.textures.emplace(name, r.load_static_tex(name, read_bytes(file.path())));
    }
    auto& english = r.translations[common::model::GuiLang::EN];
    if (!english.empty()) return;
    std::ifstream in(assets_dir() / "bundle/translations/en.json");
    // nlohmann throws on malformed JSON, and get<std::string> throws on any value that is not a
    // string.
    const nlohmann::json texts = nlohmann::json::parse(in);
    for (const auto& [key, text] : texts.items()) english.emplace(key, text.get<std::string>());
    r.language = common::model::GuiLang::EN;
}

// load_catalogue and load_items both parse catalogue.json from scratch on every call.
std::vector<common::model::Card> load_catalogue() {
    std::ifstream in(assets_dir() / "catalogue.json");
    const common::form::Json catalogue = common::form::Json::parse(in);
    std::vector<common::model::Card> cards;
    common::form::from_json(catalogue.at("cards"), cards);
    return cards;
}

std::vector<common::model::CraftItem> load_items() {
    std::ifstream in(assets_dir() / "catalogue.json");
    const common::form::Json catalogue = common::form::Json::parse(in);
    std::vector<common::model::CraftItem> items;
    common::form::from_json(catalogue.at("items"), items);
    return items;
}

// socketpair gives two connected stream sockets. On failure peer_ stays -1, so read_payloads
// returns nothing and the destructor closes nothing.
PeerStream::PeerStream(std::shared_ptr<client::network::NetworkManager> network) : network_(std::move(network)) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        ADD_FAILURE() << "socketpair failed";
        return;
    }
    network_->attach_stream(pair[0]);  // the manager owns it from here on
    peer_ = pair[1];
}

// The manager lets go of its end before this end is closed.
PeerStream::~PeerStream() {
    network_->detach_stream();
    if (peer_ >= 0) close(peer_);
}

// Drains without blocking: recv returns 0 once the other end has closed and -1 when no data is
// waiting, and either one ends the loop. The bytes pile up in reader_, so a frame cut short stays
// buffered until the next call.
std::vector<std::vector<std::uint8_t>> PeerStream::read_payloads() {
    std::uint8_t chunk[4096];
    for (ssize_t got; peer_ >= 0 && (got = recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) {
        reader_.append({chunk, static_cast<std::size_t>(got)});
    }
    std::vector<std::vector<std::uint8_t>> payloads;
    for (auto next = reader_.next(); next.status == common::protocol::FrameReader::Status::Frame;
         next = reader_.next()) {
        payloads.emplace_back(next.payload.begin(), next.payload.end());
    }
    return payloads;
}

// One payload can carry several packets. They are flattened in frame order and then in payload
// order.
std::vector<common::protocol::Packet> PeerStream::read_packets() {
    std::vector<common::protocol::Packet> packets;
    for (const auto& payload : read_payloads()) {
        for (auto& p : common::protocol::decode_payload(payload).packets) packets.push_back(std::move(p));
    }
    return packets;
}

// xdotool runs as a child process aimed at this process's windows while run_frames keeps drawing,
// for at most 30 seconds, and it must exit with 0. An ASSERT fails the test but returns only from
// this helper, so a caller carries on unless it checks HasFatalFailure.
void xdotool_during_frames(const std::string& commands, const FrameRunner& run_frames) {
    const std::string line = test_support::xdotool_on(fmt::format("--sync --pid {}", getpid()), commands);
    test_support::Process command(test_support::shell(line));
    ASSERT_TRUE(run_frames([&] { return command.exit_code().has_value(); }, std::chrono::seconds(30))) << line;
    ASSERT_EQ(command.exit_code(), 0) << line;
}

// The members are built in declaration order, so network exists before peer_ attaches to it. They
// are destroyed in reverse, so peer_ detaches while the manager is still alive. The App gets no
// scenes, and both services go into the container so that scenes can find them.
SceneServices::SceneServices()
    : container(whole_run_container(std::vector<std::string>{"client_tests"})),
      app(std::make_shared<client::app::App>(container, std::vector<std::shared_ptr<client::app::Scene>>{}, "test")),
      network(std::make_shared<client::network::NetworkManager>(container)), peer_(network) {
    container->insert(app);
    container->insert(network);
}

SceneServices::~SceneServices() = default;

// Offsets trace the layout: a frame holding one 3-byte packet has the count at bytes 0..7, the
// length at 8..15 and the packet at 16..18.
std::vector<std::vector<std::uint8_t>> SceneServices::sent_packet_bytes() {
    std::vector<std::vector<std::uint8_t>> packets;
    for (const auto& frame : peer_.read_payloads()) {
        // payload = u64 count, then (u64 length, bytes) per packet
        const std::span<const std::uint8_t> payload = frame;
        std::size_t at = 8;
        const std::uint64_t count = common::protocol::get_u64_be(payload.data());
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t length = common::protocol::get_u64_be(payload.data() + at);
            at += 8;
            packets.emplace_back(payload.begin() + static_cast<std::ptrdiff_t>(at),
                                 payload.begin() + static_cast<std::ptrdiff_t>(at + length));
            at += length;
        }
    }
    return packets;
}

// A packet that fails to decode fails the test and is dropped, and the rest are still returned.
std::vector<common::protocol::Packet> SceneServices::sent_packets() {
    std::vector<common::protocol::Packet> packets;
    for (const auto& bytes : sent_packet_bytes()) {
        auto decoded = common::protocol::compact::decode<common::protocol::Packet>(bytes);
        EXPECT_TRUE(decoded.value) << "a packet the client wrote does not decode";
        if (decoded.value) packets.push_back(std::move(*decoded.value));
    }
    return packets;
}

// Each frame is cleared to black before `draw` runs.
void frame(const std::function<void()>& draw) {
    BeginDrawing();
    ClearBackground(BLACK);
    draw();
    EndDrawing();
}

// Without the hooks this does nothing at all.
void move_mouse(Point to) {
#ifdef BRASSWICK_PLATFORM_HOOKS
    brasswick::platform::hooks::InjectMouseMove(to.x, to.y);
#else
    (void)to;
#endif
}

void left_button(bool down) {
#ifdef BRASSWICK_PLATFORM_HOOKS
    brasswick::platform::hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, down ? kPress : kRelease);
#else
    (void)down;
#endif
}

// The move and the press are injected before the first frame, so that frame sees the button down
// at `at`. The release goes in before the second frame, which makes two frames drawn in all.
void click(Point at, const std::function<void()>& draw) {
#ifdef BRASSWICK_PLATFORM_HOOKS
    namespace hooks = brasswick::platform::hooks;
    hooks::InjectMouseMove(at.x, at.y);
    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, kPress);
    frame(draw);
    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, kRelease);
    frame(draw);
#else
    (void)at;
    (void)draw;
#endif
}

// The same two-frame press and release as click, for a keyboard key.
void press_key(int key, const std::function<void()>& draw) {
#ifdef BRASSWICK_PLATFORM_HOOKS
    namespace hooks = brasswick::platform::hooks;
    hooks::InjectKey(key, kPress);
    frame(draw);
    hooks::InjectKey(key, kRelease);
    frame(draw);
#else
    (void)key;
    (void)draw;
#endif
}

// Characters go in as unsigned bytes, so bytes above 127 are not passed as negative values. Every
// character is injected before a single frame, and that frame is drawn with or without the hooks.
void type_text(const std::string& text, const std::function<void()>& draw) {
#ifdef BRASSWICK_PLATFORM_HOOKS
    for (const char c : text) brasswick::platform::hooks::InjectChar(static_cast<unsigned char>(c));
#else
    (void)text;
#endif
    frame(draw);
}

// Sets the animation to its default-constructed value and the scale to 1, so the window's
// rectangle is what gets drawn. A missing window fails the test.
void settle_window(std::string_view name) {
    const auto found = rl().windows.find(name);
    ASSERT_NE(found, rl().windows.end()) << name << " is not open";
    found->second.animation = {};
    found->second.scale = 1.0f;
}

// card_test::frame draws the frame over `background` and returns its image. The image is saved
// under the output directory and its path is printed. Copying is deleted, so the one image is
// unloaded exactly once.
Picture::Picture(const std::string& name, Color background, const std::function<void()>& draw)
    : image(card_test::frame(background, draw)) {
    fs::create_directories(BRASSWICK_TEST_OUTPUT_DIR);
    const std::string out = std::string(BRASSWICK_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(test_support::write_png(out, image.width, image.height, image.data)) << out;
    std::cout << name << ": " << out << "\n";
}

Picture::~Picture() { UnloadImage(image); }

// The area is truncated to whole pixels before counting.
int Picture::count(client::renderer::Rect area, Color color, int tolerance) const {
    return card_test::count_near(image, static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
                                 static_cast<int>(area.h), color, tolerance);
}

// The Picture is destroyed at return, which frees the image and leaves the PNG on disk, and the
// path to that file is returned.
std::string screenshot(const std::string& name, Color background, const std::function<void()>& draw) {
    const Picture picture(name, background, draw);
    return std::string(BRASSWICK_TEST_OUTPUT_DIR) + "/" + name;
}

// With no window the suite stops before load_bundle, which would otherwise call rl() when there is
// no renderer.
void WindowSceneTest::SetUpTestSuite() {
    card_test::ensure_renderer();
    if (!IsWindowReady()) return;
    // As start-up sets it: scroll panels without a border, so their view is their bounds.
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    load_bundle();
}

// Skips after the base SetUp when the hooks are absent, since no input could be injected.
void WindowSceneTest::SetUp() {
    card_test::WindowCardTest::SetUp();
#ifndef BRASSWICK_PLATFORM_HOOKS
    GTEST_SKIP() << "needs the platform layer's input hooks";
#endif
    // Escape is raylib's exit key; these tests press it as a player does.
    SetExitKey(KEY_NULL);
    // Puts back the card window's screen size and clears the hovered item and the cursor, so the
    // next test does not inherit them.
    auto& r = rl();
    r.screen = {static_cast<float>(card_test::kWindowWidth), static_cast<float>(card_test::kWindowHeight)};
    r.hovered_item.reset();
    r.cursor_kind = 0;
}

}  // namespace scene_test
