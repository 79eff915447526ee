// The words on a card face and in the round-ability panel: every effect
// description with its rarity-scaled numbers, and the translated round-ability
// texts with their placeholders.
#include <gtest/gtest.h>

#include <sstream>

#include "card/card_texts.h"
#include "log/log.h"
#include "render/renderer.h"

namespace card_texts_test {
namespace {

using namespace common::model;
using client::card::effect_description;
using client::card::fill_placeholders;
using client::card::FillError;
using client::card::float_text;
using client::card::trans_round_ability;

// float_text prints the shortest decimal that reads back as the same float, and never uses an
// exponent. So 0.1f prints "0.1" rather than its exact binary value, 1e20f is written out with
// twenty zeros, and 1.5e-7f becomes 0.00000015. Whole values lose their fraction, as 2.0f gives
// "2".
TEST(FloatText, ShortestDecimalWithoutExponent) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {2.0f, "2"},           {2.8f, "2.8"},           {12.5f, "12.5"},
        {0.1f, "0.1"},         {2.09f, "2.09"},         {-3.5f, "-3.5"},
        {0.0f, "0"},           {0.0001f, "0.0001"},     {1e20f, "100000000000000000000"},
        {18.75f, "18.75"},     {1.5e-7f, "0.00000015"}, {-250.0f, "-250"},
        {123.456f, "123.456"},
    };
    for (const Case& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.value;
}

// effect_with_rarity scales an effect's numbers by the card's rarity, and effect_description
// formats the result. The scale differs by effect and by number. At Legendary, BuffRandomAttack's
// bonus 3 becomes 9 while its count 2 stays, ChanceSelfAttack's 3 becomes 12, and
// AttackPerEnemyCard's 1 stays 1. At Epic, MultiplyBank's 2 becomes 2.8.
TEST(EffectDescription, EveryVariantWithItsRarityScaledNumbers) {
    struct Case {
        CardEffect effect;
        Rarity rarity;
        const char* text;
    };
    using namespace effect;
    // Summon puts the type in quotes and escapes quotes and backslashes inside it. ChanceSummon
    // writes the type in title case without quotes, and ChanceChangeRarity writes the target
    // rarity in lower case.
    const Case cases[] = {
        {ReturnEnemyPlayedToDeck{2}, Rarity::Legendary, "Return 2 random enemy\nplayed card to deck"},
        {ReturnEnemyHandToDeck{1}, Rarity::Epic, "Return 1 random enemy\nhand card to deck"},
        {ExchangeEnemyPlayed{}, Rarity::Normal, "Exchange with random\nenemy played card"},
        {StealFromHand{}, Rarity::Rare, "Steal random enemy\ncard from hand"},
        {StealFromDeck{}, Rarity::Rare, "Steal random enemy\ncard from deck"},
        {BuffAllOfType{"FireDragon", 2}, Rarity::Epic, "Buff all FireDragon\n+2 attack each"},
        // x1.5 through a float, truncated: 4.5 -> 4
        {BuffSameKindAttack{3}, Rarity::Rare, "Buff same card type\nfor +4 attack each"},
        {BuffSameKindDebuff{3}, Rarity::Legendary, "Buff same card type\nfor +9 debuff each"},
        {BuffRandomAttack{2, 3}, Rarity::Legendary, "Buff 2 random cards\n+9 attack each"},
        // the soft scale rounds half away from zero: 4.5 -> 5; the count stays
        {BuffRandomDebuff{4, 3}, Rarity::Rare, "Buff 4 random cards\n+5 debuff each"},
        {AttackFromTotalDebuff{0.5f}, Rarity::Epic, "Buff self attack equal\nto your total debuff x 0.5"},
        {DebuffFromTotalAttack{2.0f}, Rarity::Legendary, "Buff self debuff equal\nto your total attack x 2"},
        {DrawCards{3}, Rarity::Legendary, "Draw 3 cards from your\ndeck"},
        {StealPlayFromHand{}, Rarity::Normal, "Steal random enemy card\nfrom hand and play it"},
        {StealPlayFromDeck{}, Rarity::Normal, "Steal random enemy card\nfrom deck and play it"},
        {Summon{"IceElf"}, Rarity::Epic, "Summon \"IceElf\""},
        {Summon{"Odd \"Name\" \\ Here"}, Rarity::Normal, "Summon \"Odd \\\"Name\\\" \\\\ Here\""},
        // the chance is multiplied without rounding; the type in title case
        {ChanceSummon{"FireDragon", 12.5f}, Rarity::Rare, "18.75% chance to\nsummon Fire Dragon"},
        {ChanceBuffKindAttack{CardKind::Demon, 2, 25.0f}, Rarity::Epic, "25% chance to buff\nDemon +4 attack each"},
        {ChanceBuffKindDebuff{CardKind::Elf, 3, 2.8f}, Rarity::Rare, "2.8% chance to buff\nElf +5 debuff each"},
        {AttackPerKindOnTable{CardKind::Orc, 1}, Rarity::Legendary, "Buff self +3 attack for\neach Orc on the table"},
        {DebuffPerKindOnTable{CardKind::Dead, 2}, Rarity::Normal, "Buff self +2 debuff for\neach Dead on the table"},
        {AttackPerKindOnEnemySide{CardKind::Human, 2}, Rarity::Rare,
         "Buff self +3 attack for\neach Human on enemy side"},
        {DebuffPerKindOnEnemySide{CardKind::Royal, 1}, Rarity::Epic,
         "Buff self +2 debuff for\neach Royal on enemy side"},
        {AttackPerEnemyCard{1}, Rarity::Legendary, "Buff self +1 attack for\neach card on enemy side"},
        {DebuffPerEnemyCard{2}, Rarity::Rare, "Buff self +2 debuff for\neach card on enemy side"},
        // the full rarity scale (x4) on a chance to buff oneself
        {ChanceSelfAttack{3, 50.0f}, Rarity::Legendary, "50% chance to\nbuff self +12 attack"},
        {ChanceSelfDebuff{2, 33.3f}, Rarity::Rare, "33.3% chance to\nbuff self +4 debuff"},
        {ChanceChangeRarity{Rarity::Epic, 10.0f}, Rarity::Legendary,
         "10% chance to change\nrandom card rarity to\nepic and trigger it"},
        {MultiplyBank{2.0f}, Rarity::Epic, "Multiply bank by 2.8"},
        // 1.5 x 1.4 x 100 is 209.99998 in a float: truncated to 2.09
        {MultiplyBank{1.5f}, Rarity::Epic, "Multiply bank by 2.09"},
        {MultiplyBank{2.0f}, Rarity::Normal, "Multiply bank by 2"},
    };
    // Every case uses the same sample card with an OnPlay trigger, so only the effect and the
    // rarity vary; the failure message names the effect variant.
    for (const Case& c : cases) {
        Card card;
        card.ty = "Sample";
        card.rarity = c.rarity;
        card.effect = c.effect;
        card.trigger = EffectTrigger::OnPlay;
        const auto scaled = card.effect_with_rarity();
        // An empty result would leave nothing to describe, so the case stops here rather than
        // dereferencing it.
        ASSERT_TRUE(scaled);
        EXPECT_EQ(effect_description(*scaled), c.text) << card_effect_name(c.effect);
    }
}

// A Hero or Special family anywhere in the kinds turns the scaling off, even beside an ordinary
// family. The Legendary bonus 3 stays 3, where a plain Legendary card shows 9.
TEST(EffectDescription, HeroAndSpecialCardsShowRawNumbers) {
    for (const CardKind exempt : {CardKind::Hero, CardKind::Special}) {
        Card card;
        card.rarity = Rarity::Legendary;
        card.kinds = {CardKind::Human, exempt};
        card.effect = effect::BuffRandomAttack{2, 3};
        EXPECT_EQ(effect_description(*card.effect_with_rarity()), "Buff 2 random cards\n+3 attack each");
    }
}

// ---- Round abilities ------------------------------------------------------------

class RoundAbilityText : public ::testing::Test {
  protected:
    // Logging goes to log_ at Warn level so tests can read what was reported, and the destructor
    // shuts it down before log_ is destroyed. log_ is initialised before the constructor body
    // runs, so it exists when init takes it.
    RoundAbilityText() { common::log::init(log_, common::log::Level::Warn); }
    ~RoundAbilityText() override { common::log::shutdown(); }

