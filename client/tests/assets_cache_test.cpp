/*
 * Tests the client's local assets cache. They check where the bundle and checksum files live, and
 * that a damaged cache is logged, deleted and requested again. They also check that a bundle
 * decoded ahead is handed to the later load only for identical bytes, and that a bundle fresh from
 * the server that fails to load ends the program. Before each test the fixture sets up a renderer
 * without a window. Each damage case is a parameter that spoils the files in the fixture's
 * directory before the load runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app_test_env.h"
#include "protocol/compact/codec.h"
#include "render/renderer.h"

namespace assets_cache_test {
namespace {

namespace fs = std::filesystem;
using app_test::AppTest;
using client::app::GlobalState;
using client::app::LoadStage;

// Encodes with the compact codec; these are the bytes that write_assets_cache puts into the cache
// directory.
std::vector<std::uint8_t> bundle_bytes(const common::model::AssetsFile& assets) {
    return common::protocol::compact::encode(assets);
}

// The smallest bundle the cases use: a single English text, which the cases then alter or extend.
common::model::AssetsFile texts_only() {
    common::model::AssetsFile assets;
    assets.translations[common::model::GuiLang::EN].texts = {{"cancel", "Cancel"}};
    return assets;
}

// A renderer without a window is enough: a damaged cache is found before
// anything is uploaded, and the audio step is marked done.
class AssetsCache : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(1336, 900);
        client::renderer::rl().audio_ready = true;
    }

    // Whether the client closed its end of the connection.
    bool connection_ended() {
        std::uint8_t byte = 0;
        // Uses a non-blocking one-byte read on the test's end of the connection. Only 0, an
        // orderly close by the client, counts as ended. Both -1 (still open, nothing to read) and
        // 1 (a byte waiting) count as open.
        return ::recv(peer_, &byte, 1, MSG_DONTWAIT) == 0;
    }
};

TEST_F(AssetsCache, FilesLieNextToTheProgramWhateverTheWorkingDirectory) {
    const auto fresh =
        std::make_shared<client::app::App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{}, "test");
    // /proc/self/exe links to the running test binary, so its parent is the program's directory.
    const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
    ASSERT_NE(fs::current_path(), program_dir);  // the fixture works in a temporary directory
    EXPECT_EQ(fresh->get_assets_path(), program_dir / "ass.bin");
    EXPECT_EQ(fresh->get_assets_crc_path(), program_dir / "ass.crc");

    // Once a directory is set, both paths follow it instead of the program's directory.
    fresh->set_assets_dir(dir_);
    EXPECT_EQ(fresh->get_assets_path(), dir_ / "ass.bin");
    EXPECT_EQ(fresh->get_assets_crc_path(), dir_ / "ass.crc");
}

// One way of spoiling the cache, applied to the fixture's directory before the load.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> damage;
    const char* reason;  // what the log says of it
};

// A cache that cannot serve no longer stops the client at every start: it is
// logged and deleted, and the connection ends so that the next one offers the
// checksum 0 and the server sends the bundle again.

class DamagedAssetsCache : public AssetsCache, public testing::WithParamInterface<DamageCase> {
  protected:
    // Sets Init as loaded and assets_ready as true, then loads. It then checks every consequence
    // of a drop: the log line with the case's reason, both files deleted, a checksum of 0 read
    // back, assets_ready cleared, no VideoAssets stage, and the connection closed.
    void expect_dropped_on_load() {
        const DamageCase& c = GetParam();
        app_->alter_state([](GlobalState& global) {
            global.loaded.insert(LoadStage::Init);
            global.assets_ready = true;
        });

        app_->load_assets();

        EXPECT_THAT(log_text(),
                    testing::HasSubstr(std::string("ERROR client::renderer] Damaged local assets (") + c.reason));
        EXPECT_FALSE(fs::exists(dir_ / "ass.bin"));
        EXPECT_FALSE(fs::exists(dir_ / "ass.crc"));
        // With the checksum file deleted, read_assets_crc yields 0, the value the next handshake
        // offers.
        EXPECT_EQ(client::app::read_assets_crc(dir_ / "ass.crc"), 0u) << "the next connection offers 0";
        const GlobalState now = app_->get_state();
        EXPECT_FALSE(now.assets_ready);
        EXPECT_FALSE(now.loaded.contains(LoadStage::VideoAssets));
        EXPECT_TRUE(connection_ended());
    }
};

TEST_P(DamagedAssetsCache, IsDroppedAndTheBundleAskedForAgain) {
    GetParam().damage(dir_);
    expect_dropped_on_load();
}

// Decoded while the window opened, the same files give the same verdict.
TEST_P(DamagedAssetsCache, IsDroppedAlsoWhenDecodedAhead) {
    GetParam().damage(dir_);
    // Decodes the spoiled files before load_assets; the load must still reach the same verdict and
    // clean up in the same way.
    app_->prefetch_bundle();
    expect_dropped_on_load();
}

// The test names come from each case's name, through the lambda at the end. The reason is matched
// as a substring after "Damaged local assets (", so "its CRC-32 is " matches whatever value the
// log prints after it.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedAssetsCache,
                         testing::Values(DamageCase{"bundle_deleted",
                                                    [](const fs::path& dir) {
                                                        app_test::write_assets_cache(dir, bundle_bytes(texts_only()));
                                                        // The checksum file stays, so reading the bundle
                                                        // itself fails, and the log carries the system's
                                                        // error text.
                                                        fs::remove(dir / "ass.bin");
                                                    },
                                                    "it cannot be read: No such file or directory"},
                                         DamageCase{"checksum_file_missing",
                                                    [](const fs::path& dir) {
                                                        app_test::write_assets_cache(dir, bundle_bytes(texts_only()));
                                                        // The bundle is intact, but without its checksum
                                                        // file it is rejected with the same CRC-32 reason as
                                                        // a changed byte.
                                                        fs::remove(dir / "ass.crc");
                                                    },
                                                    "its CRC-32 is "},
                                         DamageCase{
                                             "one_byte_changed",
                                             [](const fs::path& dir) {
                                                 std::vector<std::uint8_t> bytes = bundle_bytes(texts_only());
                                                 // The cache is written with the true checksum first.
                                                 // Then only ass.bin is overwritten, so the stored
                                                 // CRC no longer matches.
                                                 app_test::write_assets_cache(dir, bytes);
                                                 bytes.back() ^=
                                                     0x20;  // "Cancel" becomes "CanceL": still a bundle, not this one
                                                 std::ofstream(dir / "ass.bin", std::ios::binary)
                                                     .write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
                                             },
                                             "its CRC-32 is "},
                                         DamageCase{"does_not_decode",
                                                    [](const fs::path& dir) {
                                                        std::vector<std::uint8_t> bytes = bundle_bytes(texts_only());
                                                        bytes[3] = 7;  // only the tags 0 to 3 name a language
                                                        // Written through write_assets_cache, the checksum
                                                        // matches the spoiled bytes, so only decoding can
                                                        // reject them.
                                                        app_test::write_assets_cache(dir, bytes);
                                                    },
                                                    "it does not decode: unexpected variant 7 for GuiLang"},
                                         DamageCase{"texture_no_png",
                                                    [](const fs::path& dir) {
                                                        common::model::AssetsFile assets = texts_only();
                                                        // Six bytes that begin like a PNG signature but form
                                                        // no image. The bundle decodes and its checksum
                                                        // matches, so only the content check of the texture
                                                        // rejects it.
                                                        assets.textures = {{"coin", {0x89, 'P', 'N', 'G', 0, 0}}};
                                                        app_test::write_assets_cache(dir, bundle_bytes(assets));
                                                    },
                                                    "its texture coin is no PNG"},
                                         DamageCase{"sound_no_ogg",
                                                    [](const fs::path& dir) {
                                                        common::model::AssetsFile assets = texts_only();
                                                        // The Ogg capture pattern followed by two bytes:
                                                        // recognisable as Ogg, but with no Vorbis samples.
                                                        assets.sounds = {{"gui_click", {'O', 'g', 'g', 'S', 0, 2}}};
                                                        app_test::write_assets_cache(dir, bundle_bytes(assets));
                                                    },
                                                    "its sound gui_click is no Ogg Vorbis with samples"}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// These bundles differ only in the cancel text, so the text read back shows which bytes were
// decoded.
common::model::AssetsFile cancel_reads(const char* text) {
    common::model::AssetsFile assets;
    assets.translations[common::model::GuiLang::EN].texts = {{"cancel", text}};
    return assets;
}

// at throws if the language or key is absent, which would fail the test rather than compare a
// default.
std::string cancel_text(const client::app::CachedBundle& bundle) {
    return bundle.translations.at(common::model::GuiLang::EN).texts.at("cancel");
}

// Decoded while the window opened, the bundle is loaded without decoding it again.
TEST_F(AssetsCache, ABundleDecodedAheadIsTakenByTheLoad) {
    app_test::write_assets_cache(dir_, bundle_bytes(cancel_reads("Cancel")));
    app_->prefetch_bundle();
    app_->alter_state([](GlobalState& global) { global.assets_ready = true; });

    app_->load_assets();

    EXPECT_TRUE(app_->get_state().loaded.contains(LoadStage::VideoAssets)) << log_text();
    EXPECT_EQ(client::renderer::rl().trans("cancel"), "Cancel");
    // This log line shows that the load took the prefetched result instead of decoding the file
    // again.
    EXPECT_TRUE(logged("DEBUG client::renderer] The bundle was decoded ahead")) << log_text();
}

// What was decoded ahead serves only a reading of the very same bytes, once:
// a bundle the server sent in the meantime is decoded from the file.
TEST_F(AssetsCache, ABundleDecodedAheadServesOnlyTheBytesItRead) {
    const std::vector<std::uint8_t> first = bundle_bytes(cancel_reads("Cancel"));
    const std::vector<std::uint8_t> second = bundle_bytes(cancel_reads("Abbrechen"));
    app_test::write_assets_cache(dir_, first);
    client::app::BundlePrefetch prefetch(dir_ / "ass.bin");
    EXPECT_FALSE(prefetch.take(second)) << "other bytes";  // and the first file has been read by now

    // Returns either the damage reason or the cancel text, so a wrong path shows its reason in the
    // failure message.
    const auto read = [&] {
        auto result = client::app::read_cached_bundle(dir_ / "ass.bin", dir_ / "ass.crc",
                                                      client::app::ChecksumCheck::Required, &prefetch);
        const auto* bundle = std::get_if<client::app::CachedBundle>(&result);
        return bundle == nullptr ? std::get<client::app::CacheDamage>(result).reason : cancel_text(*bundle);
    };
    // The file now holds other bytes than the prefetch read, so the prefetch must not serve them.
    app_test::write_assets_cache(dir_, second);
    EXPECT_EQ(read(), "Abbrechen");
    // The original bytes again: this read is served by the prefetch and uses it up, as the last
    // check confirms.
    app_test::write_assets_cache(dir_, first);
    EXPECT_EQ(read(), "Cancel");
    EXPECT_FALSE(prefetch.take(first)) << "taken once";
}

// The bundle the server has just sent cannot be mended by sending it again:
// that ends the program, with the reason.
TEST_F(AssetsCache, ABundleFreshFromTheServerThatDoesNotLoadEndsWithStatusOne) {
    // The threadsafe style re-executes the test binary for the death test. This is the gtest style
    // meant for processes where threads may already run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::uint8_t> bytes = bundle_bytes(texts_only());
    // The same undecodable language tag as the does_not_decode case.
    bytes[3] = 7;
    app_test::write_assets_cache(dir_, bytes);
    // Marks the cached bundle as just received, which turns the drop-and-retry handling into an
    // exit.
    app_->note_fresh_bundle();
    // Mirroring is switched on inside the child, so the log line reaches stderr, where EXPECT_EXIT
    // matches the pattern.
    EXPECT_EXIT(
        {
            common::log::mirror_to_stderr(true);
            app_->load_assets();
        },
        testing::ExitedWithCode(1), "ERROR client::renderer\\] Unable to load local assets: it does not decode");
}

}  // namespace
}  // namespace assets_cache_test
