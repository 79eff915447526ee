// Loading the content: the bundle's bytes and checksum, and the refusal to
// start on content that does not fit together.
#include "server_fixture.h"
#include "server_process.h"

#include "content/content.h"
#include "content/content_error.h"
#include "protocol/compact/codec.h"

#include <zlib.h>

#include <functional>

namespace server::testing {
namespace {

using common::model::GuiLang;
namespace fs = std::filesystem;

TEST(ContentTest, BundleHoldsTheSourcesInNameOrderAndItsChecksumCoversTheEncoding) {
    auto content = content::load_content(fixture_assets());
    const auto& b = content.bundle;

    std::vector<std::string> textures;
    for (const auto& [name, bytes] : b.file.textures) textures.push_back(name);
    // Texture names come back sorted, item textures included.
    EXPECT_EQ(textures, (std::vector<std::string>{"border", "footman", "imp", "item_iron_ore", "item_unknown",
                                                  "necromancer", "penalty", "skeleton", "warlord"}));
    ASSERT_EQ(b.file.sounds.size(), 2u);
    EXPECT_EQ(b.file.sounds[0].first, "gui_click");
    // The sound's bytes are stored as they are, so their size equals the file's.
    EXPECT_EQ(b.file.sounds[0].second.size(), fs::file_size(fixture_assets() / "bundle/sounds/gui_click.ogg"));

    // Only the languages that have a file; English is required.
    ASSERT_EQ(b.file.translations.size(), 2u);
    EXPECT_EQ(b.file.translations.at(GuiLang::EN).texts.at("back"), "Back");
    EXPECT_EQ(b.file.translations.at(GuiLang::RU).texts.at("back"), "Назад");

    // The checksum is zlib's crc32, seeded with 0, over the encoded bundle.
    EXPECT_EQ(b.crc, ::crc32(0, b.encoded.data(), static_cast<uInt>(b.encoded.size())));
    auto decoded = common::protocol::compact::decode<common::model::AssetsFile>(b.encoded);
    ASSERT_TRUE(decoded.value.has_value());
    EXPECT_EQ(*decoded.value, b.file);
    // Decoding gives back the same file and uses every byte, so nothing trails the encoding.
    EXPECT_EQ(decoded.consumed, b.encoded.size());

    // Same files, same checksum: clients keep their cache across restarts.
    EXPECT_EQ(content::load_content(fixture_assets()).bundle.crc, b.crc);
}

TEST(ContentTest, ChangingAnyBundleFileChangesTheChecksum) {
    uint32_t original = content::load_content(fixture_assets()).bundle.crc;
    TempDir assets;
    // Works on a copy, so the shared fixture stays unchanged for other tests.
    copy_fixture_assets(assets.path());
    write_file(assets.path() / "bundle/translations/en.json", R"({"back": "Go back"})");
    EXPECT_NE(content::load_content(assets.path()).bundle.crc, original);
}

// Replaces the first occurrence of `from` in a file of the assets.
void edit(const fs::path& file, std::string_view from, std::string_view to) {
    // Throws when the text is absent, so a changed fixture makes the case fail rather than test an
    // intact file.
    std::string text = read_file(file);
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture lacks " + std::string(from));
    text.replace(at, from.size(), to);
    write_file(file, text);
}

TEST(ContentTest, InconsistentContentIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> breakage;
        const char* reason;
    };
    // Each case breaks one thing in a fresh copy; the reason needs only to appear somewhere in the
    // error message.
    const Case cases[] = {
        {"summon of an unknown type",
         [](const fs::path& a) {
             edit(a / "catalogue.json", R"({"Summon": {"ty": "Skeleton"}})", R"({"Summon": {"ty": "Ghost"}})");
         },
         "names unknown card type \"Ghost\""},
        {"chance summon of an unknown type",
         [](const fs::path& a) {
             edit(a / "catalogue.json", R"("ty": "Imp", "chance")", R"("ty": "Demon", "chance")");
         },
         "unknown card type \"Demon\""},
        {"buff of an unknown type",
         [](const fs::path& a) {
             edit(a / "catalogue.json", R"("ty": "Footman", "amount")", R"("ty": "Footmen", "amount")");
         },
         "unknown card type \"Footmen\""},
        {"round ability summoning an unknown type",
         [](const fs::path& a) { edit(a / "round_abilities.json", R"("ty": "Skeleton")", R"("ty": "Lich")"); },
         "SummonCardIfScoreReached names unknown card type \"Lich\""},
        {"starter deck of 31",
         [](const fs::path& a) {
             // Lowering Footman's count from 10 to 9 leaves 31 cards, which shows the starter
             // deck's counts must sum to 32.
             edit(a / "catalogue.json", R"(["Footman", "Normal", 10])", R"(["Footman", "Normal", 9])");
         },
         "holds 31 cards, not 32"},
        {"starter deck of an unknown type",
         [](const fs::path& a) {
             edit(a / "catalogue.json", R"(["Imp", "Normal", 8])", R"(["Impostor", "Normal", 8])");
         },
         "starter deck: unknown card type \"Impostor\""},
        {"starter item unknown",
         [](const fs::path& a) { edit(a / "catalogue.json", R"(["Plank", 2])", R"(["Planks", 2])"); },
         "starter items: unknown item type \"Planks\""},
        {"recipe of an unknown item",
         [](const fs::path& a) { edit(a / "catalogue.json", R"([["IronOre", 2]])", R"([["Mithril", 2]])"); },
         "recipe needs unknown item \"Mithril\""},
        {"card type twice",
         [](const fs::path& a) {
             // Renaming the Skeleton entry to an existing type makes the duplicate.
             edit(a / "catalogue.json", R"("ty": "Skeleton", "attack")", R"("ty": "Footman", "attack")");
         },
         "\"Footman\" appears twice"},
        {"card without art", [](const fs::path& a) { fs::remove(a / "bundle/textures/imp.png"); },
         "card \"Imp\" has no art: textures/imp.png is missing"},
        {"malformed card",
         [](const fs::path& a) { edit(a / "catalogue.json", R"("attack": 3, )", R"("attack": "three", )"); },
         "catalogue.json: cards[1]"},
        {"not JSON", [](const fs::path& a) { write_file(a / "round_abilities.json", "[{"); }, "not valid JSON"},
        {"no English texts", [](const fs::path& a) { fs::remove(a / "bundle/translations/en.json"); },
         "en.json is missing"},
        {"text with NUL",
         [](const fs::path& a) { write_file(a / "bundle/translations/en.json", R"({"back": "B\u0000"})"); },
         "holds a NUL character"},
        {"sound that is not Ogg Vorbis",
         [](const fs::path& a) { write_file(a / "bundle/sounds/gui_click.ogg", "RIFF....WAVEfmt "); },
         "gui_click.ogg is not Ogg Vorbis"},
        {"picture that is not PNG",
         [](const fs::path& a) { write_file(a / "bundle/textures/border.png", "GIF89a......"); },
         "border.png is not a PNG file"},
        {"texture name the client reserves",
         [](const fs::path& a) {
             // The copy is a valid PNG, so only its reserved name can be the reason it is refused.
             fs::copy_file(a / "bundle/textures/imp.png", a / "bundle/textures/_card_imp_rare.png");
         },
         "_card_imp_rare.png: names starting with _card_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory per case keeps one breakage from leaking into the next.
        TempDir assets;
        copy_fixture_assets(assets.path());
        c.breakage(assets.path());
        try {
            content::load_content(assets.path());
            // Reached only if loading succeeded. An exception other than ContentError is not
            // caught, so it fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const content::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(ContentTest, ServerRefusesToStartOnBrokenContentAndSaysWhy) {
    TempDir assets, data;
    copy_fixture_assets(assets.path());
    fs::remove(assets.path() / "bundle/textures/warlord.png");
    // Runs a real server process with its own data directory and the broken assets.
    ServerProcess server(data.path(), {"--assets", assets.path().string()});
    // A port of 0 means the server never started listening before it exited.
    EXPECT_EQ(server.wait_port(), 0);
    EXPECT_EQ(server.wait_exit(), 1);
    // The refusal's reason must reach the error output, naming the card whose art was removed.
    EXPECT_NE(server.error_output().find("card \"Warlord\" has no art"), std::string::npos) << server.error_output();
}

}  // namespace
}  // namespace server::testing
