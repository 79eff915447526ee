// The App's main-thread work with a real renderer: loading the cached bundle
// and the frame's update steps.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "app_test_env.h"
#include "card/card_face.h"
#include "card_window_env.h"
#include "protocol/compact/codec.h"
#include "render/embedded.h"
#include "render/renderer.h"
#include "scene/main_menu.h"

#ifndef BRASSWICK_BUNDLE_TEXTURES
#error "the bundle's texture directory is a build setting"
#endif

namespace window_app_test {
namespace {

namespace fs = std::filesystem;
namespace packet = common::protocol::packet;
namespace event = client::app::event;
using client::app::AppStateKind;
using client::app::GlobalState;
using client::app::LoadStage;
using common::model::Rarity;
using common::protocol::Packet;

// Drives the client App on the main thread against a real raylib window. Each test writes a small
// asset bundle into the test directory with write_bundle, then calls load_assets or update. It
// then inspects the renderer's texture, sound and translation tables, the App's GlobalState, the
// loader and the packets sent. The fixture takes the App, service container, network and log
// capture from AppTest. It opens the renderer once for the suite before any SetUp runs, and every
// test uses that same renderer.
const fs::path kTextures = BRASSWICK_BUNDLE_TEXTURES;
// Sounds are looked up in a sibling of the texture directory, so the build setting must name a
// directory whose parent holds sounds/.
const fs::path kSounds = kTextures.parent_path() / "sounds";

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, because
// the stream gives no characters.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowApp : public app_test::AppTest {
  protected:
    // Runs once for the suite before the first SetUp, so SetUp only has to check that the window
    // is ready.
    static void SetUpTestSuite() { card_test::ensure_renderer(); }

