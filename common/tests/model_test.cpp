/*
 * Checks the model layer's arithmetic and bookkeeping through table-driven GoogleTest cases:
 * rarity scaling of numbers and card effects, saturating float-to-integer conversion, random ids,
 * result text, word-case conversion and the card and item collections. Each table row pairs an
 * input with the value the model must give, and the row comments carry the worked numbers. In the
 * collections, a sorted map holds the authoritative state and a list sits beside it; several tests
 * check when that list is rebuilt from the map and in what order. One test uses the compact codec
 * to pin the byte width of location variants.
 */
#include "model/collections.h"
#include "model/words.h"
#include "protocol/compact/codec.h"
#include "test_printers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace common::model;
namespace compact = common::protocol::compact;

// kMax and kMin probe the saturation edges: any scaled value that would leave the int64 range must
// clamp to one of them instead of wrapping.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// ---- rarity scales -------------------------------------------------------------

TEST(RarityScale, Table) {
    // In each row, scale is the plain rarity multiple and soft is the softer score scale worked
    // out in float. The rows imply multipliers of 1, 2, 3 and 4 for the plain scale and 1, 1.5, 2
    // and 3 for the soft one.
    struct Case {
        Rarity rarity;
        int64_t value;
        int64_t scale;
        int64_t soft;
    };
    // Last row: kMax / 2 + 1 is 2^62. Doubling it overflows, so the plain scale saturates to kMax.
    // For the soft scale, 1.5 × 2^62 = 3 × 2^61 = 6917529027641081856 still fits and is exact in
    // float, because it is a small multiple of a power of two.
    const Case cases[] = {
        {Rarity::Normal, 5, 5, 5},
        {Rarity::Rare, 5, 10, 8},  // soft: 7.5 rounds away from zero
        {Rarity::Epic, 5, 15, 10},
        {Rarity::Legendary, 5, 20, 15},
        {Rarity::Rare, -3, -6, -5},  // soft: -4.5 rounds away from zero
        {Rarity::Rare, -5, -10, -8},
        {Rarity::Legendary, -2, -8, -6},
        {Rarity::Rare, 3, 6, 5},
        // Normal never passes through a float.
        {Rarity::Normal, 16777217, 16777217, 16777217},
        {Rarity::Normal, kMax, kMax, kMax},
        {Rarity::Normal, kMin, kMin, kMin},
        // The soft scale works in 32-bit floats: 2^24 + 1 loses its last bit first.
        {Rarity::Epic, 16777217, 50331651, 33554432},
        // Both saturate instead of wrapping.
        {Rarity::Rare, kMax, kMax, kMax},
        {Rarity::Legendary, kMax, kMax, kMax},
        {Rarity::Epic, kMin, kMin, kMin},
        {Rarity::Rare, kMax / 2 + 1, kMax, 6917529027641081856},
    };
    // SCOPED_TRACE labels a failure with the rarity and value, since otherwise the rows of one
    // loop cannot be told apart in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rarity_text(c.rarity) << " " << c.value);
        EXPECT_EQ(rarity_scale(c.rarity, c.value), c.scale);
        EXPECT_EQ(rarity_score_scale_soft(c.rarity, c.value), c.soft);
    }
}