    // insert_or_assign lets a later case replace a template stored under the same key, which the
    // two MultiplyBank rows and the two BuffAttackRandomCard rows need.
    void translate(const std::string& key, const std::string& text) {
        rl_.translations[GuiLang::EN].insert_or_assign(key, text);
    }

    client::renderer::RlBackend rl_{1336, 900};  // translations only: no window needed
    std::ostringstream log_;
};

// Each ability supplies its own placeholder values: {kind} as the family name, {rarity} in lower
// case, {multiplier} with two decimals (1.5 gives "1.50"), and signed numbers as they are. A
// placeholder may appear more than once, and a template without any passes through unchanged. The
// empty log shows that no case was reported.
TEST_F(RoundAbilityText, EveryVariantFillsItsPlaceholders) {
    struct Case {
        RoundAbility ability;
        const char* desc_template;
        const char* description;
    };
    using namespace ability;
    const Case cases[] = {
        {BuffAttackRandomCard{3}, "gains {bonus} attack", "gains 3 attack"},
        {BuffDebuffRandomCard{-2}, "gains {bonus} debuff", "gains -2 debuff"},
        {BuffAttackKind{CardKind::Demon, 4}, "every {kind} +{bonus}", "every Demon +4"},
        {BuffDebuffKind{CardKind::Elf, 1}, "{bonus} for {kind}", "1 for Elf"},
        {MultiplyBank{1.5f}, "bank x{multiplier}", "bank x1.50"},
        {MultiplyBank{2.0f}, "bank x{multiplier}", "bank x2.00"},
        {DrawCardsToHands{2}, "draw {num}", "draw 2"},
        {ReduceHands{1}, "lose {num} from hand", "lose 1 from hand"},
        {ReduceDecks{5}, "lose {num} from deck", "lose 5 from deck"},
        {BuffAttackTier{Tier{3}, 2}, "tier {tier} gains {bonus}", "tier 3 gains 2"},
        {BuffDebuffTier{Tier{1}, -1}, "tier {tier} gains {bonus}", "tier 1 gains -1"},
        {SetAttackKind{CardKind::Orc, 0}, "{kind} attack becomes {bonus}", "Orc attack becomes 0"},
        {SetDebuffKind{CardKind::Dead, 7}, "{kind} debuff becomes {bonus}", "Dead debuff becomes 7"},
        {DrawCardsIfScoreReached{-40, 2}, "reach {score}\nto draw {num}", "reach -40\nto draw 2"},
        {SummonCardIfScoreReached{60, "FireDragon", Rarity::Legendary}, "at {score}: {ty} ({rarity}), {ty} again",
         "at 60: FireDragon (legendary), FireDragon again"},
        {BuffAttackRandomCard{3}, "no placeholder at all", "no placeholder at all"},
    };
    for (const Case& c : cases) {
        // The key is the ability's variant name after "round_ability.", as the fallback test shows
        // with "round_ability.ReduceDecks".
        const std::string base = "round_ability." + std::string(round_ability_base_key(c.ability));
        translate(base + ".title", "Title of " + base);
        translate(base + ".desc", c.desc_template);
        const auto text = trans_round_ability(rl_, c.ability);
        EXPECT_EQ(text.title, "Title of " + base);
        EXPECT_EQ(text.description, c.description) << base;
    }
    EXPECT_EQ(log_.str(), "");
}

// Without a translation the lookup returns the key itself, so both texts show the full keys.
TEST_F(RoundAbilityText, WithoutTranslationsTheKeysShow) {
    const auto text = trans_round_ability(rl_, ability::ReduceDecks{2});
    EXPECT_EQ(text.title, "round_ability.ReduceDecks.title");
    EXPECT_EQ(text.description, "round_ability.ReduceDecks.desc");
}

// BuffAttackKind supplies no {score}, so filling fails and the template is shown as it stands on
// every frame. The failure is logged only once across the three calls, as a single line naming the
// key and the missing placeholder.
TEST_F(RoundAbilityText, AnUnfillableTemplateShowsUnfilledAndIsReportedOnce) {
    translate("round_ability.BuffAttackKind.desc", "{kind} gains {bonus} at {score}");
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(trans_round_ability(rl_, ability::BuffAttackKind{CardKind::Elf, 2}).description,
                  "{kind} gains {bonus} at {score}");
    }
    const std::string log = log_.str();
    EXPECT_NE(log.find("round_ability.BuffAttackKind.desc"), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid key: score"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// fill_placeholders returns either the filled string or a FillError with a message. Braces must
// pair without nesting: a '{' inside an open placeholder counts as unmatched. Empty braces look up
// an empty key, so that message ends in a space.
TEST(FillPlaceholders, MalformedTemplatesFail) {
    const client::card::Placeholders values{{"num", "2"}};
    struct Case {
        const char* text;
        const char* error;  // empty: filled
    };
    const Case cases[] = {
        {"draw {num}, then {num}", ""},         {"{num}", ""},
        {"draw {count}", "Invalid key: count"}, {"draw {}", "Invalid key: "},
        {"draw {num", "unmatched '{'"},         {"draw {n{num}}", "unmatched '{'"},
        {"draw num}", "unmatched '}'"},
    };
    for (const Case& c : cases) {
        const auto filled = fill_placeholders(c.text, values);
        if (*c.error == '\0') {
            EXPECT_TRUE(std::holds_alternative<std::string>(filled)) << c.text;
        } else {
            // ASSERT stops this case before std::get could throw on a string result.
            ASSERT_TRUE(std::holds_alternative<FillError>(filled)) << c.text;
            EXPECT_EQ(std::get<FillError>(filled).message, c.error) << c.text;
        }
    }
}

}  // namespace
}  // namespace card_texts_test