    void SetUp() override {
        // A missing display fails the test here instead of letting later raylib calls run without
        // a window.
        ASSERT_TRUE(IsWindowReady()) << "no display: run under xvfb-run";
        AppTest::SetUp();
        // A resize in update lays the menu out again.
        container_->insert(std::make_shared<client::scene::main_menu::MainMenuScene>(container_));
        // Syncs the renderer's screen size with the real window, so positions the App derives from
        // it (such as the loader at the middle) match what is drawn.
        rl().screen = {static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    }

    static client::renderer::RlBackend& rl() { return client::renderer::rl(); }

    // A bundle with the art of "Archer" (from `archer_art`), the face border, a
    // picture that claims to be the cursor, one sound and two languages.
    void write_bundle(std::optional<std::uint32_t> crc = std::nullopt, const char* archer_art = "archer.png") {
        common::model::AssetsFile assets;
        // The cursor entry holds coin.png, a picture of a different size from the built-in cursor,
        // so the texture size shows which one was kept. archer_art lets a later bundle put other
        // art under the same key.
        assets.textures = {{"archer", file_bytes(kTextures / archer_art)},
                           {"border", file_bytes(kTextures / "border.png")},
                           {"cursor", file_bytes(kTextures / "coin.png")}};
        assets.sounds = {{"gui_click", file_bytes(kSounds / "gui_click.ogg")}};
        assets.translations[common::model::GuiLang::EN].texts = {{"cancel", "Cancel"}, {"game.searching", "Searching"}};
        assets.translations[common::model::GuiLang::ES].texts = {{"cancel", "Cancelar"}};
        // An explicit crc is handed on to write_assets_cache.
        // AFreshBundleLoadsWhateverTheServerCountsItsChecksumAs passes one that is not the
        // bundle's CRC-32.
        app_test::write_assets_cache(dir_, common::protocol::compact::encode(assets), crc);
    }
};

// ---- Loading the bundle ------------------------------------------------------------------

TEST_F(WindowApp, BundleReplacesTexturesSoundsAndTexts) {
    write_bundle();
    stock_catalogue({"Archer"});
    // A texture that is not in the bundle, and a raised assets_ready flag: load_assets is expected
    // to drop the first and clear the second.
    card_test::add_solid_texture("stale", RED);
    app_->alter_state([](GlobalState& g) { g.assets_ready = true; });

    app_->load_assets();

    // gui and card_icon_rare are not in the bundle, so finding them shows that load_assets puts
    // the built-in textures back after replacing the table.
    for (const char* name : {"archer", "border", "gui", "card_icon_rare"})
        EXPECT_TRUE(rl().textures.contains(name)) << name;
    EXPECT_FALSE(rl().textures.contains("stale"));
    for (const Rarity rarity : common::model::kAllRarities) {
        EXPECT_FALSE(rl().textures.contains(client::card::face_key("archer", rarity)))
            << "a face waits until a card of its kind is drawn";
    }
    // The built-in cursor wins over the bundle's.
    const auto builtin = client::renderer::embedded::cursor_png();
    const Image cursor = LoadImageFromMemory(".png", builtin.data(), static_cast<int>(builtin.size()));
    const auto coin = file_bytes(kTextures / "coin.png");
    const Image bundle_cursor = LoadImageFromMemory(".png", coin.data(), static_cast<int>(coin.size()));
    // Folds width and height into one number, so the assertion fails only when both dimensions
    // match. For example, 32 x 48 gives 320048, assuming a height below 10000. Without a size
    // difference, the cursor check below could not tell the two pictures apart.
    ASSERT_NE(cursor.width * 10000 + cursor.height, bundle_cursor.width * 10000 + bundle_cursor.height);
    EXPECT_EQ(rl().textures.at("cursor").width, cursor.width);
    EXPECT_EQ(rl().textures.at("cursor").height, cursor.height);
    UnloadImage(cursor);
    UnloadImage(bundle_cursor);

    ASSERT_TRUE(rl().sounds.contains("gui_click"));
    EXPECT_GT(rl().sounds.at("gui_click").frameCount, 0u);
    EXPECT_EQ(rl().trans("cancel"), "Cancel");
    EXPECT_EQ(rl().translations.at(common::model::GuiLang::ES).at("cancel"), "Cancelar");

    // Taken after the load: the VideoAssets stage is marked done and the assets_ready flag set at
    // the start is consumed.
    const GlobalState now = app_->get_state();
    EXPECT_TRUE(now.loaded.contains(LoadStage::VideoAssets));
    EXPECT_FALSE(now.assets_ready);
    EXPECT_TRUE(logged("INFO  client::renderer] Assets loaded in "));
    // The bundle's three textures are counted even though the bundle's cursor entry lost to the
    // built-in one.
    EXPECT_TRUE(logged("ms (3 textures, 1 sounds)\n")) << log_text();
}

// A face is composed from the art of the bundle loaded last, also when an
// earlier bundle's face of that card was on screen before.
TEST_F(WindowApp, FacesAreComposedAgainFromTheArtOfANewBundle) {
    stock_catalogue({"Archer"});
    // An Epic Archer at a fixed position, full scale and without shadow, so that its art pixels
    // land at a predictable point of the frame.
    client::card::RenderCard archer = client::card::RenderCard::of(app_->cards().front(), "on-screen");
    archer.card.rarity = Rarity::Epic;
    archer.position = {600, 400};
    archer.scale = 1.0f;
    archer.shadow = false;
    // The cache key of this card's composed face, used to see whether the cache entry survives a
    // reload.
    const std::string key = client::card::face_key(archer);
    // A pixel of the art as the face shows it at scale 1, and the same pixel of a picture file.
    constexpr int kArtX = 100;
    constexpr int kArtY = 140;
    const auto shown_art = [&] {
        const Image shot = card_test::frame(BLACK, [&] { client::card::render_card(rl(), archer); });
        // Moves from the card's position by fixed offsets to the art's top-left corner, then by
        // (kArtX, kArtY). That gives x = 600 - 128 + 8 + 100 = 580 and y = 400 - 196 + 44 + 140 =
        // 388. The offsets have to follow the face layout at scale 1.
        const Color pixel = GetImageColor(shot, 600 - 128 + 8 + kArtX, 400 - 196 + 44 + kArtY);
        UnloadImage(shot);
        return pixel;
    };
    const auto art_of = [&](const char* file) {
        const auto png = file_bytes(kTextures / file);
        const Image image = LoadImageFromMemory(".png", png.data(), static_cast<int>(png.size()));
        const Color pixel = GetImageColor(image, kArtX, kArtY);
        UnloadImage(image);
        return pixel;
    };
    // Precondition: the two arts differ at the sampled pixel by more than 40 in some channel, so
    // the checks with tolerance 1 below can tell which art is shown.
    ASSERT_FALSE(card_test::near_color(art_of("archer.png"), art_of("zombie.png"), 40));

    write_bundle();
    app_->load_assets();
    // The first load draws the face from the archer art, and drawing it stores the composed face
    // under key.
    EXPECT_TRUE(card_test::near_color(shown_art(), art_of("archer.png"), 1)) << shown_art();
    ASSERT_TRUE(rl().textures.contains(key));

    write_bundle(std::nullopt, "zombie.png");
    app_->load_assets();
    // The second load must drop the composed face along with the art it was made from, or the next
    // draw would still show the archer.
    EXPECT_FALSE(rl().textures.contains(key)) << "the old face went with the old art";
    EXPECT_TRUE(card_test::near_color(shown_art(), art_of("zombie.png"), 1)) << shown_art();
}

TEST_F(WindowApp, AudioOpensOnceAndLaterBundlesKeepTheVolume) {
    write_bundle();
    // Marks audio as closed, so this load has to open it.
    rl().audio_ready = false;
    app_->load_assets();
    EXPECT_TRUE(rl().audio_ready);
    // Opening audio sets the master volume to 0.3.
    EXPECT_FLOAT_EQ(GetMasterVolume(), 0.3f);

    SetMasterVolume(0.8f);  // the player turned it up
    // Audio is already open, so this second load must not reset the volume the player chose.
    app_->load_assets();
    EXPECT_FLOAT_EQ(GetMasterVolume(), 0.8f);
    EXPECT_TRUE(logged("(3 textures, 1 sounds)"));
}

// The server's checksum of a bundle it has just sent may be counted some other
// way than the CRC-32 of its bytes: that is no damage, and the bundle loads.
TEST_F(WindowApp, AFreshBundleLoadsWhateverTheServerCountsItsChecksumAs) {
    write_bundle(12345);
    // Marks the bundle as just received from the server. With that mark, a checksum mismatch only
    // warns instead of rejecting the bundle.
    app_->note_fresh_bundle();
    app_->load_assets();
    EXPECT_TRUE(app_->get_state().loaded.contains(LoadStage::VideoAssets));
    EXPECT_TRUE(logged("WARN  client::renderer] The bundle's CRC-32 is ")) << log_text();
    EXPECT_TRUE(logged(", the server's checksum 12345\n")) << log_text();
}

// ---- The frame's update steps ------------------------------------------------------------

TEST_F(WindowApp, LoaderShownUntilConnectedAndLoaded) {
    // No load stage is done yet, so update shows a loader with no text that cannot be cancelled.
    app_->update(0.01f);
    ASSERT_TRUE(app_->get_loader());
    EXPECT_EQ(app_->get_loader()->text(), std::nullopt);
    EXPECT_FALSE(app_->get_loader()->cancellable());
    const client::loader::Loader loader = *app_->get_loader();
    // The loader sits at the horizontal middle and 64 pixels above the vertical middle. For
    // example, a 1336 x 900 screen gives (668, 386).
    EXPECT_EQ(loader.position(), (client::renderer::Point{rl().screen.x / 2, rl().screen.y / 2 - 64}));
}

TEST_F(WindowApp, ArrivalsFlyIntoTheInventory) {
    stock_catalogue({"Archer"}, {"Iron"});
    // Arrives while there is no inventory, so update discards it instead of keeping it queued.
    app_->push_event(event::AddCard{"Archer", Rarity::Epic});  // no inventory yet: dropped
    app_->update(0.01f);

    app_->set_inventory({});
    app_->push_event(event::AddCard{"Archer", Rarity::Epic});
    app_->push_event(event::AddCard{"Ghost", Rarity::Epic});
    app_->push_event(event::AddItem{3, "Iron"});
    app_->push_event(event::AddItem{1, "Unknown"});
    // One update with zero elapsed time handles every queued event, as the empty queue below
    // shows.
    app_->update(0.0f);

    EXPECT_TRUE(app_->pending_events().empty());
    EXPECT_TRUE(logged("Card type Ghost is not in the catalogue"));
    EXPECT_TRUE(logged("Item type Unknown is not in the catalogue"));
    app_->with_inventory([&](client::app::PlayerLocalInventory* local) {
        ASSERT_NE(local, nullptr);
        // Only the Archer entered the backpack: Ghost was rejected, and the first Archer event had
        // already been dropped.
        ASSERT_EQ(local->backpack.map.size(), 1u);
        EXPECT_EQ(local->backpack.vec.front().card.rarity, Rarity::Epic);
        ASSERT_TRUE(local->new_card);
        // An arrival starts above the top edge, with y between -200 and 0, and at an x inside the
        // screen.
        const auto check_start = [&](client::renderer::Point start) {
            EXPECT_GE(start.x, 0.0f);
            EXPECT_LE(start.x, rl().screen.x);
            EXPECT_GE(start.y, -200.0f);
            EXPECT_LE(start.y, 0.0f);
        };
        check_start(local->new_card->start);
        // The card flies to (200, 500) and the item to (550, 500), each through a single waypoint
        // carrying 0.5.
        const client::anim::Animation card_path =
            client::anim::motion::Path{{client::anim::Waypoint{client::anim::Way{200, 500, 0, 0}, 0.5f}}};
        EXPECT_EQ(local->new_card->animation, card_path);

        EXPECT_EQ(local->items.quantity("Iron"), 3u);
        ASSERT_TRUE(local->new_item);
        EXPECT_EQ(local->new_item->what.count, 3u);
        check_start(local->new_item->start);
        const client::anim::Animation item_path =
            client::anim::motion::Path{{client::anim::Waypoint{client::anim::Way{550, 500, 0, 0}, 0.5f}}};
        EXPECT_EQ(local->new_item->animation, item_path);
    });
}

TEST_F(WindowApp, LoadingEventShowsTheTranslatedText) {
    // Writes the English table directly, so the loader text must come from a lookup of the key.
    rl().translations[common::model::GuiLang::EN]["error.key"] = "Translated";
    app_->push_event(event::Loading{"error.key"});
    app_->update(0.0f);
    ASSERT_TRUE(app_->get_loader());
    EXPECT_EQ(app_->get_loader()->text(), "Translated");
}

TEST_F(WindowApp, LostConnectionReturnsToLoadingWithTheReconnectLoader) {
    // Every stage is loaded and the player is in the inventory, but the network is not connected;
    // update must notice this.
    app_->alter_state([](GlobalState& g) {
        g.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
        g.state = AppStateKind::Inventory;
    });
    ASSERT_FALSE(network_->connected());
    app_->update(0.0f);

    const GlobalState now = app_->get_state();
    EXPECT_EQ(now.state.kind, AppStateKind::MainLoading);
    // Dropping the Connection stage makes the loading steps connect again before anything else is
    // shown.
    EXPECT_FALSE(now.loaded.contains(LoadStage::Connection));
    ASSERT_TRUE(app_->get_loader());
    EXPECT_EQ(app_->get_loader()->text(), "Reconnecting to server");
}

TEST_F(WindowApp, ReadyOpensTheMenuAndPings) {
    app_->alter_state([](GlobalState& g) {
        g.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::VideoAssets, LoadStage::ServerAssets};
        g.state = AppStateKind::MainLoading;
    });
    app_->set_loading(std::nullopt, false);
    const auto before = std::chrono::system_clock::now();
    // With every stage loaded and the loader cleared, this update is the one that leaves
    // MainLoading.
    app_->update(0.0f);

