// Card faces drawn for real and read back: the composed picture, the face
// cache, the live numbers, shadows, shaders and the card back. The art and
// icons are flat colours so that each part of the face is recognisable.
#include <gtest/gtest.h>

#include <vector>

#include "card/card_face.h"
#include "card_window_env.h"
#include "render/renderer.h"

namespace card_face_window_test {
namespace {

using namespace card_test;
using namespace client::card;
using namespace common::model;
using client::renderer::Rect;
using client::renderer::rl;

constexpr Color kBackground{255, 255, 255, 255};
constexpr Color kArt{40, 80, 200, 255};
constexpr Color kBorder{230, 30, 30, 255};
constexpr Color kKindIcon{20, 200, 60, 255};
constexpr Color kBack{200, 0, 200, 255};
constexpr Color kRare{0, 112, 221, 255};

// Draws `card` at scale 1 in the middle of the window; face pixels are then
// read at (kFaceLeft + fx, kFaceTop + fy).
constexpr Point kCentre{512, 384};
constexpr int kFaceLeft = 384;
constexpr int kFaceTop = 188;

class WindowCardFace : public WindowCardTest {
  protected:
    static void SetUpTestSuite() {
        WindowCardTest::SetUpTestSuite();
        if (!IsWindowReady()) return;
        for (const char* art :
             {"layout_art", "cache_art", "number_art", "shader_art", "clip_art", "kinds_art", "wall_art"}) {
            add_solid_texture(art, kArt);
        }
        add_solid_texture("wall_art_b", {200, 160, 40, 255});
        add_solid_texture("wall_art_c", {120, 40, 120, 255});
        add_solid_texture("border", kBorder);
        add_solid_texture("card_back", kBack);
        for (const char* kind : {"kind_demon", "kind_dragon", "kind_hero", "kind_elf"}) {
            add_solid_texture(kind, kKindIcon);
        }
    }

    static RenderCard card(const std::string& tex_name, Rarity rarity) {
        Card model;
        model.ty = tex_name;
        model.rarity = rarity;
        RenderCard render(model, "test", tex_name, "Sample");
        render.position = kCentre;
        render.scale = 1.0f;
        render.shadow = false;
        return render;
    }