// saturating_i64 maps NaN to 0 and clamps out-of-range values to the nearest bound.
// 9223372036854775808.0 is 2^63, one past kMax, so it clamps; −2^63 equals kMin exactly. In-range
// values truncate toward zero, so −2.9 becomes −2.
TEST(RarityScale, SaturatingConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(saturating_i64(nan), 0);
    EXPECT_EQ(saturating_i64(inf), kMax);
    EXPECT_EQ(saturating_i64(-inf), kMin);
    EXPECT_EQ(saturating_i64(9223372036854775808.0), kMax);
    EXPECT_EQ(saturating_i64(-9223372036854775808.0), kMin);
    EXPECT_EQ(saturating_i64(-2.9), -2);
    // The 32-bit variant keeps the same rules with int32 bounds; ±3e9 lies beyond ±2^31 and
    // clamps.
    EXPECT_EQ(saturating_i32(nan), 0);
    EXPECT_EQ(saturating_i32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(saturating_i32(-3e9), std::numeric_limits<int32_t>::min());
}

// ---- identifiers and results ----------------------------------------------------

TEST(IdRandom, SevenAsciiLettersOfBothCases) {
    // Across 200 draws both letter cases must appear at least once, so a generator limited to one
    // case fails here even though each single id would pass the per-character check.
    bool saw_upper = false, saw_lower = false;
    for (int i = 0; i < 200; ++i) {
        const Id id = Id::random();
        ASSERT_EQ(id.text.size(), 7u) << id.text;
        for (char c : id.text) {
            ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << id.text;
            saw_upper |= c >= 'A' && c <= 'Z';
            saw_lower |= c >= 'a' && c <= 'z';
        }
    }
    EXPECT_TRUE(saw_upper);
    EXPECT_TRUE(saw_lower);
    // Two fresh ids are expected to differ.
    EXPECT_NE(Id::random(), Id::random());
}

// game_result_text answers from the viewpoint of the given id. A draw reads "Draw" for anyone. A
// winner reads "Win" only when its id equals the viewer's exactly. Every other viewer reads
// "Lose", including an empty id and the same letters in another case.
TEST(GameResultText, FromThePlayersPointOfView) {
    struct Case {
        GameResult result;
        const char* me;
        const char* text;
    };
    const Case cases[] = {
        {result::Draw{}, "abc", "Draw"},
        {result::Winner{Id::of("abc"), 5, 3}, "abc", "Win"},
        {result::Winner{Id::of("abc"), 5, 3}, "xyz", "Lose"},
        {result::Winner{Id::of("abc"), 5, 3}, "ABC", "Lose"},  // ids compare byte for byte
        {result::Winner{Id::of("abc"), 5, 3}, "", "Lose"},
    };
    for (const Case& c : cases) EXPECT_EQ(game_result_text(c.result, Id::of(c.me)), c.text) << c.me;
}

// Void and Mouse carry no player and encode as a single tag byte, while Row is followed by its
// player id. Decoding a buffer with a trailing byte stops after the one-byte variant, so consumed
// is 1 and the rest is left unread.
TEST(LocationEncoding, VariantsWithoutPlayerAreOneByte) {
    using namespace location;
    EXPECT_EQ(compact::encode(Location{Void{}}), (std::vector<uint8_t>{0x03}));
    EXPECT_EQ(compact::encode(Location{Mouse{}}), (std::vector<uint8_t>{0x04}));
    EXPECT_EQ(compact::encode(Location{Row{Id::of("p")}}), (std::vector<uint8_t>{0x02, 0x01, 'p'}));
    auto back = compact::decode<Location>(std::vector<uint8_t>{0x04, 0x99});
    ASSERT_TRUE(back.value);
    EXPECT_EQ(*back.value, Location{Mouse{}});
    EXPECT_EQ(back.consumed, 1u);
}

// ---- names of types ---------------------------------------------------------------

TEST(WordCase, SplitsAtEveryBoundary) {
    // Words split at lower-to-upper, letter-to-digit and digit-to-letter changes, and at the last
    // capital of an acronym run that precedes a lowercase letter, so HTMLParser gives Html Parser
    // and ABc gives A Bc. Underscores, spaces and hyphens also split; runs of them collapse and
    // are trimmed at both ends. Title case capitalises only each word's first letter, so ABC
    // becomes Abc.
    struct Case {
        const char* text;
        const char* title;
        const char* snake;
    };
    const Case cases[] = {
        {"FireDragon", "Fire Dragon", "fire_dragon"},  // lower → upper
        {"IceElf", "Ice Elf", "ice_elf"},
        {"Orc2Warrior", "Orc 2 Warrior", "orc_2_warrior"},  // lower → digit, digit → upper
        {"ABC1", "Abc 1", "abc_1"},                         // upper → digit
        {"x2y", "X 2 Y", "x_2_y"},                          // digit → lower
        {"2Dragons", "2 Dragons", "2_dragons"},             // digit → upper
        {"HTMLParser", "Html Parser", "html_parser"},       // end of an acronym
        {"under_score", "Under Score", "under_score"},
        {"with space", "With Space", "with_space"},
        {"kebab-case", "Kebab Case", "kebab_case"},
        {"ABC", "Abc", "abc"},
        {"ABc", "A Bc", "a_bc"},
        {"__lead--and  trail_", "Lead And Trail", "lead_and_trail"},
        {"Penalty", "Penalty", "penalty"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_title_case(c.text), c.title);
        EXPECT_EQ(to_snake_case(c.text), c.snake);
    }
}

// get_name shows the title-cased type until name is set, then shows name exactly as given.
// get_tex_name always derives from ty in snake case, so setting a name never changes the texture
// name.
TEST(CardNames, NameOverridesType) {
    Card card;
    card.ty = "IceElf";
    EXPECT_EQ(card.get_name(), "Ice Elf");
    EXPECT_EQ(card.get_tex_name(), "ice_elf");
    card.name = "frost_thing";
    EXPECT_EQ(card.get_name(), "frost_thing");
    EXPECT_EQ(card.get_tex_name(), "ice_elf");
}

// ---- card values -------------------------------------------------------------------

Card card_of(Rarity rarity, std::set<CardKind> kinds) {
    // card_of gives a card whose rarity and kinds are the only inputs the quality and effect
    // tables vary.
    Card c;
    c.ty = "Test";
    c.rarity = rarity;
    c.kinds = std::move(kinds);
    return c;
}

// Quality is the base scaled by the plain rarity multiple plus the unscaled bonus. For example,
// Rare 5 + 3 gives 5 × 2 + 3 = 13, and Epic 5 − 20 gives 15 − 20 = −5. A Hero or Special kind
// turns scaling off, so those rows give the raw 5 + 3 = 8 even at Legendary. Attack and debuff
// follow the same rule.
TEST(CardQuality, ScalesBaseAndAddsBonus) {
    struct Case {
        Rarity rarity;
        std::set<CardKind> kinds;
        int64_t base;
        int64_t bonus;
        int64_t quality;
    };
    const Case cases[] = {
        {Rarity::Rare, {CardKind::Orc}, 5, 3, 13},
        {Rarity::Rare, {CardKind::Orc, CardKind::Hero}, 5, 3, 8},
        {Rarity::Legendary, {CardKind::Special}, 5, 3, 8},
        {Rarity::Legendary, {}, -2, 0, -8},
        {Rarity::Normal, {}, 5, 3, 8},
        {Rarity::Epic, {CardKind::Dragon}, 5, -20, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rarity_text(c.rarity) << " " << c.base << "+" << c.bonus);
        Card card = card_of(c.rarity, c.kinds);
        card.attack = c.base;
        card.attack_bonus = c.bonus;
        card.debuff = c.base;
        card.debuff_bonus = c.bonus;
        EXPECT_EQ(card.get_quality_attack(), c.quality);
        EXPECT_EQ(card.get_quality_debuff(), c.quality);
    }
}

// effect_with_rarity returns a scaled copy of the card's effect for display, with a rule chosen
// per variant, and leaves card.effect raw.
TEST(CardEffectWithRarity, ScaledVariants) {
    using namespace effect;
    // raw is the effect stored on the card and shown is what effect_with_rarity must return for
    // it; what names the row in the trace.
    struct Case {
        const char* what;
        Rarity rarity;
        std::set<CardKind> kinds;
        CardEffect raw;
        CardEffect shown;
    };
    // Worked rows: BuffSameKindAttack 3 at Rare is 4.5, truncated to 4, and at Legendary it is 9.
    // Then −4.5 truncates toward zero to −4. Random and per-kind effects use the soft scale, so 3
    // at Rare is 4.5, rounded away to 5. Self attack uses the plain multiple, so 5 at Legendary is
    // 20. For the bank at Epic, 1.5 × 1.4 = 2.1 lands just under 2.1 in f32 and truncates to 2.09.
    const Case cases[] = {
        // amount × m, truncated toward zero
        {"same kind attack", Rarity::Rare, {}, BuffSameKindAttack{3}, BuffSameKindAttack{4}},
        {"same kind attack", Rarity::Legendary, {}, BuffSameKindAttack{3}, BuffSameKindAttack{9}},
        {"same kind debuff", Rarity::Rare, {}, BuffSameKindDebuff{-3}, BuffSameKindDebuff{-4}},
        {"same kind through f32", Rarity::Normal, {}, BuffSameKindAttack{16777217}, BuffSameKindAttack{16777216}},
        // soft score scale, rounded away from zero; counts, kinds and chances kept
        {"random attack", Rarity::Rare, {}, BuffRandomAttack{2, 3}, BuffRandomAttack{2, 5}},
        {"random debuff", Rarity::Rare, {}, BuffRandomDebuff{2, -3}, BuffRandomDebuff{2, -5}},
        {"chance kind attack",
         Rarity::Rare,
         {},
         ChanceBuffKindAttack{CardKind::Orc, 3, 12.5f},
         ChanceBuffKindAttack{CardKind::Orc, 5, 12.5f}},
        {"chance kind debuff",
         Rarity::Epic,
         {},
         ChanceBuffKindDebuff{CardKind::Elf, 3, 12.5f},
         ChanceBuffKindDebuff{CardKind::Elf, 6, 12.5f}},
        {"per kind on table",
         Rarity::Legendary,
         {},
         AttackPerKindOnTable{CardKind::Elf, 5},
         AttackPerKindOnTable{CardKind::Elf, 15}},
        {"debuff per kind on table",
         Rarity::Rare,
         {},
         DebuffPerKindOnTable{CardKind::Elf, 5},
         DebuffPerKindOnTable{CardKind::Elf, 8}},
        {"per kind on enemy side",
         Rarity::Epic,
         {},
         AttackPerKindOnEnemySide{CardKind::Dead, 5},
         AttackPerKindOnEnemySide{CardKind::Dead, 10}},
        {"debuff per kind on enemy side",
         Rarity::Rare,
         {},
         DebuffPerKindOnEnemySide{CardKind::Dead, -5},
         DebuffPerKindOnEnemySide{CardKind::Dead, -8}},
        // chance × m, not rounded
        {"chance summon", Rarity::Rare, {}, ChanceSummon{"Imp", 10.5f}, ChanceSummon{"Imp", 15.75f}},
        {"chance summon", Rarity::Legendary, {}, ChanceSummon{"Imp", 10.5f}, ChanceSummon{"Imp", 31.5f}},
        // the attack and debuff scale
        {"chance self attack", Rarity::Legendary, {}, ChanceSelfAttack{5, 50.0f}, ChanceSelfAttack{20, 50.0f}},
        {"chance self debuff", Rarity::Rare, {}, ChanceSelfDebuff{-3, 25.0f}, ChanceSelfDebuff{-6, 25.0f}},
        // two decimals, truncated, in f32
        {"bank 2 epic", Rarity::Epic, {}, MultiplyBank{2.0f}, MultiplyBank{2.8f}},
        {"bank 1.5 epic", Rarity::Epic, {}, MultiplyBank{1.5f}, MultiplyBank{2.09f}},
        {"bank 2 legendary", Rarity::Legendary, {}, MultiplyBank{2.0f}, MultiplyBank{3.2f}},
        {"bank normal truncates", Rarity::Normal, {}, MultiplyBank{1.239f}, MultiplyBank{1.23f}},
        // left alone
        {"return played", Rarity::Legendary, {}, ReturnEnemyPlayedToDeck{2}, ReturnEnemyPlayedToDeck{2}},
        {"buff all of type", Rarity::Legendary, {}, BuffAllOfType{"Orc", 3}, BuffAllOfType{"Orc", 3}},
        {"attack from debuff", Rarity::Epic, {}, AttackFromTotalDebuff{1.5f}, AttackFromTotalDebuff{1.5f}},
        {"draw", Rarity::Epic, {}, DrawCards{2}, DrawCards{2}},
        {"per enemy card", Rarity::Legendary, {}, AttackPerEnemyCard{3}, AttackPerEnemyCard{3}},
        {"change rarity",
         Rarity::Legendary,
         {},
         ChanceChangeRarity{Rarity::Epic, 5.5f},
         ChanceChangeRarity{Rarity::Epic, 5.5f}},
        // Hero and Special show raw numbers
        {"hero", Rarity::Legendary, {CardKind::Hero}, BuffSameKindAttack{3}, BuffSameKindAttack{3}},
        {"special", Rarity::Epic, {CardKind::Orc, CardKind::Special}, MultiplyBank{1.5f}, MultiplyBank{1.5f}},
        {"hero random", Rarity::Rare, {CardKind::Hero}, BuffRandomAttack{2, 3}, BuffRandomAttack{2, 3}},
    };
    // Each row also checks that the card's stored effect still equals the raw one after the call.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << rarity_text(c.rarity));
        Card card = card_of(c.rarity, c.kinds);
        card.effect = c.raw;
        std::optional<CardEffect> shown = card.effect_with_rarity();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, c.shown);
        EXPECT_EQ(*card.effect, c.raw);  // the card keeps its raw effect
    }
    // A card with no effect gives an empty optional rather than a default effect.
    EXPECT_FALSE(card_of(Rarity::Epic, {}).effect_with_rarity().has_value());
}