    EXPECT_EQ(state(), AppStateKind::MainMenu);
    EXPECT_FALSE(app_->get_loader());
    const auto packets = sent();
    // Entering the menu sends exactly one packet, a Ping.
    ASSERT_EQ(packets.size(), 1u);
    const auto* ping = std::get_if<packet::Ping>(&packets[0].base());
    ASSERT_NE(ping, nullptr);
    // The ping carries milliseconds since the epoch, read no earlier than before. The extra
    // millisecond leaves room for rounding between the two clock readings.
    const auto sent_at = std::chrono::milliseconds(ping->time);
    EXPECT_GE(sent_at.count() + 1,
              std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count());
}

// A screen that, like the match screen taking GameFound, removes the loader
// the first time it runs. It claims SystemError, the one state that the
// connection and ready steps leave alone, so that only the loading steps act.
class FirstRunEndsLoading final : public client::app::Scene {
  public:
    // Keeps the container so that update can reach the App through it.
    explicit FirstRunEndsLoading(std::shared_ptr<common::ServiceContainer> container)
        : container_(std::move(container)) {}
    // The post-increment makes only the first call end loading; later calls just count.
    void update(float) override {
        if (updates++ == 0) container_->get<client::app::App>()->set_loaded();
    }
    void render() override { ++renders; }
    // SystemError is the one state the connection and ready steps leave alone, so only the loading
    // steps decide whether this screen runs.
    bool is_applied(const client::app::AppState& state) const override {
        return state.kind == AppStateKind::SystemError;
    }
    int updates = 0;
    int renders = 0;