    static Color face_pixel(Image image, int fx, int fy) { return GetImageColor(image, kFaceLeft + fx, kFaceTop + fy); }
};

TEST_F(WindowCardFace, ComposedFaceLayout) {
    RenderCard sample = card("layout_art", Rarity::Rare);
    Image image = frame(kBackground, [&] { render_card(rl(), sample); });

    EXPECT_TRUE(near_color(face_pixel(image, 128, 164), kArt, 2)) << "art centre " << face_pixel(image, 128, 164);
    // Upright: the art fills the upper part and the caption area below the border is free of it.
    EXPECT_TRUE(near_color(face_pixel(image, 128, 50), kArt, 2)) << face_pixel(image, 128, 50);
    EXPECT_FALSE(near_color(face_pixel(image, 200, 320), kArt, 30)) << face_pixel(image, 200, 320);
    EXPECT_TRUE(near_color(face_pixel(image, 128, 288), kBorder, 2)) << "border " << face_pixel(image, 128, 288);
    EXPECT_TRUE(near_color(face_pixel(image, 3, 200), kRare, 2)) << "frame " << face_pixel(image, 3, 200);
    EXPECT_TRUE(near_color(face_pixel(image, 252, 200), kRare, 2)) << "frame " << face_pixel(image, 252, 200);
    // The canvas starts transparent: outside the rounded frame the table shows through.
    EXPECT_TRUE(near_color(face_pixel(image, 0, 0), kBackground, 2)) << face_pixel(image, 0, 0);

    // The ground is a gradient between the corner colours of the base.
    const Color ground = face_pixel(image, 200, 360);
    EXPECT_TRUE(ground.r >= 203 && ground.r <= 244 && ground.g >= 197 && ground.g <= 238 && ground.b >= 180 &&
                ground.b <= 221)
        << ground;

    // The name in the rarity colour above the art, "No effect" in ink below it.
    EXPECT_GT(count_near(image, kFaceLeft + 60, kFaceTop + 8, 136, 26, kRare, 40), 40);
    EXPECT_GT(count_near(image, kFaceLeft + 16, kFaceTop + 310, 100, 22, kInk, 60), 40);
    UnloadImage(image);
}

TEST_F(WindowCardFace, EffectCaptionAndDescription) {
    struct Case {
        const char* name;
        bool trigger;
    };
    for (const Case c : {Case{"with trigger", true}, Case{"without trigger", false}}) {
        RenderCard sample = card("layout_art", Rarity::Normal);
        sample.card.effect = effect::DrawCards{2};
        if (c.trigger) sample.card.trigger = EffectTrigger::EachTurn;
        rl().textures.erase(face_key(sample));  // each case composes its own face
        Image image = frame(kBackground, [&] { render_card(rl(), sample); });
        const int caption = count_near(image, kFaceLeft + 16, kFaceTop + 296, 110, 22, kInk, 60);
        if (c.trigger) {
            EXPECT_GT(caption, 40) << c.name;
        } else {
            EXPECT_EQ(caption, 0) << c.name;
        }
        // "Draw 2 cards from your" on the first line, "deck" on the second.
        EXPECT_GT(count_near(image, kFaceLeft + 24, kFaceTop + 324, 180, 18, kInk, 60), 60) << c.name;
        EXPECT_GT(count_near(image, kFaceLeft + 24, kFaceTop + 344, 40, 18, kInk, 60), 15) << c.name;
        EXPECT_EQ(count_near(image, kFaceLeft + 80, kFaceTop + 344, 100, 18, kInk, 60), 0) << c.name;
        UnloadImage(image);
    }
}

TEST_F(WindowCardFace, CacheIsKeyedByTypeAndRarityAndFilledOnFirstDraw) {
    auto& r = rl();
    RenderCard rare = card("cache_art", Rarity::Rare);
    ASSERT_FALSE(r.textures.contains("_card_cache_art_rare"));
    const std::uint64_t bytes = r.card_texture_bytes;
    const std::size_t textures = r.textures.size();

    // Composed and drawn in the same call.
    Image image = frame(kBackground, [&] { render_card(r, rare); });
    EXPECT_TRUE(near_color(face_pixel(image, 128, 164), kArt, 2));
    UnloadImage(image);
    EXPECT_TRUE(r.textures.contains("_card_cache_art_rare"));
    EXPECT_EQ(r.card_texture_bytes, bytes + 256 * 392 * 4);
    EXPECT_FALSE(r.card_canvas) << "the canvas lives only while a face is composed";

    // Another copy with other numbers, families and flags shares the face.
    RenderCard twin = rare;
    twin.card.attack_bonus = 4;
    twin.card.kinds = {CardKind::Demon};
    twin.show_kinds = true;
    twin.id = "other";
    (void)frame(kBackground, [&] { render_card(r, twin); });
    EXPECT_EQ(r.textures.size(), textures + 1);

    RenderCard epic = rare;
    epic.card.rarity = Rarity::Epic;
    image = frame(kBackground, [&] { render_card(r, epic); });
    EXPECT_TRUE(near_color(face_pixel(image, 3, 200), {163, 53, 238, 255}, 2)) << face_pixel(image, 3, 200);
    UnloadImage(image);
    EXPECT_TRUE(r.textures.contains("_card_cache_art_epic"));
    EXPECT_EQ(r.textures.size(), textures + 2);
    EXPECT_EQ(r.card_texture_bytes, bytes + 2 * 256 * 392 * 4);
}

TEST_F(WindowCardFace, TheFirstCompositionDecidesTheFamilyIcons) {
    auto& r = rl();
    struct Case {
        const char* name;
        Rarity rarity;
        bool first_with_kinds;
    };
    for (const Case c : {Case{"composed plain first", Rarity::Normal, false},
                         Case{"composed for the showroom first", Rarity::Legendary, true}}) {
        RenderCard first = card("kinds_art", c.rarity);
        first.card.kinds = {CardKind::Dragon};
        first.show_kinds = c.first_with_kinds;
        create_card_texture(r, first);

        RenderCard later = first;
        later.show_kinds = !c.first_with_kinds;
        Image image = frame(kBackground, [&] { render_card(r, later); });
        // One family: an icon at (8, 176.5), 32 x 32, over the art.
        const Color icon = face_pixel(image, 24, 192);
        EXPECT_EQ(near_color(icon, kKindIcon, 3), c.first_with_kinds) << c.name << " " << icon;
        EXPECT_EQ(near_color(icon, kArt, 3), !c.first_with_kinds) << c.name << " " << icon;
        UnloadImage(image);
    }
}

// A frame's faces composed together (as the main menu's wall is) come out as
// the same pixels as faces composed one at a time by the first draw of each,
// at full size and reduced (where the mipmaps show), however many there are;
// of two cards of one key the first decides the face.
TEST_F(WindowCardFace, FacesComposedTogetherMatchFacesComposedOneAtATime) {
    auto& r = rl();
    struct Case {
        Rarity rarity;
        bool kinds_shown;
        bool effect;
        Point at;
        float scale;
    };
    const Case cases[] = {
        {Rarity::Normal, false, false, {150, 200}, 0.5625f},
        {Rarity::Epic, false, true, {320, 200}, 0.5625f},
        {Rarity::Legendary, true, false, {490, 200}, 0.5625f},
        {Rarity::Legendary, false, true, {660, 200}, 0.5625f},  // the key of the card before
        {Rarity::Rare, true, true, {820, 520}, 1.0f},
        {Rarity::Normal, false, false, {150, 560}, 0.25f},
        {Rarity::Epic, false, true, {320, 560}, 0.125f},
    };
    std::vector<RenderCard> wall;
    for (const Case& c : cases) {
        RenderCard shown = card("wall_art", c.rarity);
        shown.card.kinds = {CardKind::Dragon, CardKind::Elf};
        shown.show_kinds = c.kinds_shown;
        if (c.effect) shown.card.effect = effect::DrawCards{2};
        shown.position = c.at;
        shown.scale = c.scale;
        wall.push_back(shown);
    }
    // Two more arts in every rarity: more faces than are laid out at once.
    for (int i = 0; i < 8; ++i) {
        RenderCard shown = card(i < 4 ? "wall_art_b" : "wall_art_c", kAllRarities[i % 4]);
        shown.position = {1000.0f + static_cast<float>(i % 4) * 150.0f, i < 4 ? 200.0f : 520.0f};
        shown.scale = i % 2 == 0 ? 0.5625f : 0.3f;
        wall.push_back(shown);
    }
    const auto forget_faces = [&] {
        for (const RenderCard& shown : wall) {
            if (const auto face = r.textures.find(face_key(shown)); face != r.textures.end()) {
                r.release_texture(face->second);
                r.textures.erase(face);
            }
        }
    };

    forget_faces();
    Image one_at_a_time = frame(kBackground, [&] {
        for (const RenderCard& shown : wall) render_card(r, shown);
    });
    forget_faces();
    Image together = frame(kBackground, [&] {
        compose_faces(r, wall);
        for (const RenderCard& shown : wall) render_card(r, shown);
    });

    ASSERT_EQ(together.width, one_at_a_time.width);
    ASSERT_EQ(together.height, one_at_a_time.height);
    int differing = 0;
    for (int y = 0; y < together.height; ++y) {
        for (int x = 0; x < together.width; ++x) {
            if (!near_color(GetImageColor(together, x, y), GetImageColor(one_at_a_time, x, y), 0)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // The reduced cards were drawn from complete mipmaps: the art shows, not black.
    EXPECT_TRUE(near_color(GetImageColor(together, 320, 556), kArt, 8)) << GetImageColor(together, 320, 556);
    UnloadImage(together);
    UnloadImage(one_at_a_time);
}

TEST_F(WindowCardFace, IconsStackFortyPixelsApart) {
    RenderCard showroom = card("kinds_art", Rarity::Rare);
    showroom.card.kinds = {CardKind::Demon, CardKind::Elf, CardKind::Hero};  // hero: the blue-grey ground
    showroom.show_kinds = true;
    Image image = frame(kBackground, [&] { render_card(rl(), showroom); });
    for (const int top : {137, 177, 217}) {
        EXPECT_TRUE(near_color(face_pixel(image, 24, top + 15), kKindIcon, 3)) << top;
        // between two icons the art shows
        EXPECT_TRUE(near_color(face_pixel(image, 24, top - 5), kArt, 3)) << top;
    }
    EXPECT_TRUE(near_color(face_pixel(image, 24, 254), kArt, 3));
    UnloadImage(image);
}

TEST_F(WindowCardFace, AFaceComposedInsideAClipIsWhole) {
    auto& r = rl();
    RenderCard clipped = card("clip_art", Rarity::Normal);
    // The first draw happens inside a small clip elsewhere on screen, as in a
    // scrolled list: nothing shows, but the cached face must be complete.
    Image image = frame(kBackground, [&] {
        r.begin_scissor_mode({0, 0, 50, 50});
        render_card(r, clipped);
        r.end_scissor_mode();
    });
    EXPECT_TRUE(near_color(face_pixel(image, 128, 164), kBackground, 0));
    UnloadImage(image);

    image = frame(kBackground, [&] { render_card(r, clipped); });
    EXPECT_TRUE(near_color(face_pixel(image, 128, 164), kArt, 2)) << face_pixel(image, 128, 164);
    EXPECT_TRUE(near_color(face_pixel(image, 128, 288), kBorder, 2)) << face_pixel(image, 128, 288);
    EXPECT_GT(count_near(image, kFaceLeft + 16, kFaceTop + 310, 100, 22, kInk, 60), 40);
    UnloadImage(image);
}

TEST_F(WindowCardFace, NumbersSitInTheTopCornersAndTurnWithTheCard) {
    struct Case {
        const char* name;
        float rotation;
        std::int64_t attack_bonus;
        Rect attack_box;  // screen area where green must show
        Rect debuff_box;
    };
    // At scale 1 the anchors are 95 px either side of the centre and 131 px above it.
    const Case cases[] = {
        {"upright", 0, 0, {392, 228, 50, 50}, {582, 228, 50, 50}},
        {"upside down", 180, 0, {582, 490, 50, 50}, {392, 490, 50, 50}},
        {"raised attack, larger and pulled inwards", 0, 3, {392, 220, 65, 65}, {582, 228, 50, 50}},
    };
    for (const Case& c : cases) {
        RenderCard numbered = card("number_art", Rarity::Normal);
        numbered.card.attack = 7;
        numbered.card.debuff = 3;
        numbered.card.attack_bonus = c.attack_bonus;
        numbered.rotation = c.rotation;
        Image image = frame(kBackground, [&] { render_card(rl(), numbered); });
        const auto count = [&](Rect box, Color color) {
            return count_near(image, static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w),
                              static_cast<int>(box.h), color, 40);
        };
        EXPECT_GT(count(c.attack_box, kAttackGreen), 30) << c.name;
        EXPECT_GT(count(c.debuff_box, kDebuffRed), 30) << c.name;
        EXPECT_EQ(count(c.attack_box, kDebuffRed), 0) << c.name;
        EXPECT_EQ(count(c.debuff_box, kAttackGreen), 0) << c.name;
        // the ink shadow shows as a one-pixel rim below and right of the digits
        EXPECT_GT(count(c.attack_box, kInk), 2) << c.name;
        UnloadImage(image);
    }
}

TEST_F(WindowCardFace, ShaderInEffectIsTheLastSwitchedOn) {
    struct Case {
        const char* name;
        bool hovered;
        bool faded;
        const char* own_shader;
        Color art;
    };
    const Case cases[] = {
        {"plain", false, false, nullptr, kArt},
        {"hovered: select brightens by 1.15", true, false, nullptr, {46, 92, 230, 255}},
        {"faded: rgb x 0.55", false, true, nullptr, {22, 44, 110, 255}},
        {"hovered and faded: fade", true, true, nullptr, {22, 44, 110, 255}},
        {"own shader over fade", false, true, "grayscale", {82, 82, 82, 255}},
    };
    for (const Case& c : cases) {
        RenderCard shaded = card("shader_art", Rarity::Normal);
        shaded.hovered = c.hovered;
        shaded.faded = c.faded;
        if (c.own_shader) shaded.shader = CardShader{c.own_shader, {}};
        Image image = frame(kBackground, [&] {
            render_card(rl(), shaded);
            DrawRectangle(0, 0, 20, 20, kArt);  // after the card, drawn with the default shader again
        });
        EXPECT_TRUE(near_color(face_pixel(image, 128, 164), c.art, 3)) << c.name << " " << face_pixel(image, 128, 164);
        EXPECT_TRUE(near_color(GetImageColor(image, 10, 10), kArt, 0)) << c.name;
        UnloadImage(image);
    }
}

TEST_F(WindowCardFace, ShadowFollowsTheCardOffsetOnScreen) {
    RenderCard shadowed = card("layout_art", Rarity::Rare);
    shadowed.scale = 0.5f;  // 128 x 196 around the centre
    for (const bool shadow : {true, false}) {
        shadowed.shadow = shadow;
        Image image = frame(kBackground, [&] { render_card(rl(), shadowed); });
        // below the bottom-right corner, inside the 10 px offset
        const Color below = GetImageColor(image, 512 + 64 + 4, 384 + 98 + 5);
        const Color expected = shadow ? Color{159, 159, 159, 255} : kBackground;
        EXPECT_TRUE(near_color(below, expected, 3)) << shadow << " " << below;
        // the left of the card casts nothing
        EXPECT_TRUE(near_color(GetImageColor(image, 512 - 64 - 3, 384), kBackground, 0)) << shadow;
        UnloadImage(image);
    }
}

TEST_F(WindowCardFace, CardBackTurnsAboutItsTopLeftCorner) {
    struct Case {
        const char* name;
        float rotation;
        Point inside;
        Point outside;
    };
    // Centred on (300, 300) at scale 0.5: 128 x 196 from (236, 202).
    const Case cases[] = {
        {"upright", 0, {300, 300}, {230, 300}},
        {"a quarter turn clockwise lies left of the corner", 90, {138, 266}, {300, 300}},
    };
    for (const Case& c : cases) {
        Image image = frame(kBackground, [&] { render_card_back(rl(), 300, 300, 0.5f, c.rotation); });
        const auto at = [&](Point p) { return GetImageColor(image, static_cast<int>(p.x), static_cast<int>(p.y)); };
        EXPECT_TRUE(near_color(at(c.inside), kBack, 2)) << c.name << " " << at(c.inside);
        EXPECT_TRUE(near_color(at(c.outside), kBackground, 0)) << c.name << " " << at(c.outside);
        UnloadImage(image);
    }
}

}  // namespace
}  // namespace card_face_window_test