// ---- collections -------------------------------------------------------------------

CraftItemStack stack(std::string ty, int16_t tier, uint64_t num) {
    // stack builds a stack with no recipe, so items differ only by type, tier and count.
    return CraftItemStack{CraftItem{std::move(ty), Tier{tier}, std::nullopt}, num};
}

// add merges into an existing stack whenever the type matches, ignoring tier. The first stack's
// tier is kept and only the count grows. A new type is appended to vec in arrival order, and map
// keeps the total per type.
TEST(CraftItemCollection, AddMergesByTypeOnly) {
    CraftItemCollection items;
    items.add(stack("Ore", 1, 2));
    items.add(stack("Ore", 1, 3));
    ASSERT_EQ(items.vec.size(), 1u);
    EXPECT_EQ(items.vec[0].num, 5u);
    EXPECT_EQ(items.quantity("Ore"), 5u);

    items.add(stack("Ore", 4, 1));  // another tier still merges, the first stack's tier stays
    ASSERT_EQ(items.vec.size(), 1u);
    EXPECT_EQ(items.vec[0].item.tier, Tier{1});
    EXPECT_EQ(items.vec[0].num, 6u);

    items.add(stack("Wood", 0, 7));
    ASSERT_EQ(items.vec.size(), 2u);
    EXPECT_EQ(items.vec[1].item.ty, "Wood");
    EXPECT_EQ(items.map, (std::map<std::string, uint64_t>{{"Ore", 6}, {"Wood", 7}}));
}

