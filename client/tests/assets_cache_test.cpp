#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app_test_env.h"
#include "protocol/compact/codec.h"
#include "render/renderer.h"

namespace {

namespace fs = std::filesystem;
using app_test::AppTest;

class AssetsCache : public AppTest {
protected:
    // A renderer without a window is enough to reach the file: the audio step
    // is marked done, so nothing below the file read touches a device.
    void load_in_child() {
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(1336, 900);
        client::renderer::rl().audio_ready = true;
        common::log::mirror_to_stderr(true);
        app_->load_assets();
    }
};

TEST_F(AssetsCache, FilesLieNextToTheProgramWhateverTheWorkingDirectory) {
    const auto fresh = std::make_shared<client::app::App>(container_, std::vector<std::shared_ptr<client::app::Scene>>{},
                                                          "test");
    const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
    ASSERT_NE(fs::current_path(), program_dir);  // the fixture works in a temporary directory
    EXPECT_EQ(fresh->get_assets_path(), program_dir / "ass.bin");
    EXPECT_EQ(fresh->get_assets_crc_path(), program_dir / "ass.crc");

    fresh->set_assets_dir(dir_);
    EXPECT_EQ(fresh->get_assets_path(), dir_ / "ass.bin");
    EXPECT_EQ(fresh->get_assets_crc_path(), dir_ / "ass.crc");
}

TEST_F(AssetsCache, MissingBundleEndsWithStatusOneAndTheReason) {
    ASSERT_FALSE(fs::exists(dir_ / "ass.bin"));
    EXPECT_EXIT(load_in_child(), testing::ExitedWithCode(1),
                "ERROR client::renderer\\] Unable to load local assets: No such file or directory");
}

TEST_F(AssetsCache, UndecodableBundleStopsWithTheDecoderText) {
    common::model::AssetsFile assets;
    assets.translations[common::model::GuiLang::EN].texts = {{"k", "v"}};
    std::vector<std::uint8_t> bytes = common::protocol::compact::encode(assets);
    ASSERT_EQ(bytes[3], 0);  // no textures, no sounds, one language: English
    bytes[3] = 7;            // only the tags 0 to 3 name a language
    std::ofstream(dir_ / "ass.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    const auto decoded = common::protocol::compact::decode<common::model::AssetsFile>(bytes);
    ASSERT_TRUE(decoded.error);
    const std::string expected = decoded.error->text();
    EXPECT_DEATH(load_in_child(), testing::HasSubstr(expected));
}

}  // namespace
