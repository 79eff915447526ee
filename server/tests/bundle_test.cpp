// The bundle the client loads: every picture and sound must decode (the
// client stops on a sound it cannot read), and every name the client looks
// up must be there.
#include "server_fixture.h"

#include "content/content.h"
#include "model/words.h"

#include <stb_image.h>
#include <stb_vorbis.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace server::testing {
namespace {

using common::model::GuiLang;
namespace fs = std::filesystem;

// The names the client expects in the bundle, read from the contract file and grouped by section.
struct Contract {
    std::vector<std::string> textures, sounds, translations;
    std::map<std::string, std::set<std::string>> placeholders;  // round ability → allowed {names}
};

// Skips blank lines and lines starting with '#'. A line starting with '[' switches the section,
// and lines in an unknown section are dropped. An unreadable file yields an empty contract.
Contract read_contract() {
    Contract c;
    std::ifstream in(fs::path(SERVER_TESTS_DIR) / "data/bundle_contract.txt");
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line;
            continue;
        }
        if (section == "[textures]")
            c.textures.push_back(line);
        else if (section == "[sounds]")
            c.sounds.push_back(line);
        else if (section == "[translations]")
            c.translations.push_back(line);
        else if (section == "[placeholders]") {
            // First word is the ability variant, the rest its allowed names. "X a b" maps X to {a,
            // b}, and a variant with no names still gets an empty entry.
            std::istringstream words(line);
            std::string variant, name;
            words >> variant;
            auto& names = c.placeholders[variant];
            while (words >> name) names.insert(name);
        }
    }
    return c;
}

void expect_media_decode(const content::Bundle& b) {
    for (const auto& [name, bytes] : b.file.textures) {
        int w = 0, h = 0, channels = 0;
        // Decoding always asks for 4 channels, so success means the whole image decodes; channels
        // reports what the file held.
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        EXPECT_NE(pixels, nullptr) << name << ".png: " << stbi_failure_reason();
        EXPECT_GT(w, 0) << name;
        EXPECT_GT(h, 0) << name;
        stbi_image_free(pixels);
    }
    for (const auto& [name, bytes] : b.file.sounds) {
        int channels = 0, rate = 0;
        short* samples = nullptr;
        int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &samples);
        EXPECT_GT(frames, 0) << name << ".ogg yields no samples";
        EXPECT_GT(channels, 0) << name;
        std::free(samples);
    }
}

// The {names} of a text, or nothing when its braces do not pair up.
std::optional<std::set<std::string>> placeholders_of(std::string_view text) {
    // Scans left to right. A '}' seen outside a pair, or a '{' whose next brace is not '}', means
    // unpaired. "a {x} {y}" gives {x, y}, "{x{y}" gives nothing, and "{}" gives an empty name.
    std::set<std::string> names;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') return std::nullopt;
        if (text[i] != '{') continue;
        size_t close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || text[close] != '}') return std::nullopt;
        names.emplace(text.substr(i + 1, close - i - 1));
        // Resumes after the closing brace, so the names between pairs are never scanned for
        // braces.
        i = close;
    }
    return names;
}

TEST(BundleTest, FixturePicturesAndSoundsDecode) {
    expect_media_decode(content::load_bundle(fixture_assets() / "bundle"));
}

TEST(BundleTest, ContractListIsWhole) {
    Contract c = read_contract();
    // The counts are pinned so that any line lost from or added to the contract file shows up
    // here.
    EXPECT_EQ(c.textures.size(), 30u);
    EXPECT_EQ(c.sounds.size(), 14u);
    // Each placeholder variant stands for two texts, its .title and .desc, so translations plus
    // twice the variants must total 77.
    EXPECT_EQ(c.translations.size() + 2 * c.placeholders.size(), 77u);
}

// The assets the server ships, once they are generated.
class ShippedBundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path textures = fs::path(SERVER_ASSETS_DIR) / "bundle/textures";
        // Skips every test of this fixture until generated textures exist; an empty directory
        // counts as absent.
        if (!fs::exists(textures) || fs::is_empty(textures)) GTEST_SKIP() << "the bundle is not generated yet";
        // The whole content is loaded anew for each test.
        content_ = std::make_unique<content::Content>(content::load_content(SERVER_ASSETS_DIR));
    }
    const content::Bundle& bundle() const { return content_->bundle; }
    const content::Catalogue& catalogue() const { return content_->catalogue; }
    const std::map<std::string, std::string>& english() const {
        // at throws if the bundle has no English translations.
        return bundle().file.translations.at(GuiLang::EN).texts;
    }

    std::unique_ptr<content::Content> content_;
};

TEST_F(ShippedBundleTest, EveryPictureAndSoundDecodes) { expect_media_decode(bundle()); }

TEST_F(ShippedBundleTest, CarriesEveryNameTheClientLooksUp) {
    Contract c = read_contract();
    std::set<std::string> sounds;
    for (const auto& [name, bytes] : bundle().file.sounds) sounds.insert(name);

    for (const auto& t : c.textures) EXPECT_TRUE(bundle().has_texture(t)) << "texture " << t;
    for (const auto& s : c.sounds) EXPECT_TRUE(sounds.contains(s)) << "sound " << s;
    for (const auto& k : c.translations) EXPECT_TRUE(english().contains(k)) << "text " << k;
    // Every variant with placeholders needs both its title and its description in English.
    for (const auto& [variant, names] : c.placeholders)
        for (const char* part : {".title", ".desc"})
            EXPECT_TRUE(english().contains("round_ability." + variant + part)) << variant << part;

    // Every catalogue card needs its art, unlisted ones included.
    for (const auto& card : catalogue().cards) EXPECT_TRUE(bundle().has_texture(card.get_tex_name())) << card.ty;
    for (const auto& item : catalogue().items) {
        // Item art is "item_" plus the snake-case type, e.g. the fixture's item_iron_ore.
        std::string tex = "item_" + common::model::to_snake_case(item.ty);
        EXPECT_TRUE(bundle().has_texture(tex)) << tex;
    }
    for (const auto& card : catalogue().cards) {
        if (!card.listed || card.ty == common::model::kPenaltyCardType) continue;
        // Listed, non-penalty cards need a showroom heading per tier, e.g. tier 3 needs "t3".
        std::string key = "t" + std::to_string(card.tier.value);
        EXPECT_TRUE(english().contains(key)) << "showroom heading " << key;
    }
}

TEST_F(ShippedBundleTest, RoundAbilityTextsUseOnlyTheNamesTheClientFillsIn) {
    Contract c = read_contract();
    // Checks every language, but a text that a language lacks is skipped rather than required.
    for (const auto& [lang, translations] : bundle().file.translations) {
        for (const auto& [variant, allowed] : c.placeholders) {
            SCOPED_TRACE(std::string(common::reflect::enum_name(lang)) + " " + variant);
            const auto& texts = translations.texts;
            if (auto it = texts.find("round_ability." + variant + ".desc"); it != texts.end()) {
                auto names = placeholders_of(it->second);
                ASSERT_TRUE(names.has_value()) << "unpaired braces in " << it->second;
                for (const auto& n : *names) EXPECT_TRUE(allowed.contains(n)) << "{" << n << "} in " << it->second;
            }
            if (auto it = texts.find("round_ability." + variant + ".title"); it != texts.end()) {
                // Titles may hold no brace at all, paired or not.
                EXPECT_EQ(it->second.find_first_of("{}"), std::string::npos) << "titles are not formatted";
            }
        }
    }
}

}  // namespace
}  // namespace server::testing