// remove subtracts per type and clamps at zero. Ore 6 − 2 leaves 4; Wood 7 − 100 empties its
// stack, which is dropped; an unknown type is ignored. Surviving stacks keep their order, and map
// is rebuilt, so emptied types vanish and quantity reports 0.
TEST(CraftItemCollection, RemoveDropsEmptyStacksAndRebuildsQuantities) {
    CraftItemCollection items;
    items.add(stack("Ore", 1, 6));
    items.add(stack("Wood", 0, 7));
    items.add(stack("Gem", 2, 1));

    items.remove({{"Ore", 2}, {"Wood", 100}, {"Unknown", 1}});
    ASSERT_EQ(items.vec.size(), 2u);
    EXPECT_EQ(items.vec[0].item.ty, "Ore");
    EXPECT_EQ(items.vec[0].num, 4u);
    EXPECT_EQ(items.vec[1].item.ty, "Gem");
    EXPECT_EQ(items.map, (std::map<std::string, uint64_t>{{"Gem", 1}, {"Ore", 4}}));
    EXPECT_EQ(items.quantity("Wood"), 0u);
}

// Counts are keyed by type and rarity together. Adding 0 creates no entry, and adding to an
// existing key sums. remove returns how many it actually took, capped at what is held, and erases
// a key that reaches zero. After both steps only Orc Rare remains, with 5 − 2 = 3.
TEST(InventoryCardCollection, CountsPerTypeAndRarity) {
    InventoryCardCollection inv;
    inv.add("Orc", Rarity::Rare, 3);
    inv.add("Orc", Rarity::Epic, 1);
    inv.add("Orc", Rarity::Rare, 2);
    inv.add("Elf", Rarity::Rare, 0);  // adds no empty entry
    EXPECT_EQ(inv.cards.size(), 2u);
    EXPECT_EQ(inv.count("Orc", Rarity::Rare), 5u);
    EXPECT_EQ(inv.total(), 6u);
    EXPECT_EQ(inv.remove("Orc", Rarity::Rare, 2), 2u);
    EXPECT_EQ(inv.remove("Orc", Rarity::Epic, 9), 1u);  // only what is held
    EXPECT_EQ(inv.remove("Elf", Rarity::Rare, 1), 0u);
    EXPECT_EQ(inv.cards.size(), 1u);
    EXPECT_EQ(inv.count("Orc", Rarity::Rare), 3u);
}