  private:
    std::shared_ptr<common::ServiceContainer> container_;
};

// A match replayed to a client started afresh can be found before the bundle
// is loaded: its screen must neither draw without the bundle's pictures nor
// remove the loader before the loading steps are done with it.
TEST_F(WindowApp, NoScreenRunsBeforeTheBundleIsLoadedAndItsLoaderThenStaysAway) {
    // The App is rebuilt with this screen as its only scene, so no other screen can end loading.
    // It is registered in the container so the scene's get finds it.
    const auto scene = std::make_shared<FirstRunEndsLoading>(container_);
    app_ =
        std::make_shared<client::app::App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{scene}, "test");
    container_->insert(app_);
    // Points the App at the directory write_bundle writes into.
    app_->set_assets_dir(dir_);
    write_bundle();
    rl().load_minimum_tex();  // the cursor and the loader's icons, built in
    // VideoAssets is missing and assets_ready is still false, so the bundle cannot load yet and
    // the loader must hold the screen back.
    app_->alter_state([](GlobalState& g) {
        g.loaded = {LoadStage::Connection, LoadStage::Init, LoadStage::ServerAssets};
        g.state = AppStateKind::SystemError;
    });

    app_->update(0.01f);
    UnloadImage(card_test::frame(BLACK, [&] { app_->render(); }));
    // Neither update nor render reached the screen while the bundle was unloaded.
    EXPECT_EQ(scene->updates, 0);
    EXPECT_EQ(scene->renders, 0);
    EXPECT_TRUE(app_->get_loader());

    // Signals that the bundle is ready, so the next update can load it.
    app_->alter_state([](GlobalState& g) { g.assets_ready = true; });
    app_->update(0.01f);  // loads the bundle, then runs the screen
    // The screen ran exactly once in the same update that loaded the bundle, and its first run
    // called set_loaded.
    EXPECT_EQ(scene->updates, 1);
    app_->update(0.01f);
    UnloadImage(card_test::frame(BLACK, [&] { app_->render(); }));
    EXPECT_EQ(scene->renders, 1);
    // The loading steps must not bring the loader back after the screen removed it.
    EXPECT_FALSE(app_->get_loader()) << "the loader came back over the screen";
}

}  // namespace
}  // namespace window_app_test
