// Card faces without a window: cache keys, the ground colours, where family
// icons and live numbers go, and the on-screen card and item records.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "card/card_face.h"
#include "card/render_card.h"

namespace card_layout_test {
namespace {

using namespace client::card;
using namespace common::model;

// Builds a Card with only its type and rarity set; every other field keeps its default, so each
// test changes just the fields it checks.
Card card_of(std::string ty, Rarity rarity) {
    Card card;
    card.ty = std::move(ty);
    card.rarity = rarity;
    return card;
}

// The string overload takes the type as given, while the RenderCard overload turns the CamelCase
// type into snake case. So "FireDragon" at Rare gives "_card_fire_dragon_rare" by both routes.
TEST(FaceKey, TypeAndRarityOnly) {
    EXPECT_EQ(face_key("fire_dragon", Rarity::Rare), "_card_fire_dragon_rare");

    RenderCard rare = RenderCard::of(card_of("FireDragon", Rarity::Rare), "a1");
    EXPECT_EQ(face_key(rare), "_card_fire_dragon_rare");

    // Bonuses, effects, families, names and flags do not enter the key.
    RenderCard other = rare;
    // Each of these fields now differs from `rare`, yet the key must stay the same, so cards that
    // differ only here share one key.
    other.card.attack_bonus = 5;
    other.card.kinds = {CardKind::Dragon, CardKind::Hero};
    other.card.effect = effect::DrawCards{2};
    other.card.name = "Smaug";
    other.show_kinds = true;
    other.id = "b2";
    EXPECT_EQ(face_key(other), face_key(rare));

    RenderCard epic = rare;
    epic.card.rarity = Rarity::Epic;
    EXPECT_EQ(face_key(epic), "_card_fire_dragon_epic");
    const Rarity all[] = {Rarity::Normal, Rarity::Legendary};
    EXPECT_EQ(face_key("imp", all[0]), "_card_imp_normal");
    EXPECT_EQ(face_key("imp", all[1]), "_card_imp_legendary");
}

// face_gradient picks a base colour from the card's families, and a Hero family gives a different
// base than a plain card. It derives the four corners from that base, and alpha stays 255.
TEST(FaceGround, CornerColoursFromTheBase) {
    Card plain = card_of("Imp", Rarity::Normal);
    Card hero = plain;
    hero.kinds = {CardKind::Hero};
    struct Case {
        const char* name;
        Card card;
        FaceGradient gradient;
    };
    // Each channel is truncated, not rounded: 241 x 0.9 = 216.9 gives 216, and 241 + 14 x 0.1 =
    // 242.4 gives 242. For the hero, 211 x 0.9 = 189.9 gives 189.
    const Case cases[] = {
        // base (241, 234, 214): x0.9, x0.85, then 10 % and 15 % of the way to white
        {"plain", plain, {{216, 210, 192, 255}, {204, 198, 181, 255}, {242, 236, 218, 255}, {243, 237, 220, 255}}},
        // hero base (178, 207, 211)
        {"hero", hero, {{160, 186, 189, 255}, {151, 175, 179, 255}, {185, 211, 215, 255}, {189, 214, 217, 255}}},
    };
    const auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    for (const Case& c : cases) {
        const FaceGradient g = face_gradient(c.card);
        EXPECT_TRUE(same(g.top_left, c.gradient.top_left)) << c.name;
        EXPECT_TRUE(same(g.bottom_left, c.gradient.bottom_left)) << c.name;
        EXPECT_TRUE(same(g.top_right, c.gradient.top_right)) << c.name;
        EXPECT_TRUE(same(g.bottom_right, c.gradient.bottom_right)) << c.name;
    }
}

// Icons stack 40 apart around a centre of 176.5, so top = 176.5 + 40 x (index - (count - 1) / 2);
// for three icons, index 0 sits at 136.5. Exact equality holds because every value is a multiple
// of 0.5, which a float stores exactly.
TEST(FaceKindIcons, CentredOnTheArtAndFortyApart) {
    EXPECT_EQ(kind_icon_top(1, 0), 176.5f);
    EXPECT_EQ(kind_icon_top(2, 0), 156.5f);
    EXPECT_EQ(kind_icon_top(2, 1), 196.5f);
    EXPECT_EQ(kind_icon_top(3, 0), 136.5f);
    EXPECT_EQ(kind_icon_top(3, 1), 176.5f);
    EXPECT_EQ(kind_icon_top(3, 2), 216.5f);
}

// The box's top-left is the card's corner plus a fixed (8, 40) at every scale. The card measures
// 256 x 392 times the scale, the plain box is 50 times the scale, and the debuff box mirrors the
// attack box across the card's vertical centre. A raised value gets a bigger box and font and
// moves 10 toward the centre; a lowered one, 6 - 8 = -2, keeps the plain look.
TEST(CardNumbers, BoxesFontsAndTexts) {
    struct Case {
        const char* name;
        float scale;
        std::int64_t attack_bonus;
        std::int64_t debuff_bonus;
        NumberBox attack;
        NumberBox debuff;
    };
    // A Rare card of attack 3, debuff 1 at (500, 400): quality 6 + bonus, 2 + bonus.
    const Case cases[] = {
        // w = 128, h = 196: anchors (500 - 64 + 8 + 12.5, 400 - 98 + 40 + 12.5) and mirrored
        {"scale 0.5, no bonus",
         0.5f,
         0,
         0,
         {{444, 342}, {25, 25}, "play-20", "6"},
         {{531, 342}, {25, 25}, "play-20", "2"}},
        {"a raised attack is larger and pulled inwards",
         0.5f,
         1,
         0,
         {{456.5f - 32.5f + 10, 354.5f - 32.5f}, {65, 65}, "play-34", "7"},
         {{531, 342}, {25, 25}, "play-20", "2"}},
        {"a raised debuff moves left",
         0.5f,
         0,
         2,
         {{444, 342}, {25, 25}, "play-20", "6"},
         {{543.5f - 32.5f - 10, 354.5f - 32.5f}, {65, 65}, "play-34", "4"}},
        {"a lowered number keeps the plain box",
         0.5f,
         -8,
         0,
         {{444, 342}, {25, 25}, "play-20", "-2"},
         {{531, 342}, {25, 25}, "play-20", "2"}},
        // w = 256, h = 392: anchors (500 - 128 + 8 + 25, 400 - 196 + 40 + 25)
        {"scale 1", 1.0f, 0, 0, {{380, 244}, {50, 50}, "play-40", "6"}, {{570, 244}, {50, 50}, "play-40", "2"}},
        // no font that large is loaded: drawing leaves these out
        {"scale 2.3",
         2.3f,
         0,
         0,
         {{500 - 294.4f + 8, 400 - 450.8f + 40}, {115, 115}, "play-92", "6"},
         {{500 + 294.4f - 8 - 115, 400 - 450.8f + 40}, {115, 115}, "play-92", "2"}},
    };
    for (const Case& c : cases) {
        Card card = card_of("Imp", Rarity::Rare);
        card.attack = 3;
        card.debuff = 1;
        card.attack_bonus = c.attack_bonus;
        card.debuff_bonus = c.debuff_bonus;
        RenderCard render = RenderCard::of(card, "x");
        render.position = {500, 400};
        render.scale = c.scale;
        const CardNumbers numbers = card_numbers(render);
        // Pairing the result, the expected box and a label in tuples runs the same six checks over
        // both numbers.
        for (const auto& [got, want, which] :
             {std::tuple{numbers.attack, c.attack, "attack"}, std::tuple{numbers.debuff, c.debuff, "debuff"}}) {
            // Positions are float sums such as 500 - 294.4 + 8, so they are compared within 1e-3
            // rather than exactly.
            EXPECT_NEAR(got.position.x, want.position.x, 1e-3) << c.name << ": " << which;
            EXPECT_NEAR(got.position.y, want.position.y, 1e-3) << c.name << ": " << which;
            EXPECT_NEAR(got.size.x, want.size.x, 1e-3) << c.name << ": " << which;
            EXPECT_NEAR(got.size.y, want.size.y, 1e-3) << c.name << ": " << which;
            EXPECT_EQ(got.font, want.font) << c.name << ": " << which;
            EXPECT_EQ(got.text, want.text) << c.name << ": " << which;
        }
    }
}

// At rotation 180 each anchor turns half a circle about the card's position. The unrotated attack
// anchor (405, 269), which is (500 - 95, 400 - 131), lands at (595, 531), and the debuff anchor
// (595, 269) lands at (405, 531).
TEST(CardNumbers, AnchorsTurnWithTheCard) {
    RenderCard render = RenderCard::of(card_of("Imp", Rarity::Normal), "x");
    render.position = {500, 400};
    render.scale = 1.0f;
    render.rotation = 180;
    const CardNumbers numbers = card_numbers(render);
    // Upside down, the attack corner is at the bottom right: anchor (500 + 95, 400 + 131).
    const Point attack_centre = numbers.attack.position + numbers.attack.size * 0.5f;
    EXPECT_NEAR(attack_centre.x, 595, 1e-3);
    EXPECT_NEAR(attack_centre.y, 531, 1e-3);
    const Point debuff_centre = numbers.debuff.position + numbers.debuff.size * 0.5f;
    EXPECT_NEAR(debuff_centre.x, 405, 1e-3);
    EXPECT_NEAR(debuff_centre.y, 531, 1e-3);
}

// RenderCard::of derives tex_name "ice_elf" and name "Ice Elf" from the type "IceElf". The
// remaining checks pin every starting field a new card must have.
TEST(RenderCard, NewCardDefaultsAndTransition) {
    Card card = card_of("IceElf", Rarity::Epic);
    RenderCard render = RenderCard::of(card, "abc");
    EXPECT_EQ(render.id, "abc");
    EXPECT_EQ(render.tex_name, "ice_elf");
    EXPECT_EQ(render.name, "Ice Elf");
    EXPECT_FALSE(render.origin || render.destination || render.shader);
    EXPECT_TRUE(render.arrival_actions.empty());
    EXPECT_TRUE(render.animation.is<client::anim::motion::Idle>());
    EXPECT_EQ(render.position, (Point{0, 0}));
    EXPECT_EQ(render.rotation, 0);
    EXPECT_EQ(render.scale, 0.5f);
    EXPECT_TRUE(render.shadow);
    EXPECT_FALSE(render.hovered || render.dragged || render.show_kinds || render.leaving || render.faded);
    EXPECT_EQ(render.visible, 1);
    EXPECT_EQ(render.hover_level, 1);

    const Id player{"p1"};
    // transition sets origin and destination on the card it is called on and returns a copy of the
    // card as it is at that point.
    const RenderCard copy = render.transition(location::Hand{player}, location::Row{player});
    EXPECT_EQ(render.origin, Location(location::Hand{player}));
    EXPECT_EQ(render.destination, Location(location::Row{player}));
    EXPECT_EQ(copy.destination, render.destination);
    render.transition(location::Row{player}, location::Void{});
    EXPECT_EQ(render.destination, Location(location::Void{}));
    EXPECT_EQ(copy.destination, Location(location::Row{player}));  // the copy is its own
}

// While the card moves toward (100, 50), its arrival actions do not run; one tick of 1/60 s is
// enough for it to arrive in this setup.
TEST(RenderCard, ArrivalThenTick) {
    RenderCard render = RenderCard::of(card_of("Imp", Rarity::Normal), "x");
    render.recalculate_animation({100, 50, 0, 0.5f}, std::nullopt, {0, 0}, {0, 0.5f}, 0.0f);
    render.arrival_actions = {client::anim::kArrivalWander};
    EXPECT_FALSE(render.run_arrival_actions());  // still on its way
    render.tick_animation(1.0f / 60);
    EXPECT_EQ(render.position, (Point{100, 50}));
    // Once run, kArrivalWander replaces the motion with Wander, and the final position stays where
    // the card arrived.
    EXPECT_TRUE(render.run_arrival_actions());
    EXPECT_EQ(render.animation.get_final_pos(), (Point{100, 50}));
    EXPECT_TRUE(render.animation.is<client::anim::motion::Wander>());
}

// The CamelCase item type gives both names: snake case with an "item_" prefix for the texture, and
// spaced words for display. The second constructor argument becomes the count.
TEST(RenderCraftItem, NamesFromTheItemType) {
    const RenderCraftItem item(CraftItem{"DragonScale", Tier{2}, std::nullopt}, 7);
    EXPECT_EQ(item.tex_name, "item_dragon_scale");
    EXPECT_EQ(item.name, "Dragon Scale");
    EXPECT_EQ(item.count, 7u);
}

}  // namespace
}  // namespace card_layout_test