// typed sets type and rarity, and uses attack to tell copies apart in the collection tests.
Card typed(std::string ty, Rarity rarity, int64_t attack = 0) {
    Card c = card_of(rarity, {});
    c.ty = std::move(ty);
    c.attack = attack;
    return c;
}

// ids_of lists the map keys in the map's sorted order, which is the order the expectations are
// written in.
std::vector<std::string> ids_of(const std::map<Id, Card>& map) {
    std::vector<std::string> out;
    for (const auto& [id, card] : map) out.push_back(id.text);
    return out;
}

// add overwrites the map entry for a repeated id but always pushes onto vec, so vec can hold stale
// copies. rebuild regenerates vec from the map, leaving one card per id with the latest value.
TEST(CardCollection, AddReplacesInMapButAppendsToList) {
    CardCollection<Card> c;
    c.add(Id::of("a"), typed("Orc", Rarity::Rare, 1));
    c.add(Id::of("a"), typed("Orc", Rarity::Rare, 2));
    ASSERT_EQ(c.map.size(), 1u);
    EXPECT_EQ(c.map.at(Id::of("a")).attack, 2);
    ASSERT_EQ(c.vec.size(), 2u);  // the stale copy stays until a rebuild
    c.rebuild();
    ASSERT_EQ(c.vec.size(), 1u);
    EXPECT_EQ(c.vec[0].attack, 2);
}

// remove_by_type erases the first card in id order whose type and rarity both match: "b" ahead of
// "c", not the first one inserted. The Epic Orc "d" stays because rarity must match too. vec is
// then rebuilt in map order.
TEST(CardCollection, RemoveByTypeTakesExactlyOneMatch) {
    CardCollection<Card> c;
    c.add(Id::of("c"), typed("Orc", Rarity::Rare, 3));
    c.add(Id::of("a"), typed("Elf", Rarity::Rare, 1));
    c.add(Id::of("b"), typed("Orc", Rarity::Rare, 2));
    c.add(Id::of("d"), typed("Orc", Rarity::Epic, 4));

    EXPECT_TRUE(c.remove_by_type("Orc", Rarity::Rare));
    EXPECT_EQ(ids_of(c.map), (std::vector<std::string>{"a", "c", "d"}));  // "b" came first in map order
    ASSERT_EQ(c.vec.size(), 3u);
    EXPECT_EQ(c.vec[0].attack, 1);  // rebuilt in map order
    EXPECT_EQ(c.vec[1].attack, 3);
    EXPECT_EQ(c.vec[2].attack, 4);

    // When nothing matches, remove_by_type returns false, and the whole collection, map and vec
    // alike, must equal this copy.
    const auto before = c;
    EXPECT_FALSE(c.remove_by_type("Orc", Rarity::Legendary));
    EXPECT_EQ(c, before);
}

// group buckets cards by type and rarity. Each bucket counts its members, lists their ids in map
// order regardless of insertion order, and keeps a copy of the first member it met: "a", with
// attack 1.
TEST(CardCollection, GroupsByTypeAndRarity) {
    CardCollection<Card> c;
    c.add(Id::of("d"), typed("Orc", Rarity::Rare, 4));
    c.add(Id::of("a"), typed("Orc", Rarity::Rare, 1));
    c.add(Id::of("c"), typed("Orc", Rarity::Epic, 3));
    c.add(Id::of("b"), typed("Orc", Rarity::Rare, 2));

    const auto groups = c.group();
    ASSERT_EQ(groups.size(), 2u);
    const auto& rare = groups.at({"Orc", Rarity::Rare});
    EXPECT_EQ(rare.count, 3u);
    EXPECT_EQ(rare.ids, (std::vector<Id>{Id::of("a"), Id::of("b"), Id::of("d")}));
    EXPECT_EQ(rare.first.attack, 1);  // the first member met in map order
    const auto& epic = groups.at({"Orc", Rarity::Epic});
    EXPECT_EQ(epic.count, 1u);
    EXPECT_EQ(epic.ids, std::vector<Id>{Id::of("c")});
}

}  // namespace
