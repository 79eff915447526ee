/*
 * Turns card model data into the words a card face and a round ability show. effect_description
 * visits a card effect with DescribeEffect, which holds one fixed English text with line breaks
 * for each effect alternative, and prints fractional numbers with float_text. For round abilities,
 * the renderer supplies a translated template, AbilityPlaceholders supplies name/value pairs for
 * the ability, and fill_placeholders substitutes them. When a template cannot be filled,
 * trans_round_ability keeps the unfilled text, and report_unfillable logs that key once through a
 * mutex-guarded set shared by every caller.
 */
#include "card/card_texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "log/log.h"
#include "model/words.h"
#include "render/renderer.h"

namespace client::card {

namespace {

using namespace common::model;

constexpr std::string_view kTarget = "client::card";

// "Summon " names the type as a quoted literal.
std::string quoted_literal(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Only the double quote and the backslash are escaped, each by a preceding backslash, so
        // a"b becomes "a\"b" once wrapped.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// std::visit needs an overload here for every effect alternative, so a new effect alternative
// without a text here fails to compile rather than showing nothing.
struct DescribeEffect {
    std::string operator()(const effect::ReturnEnemyPlayedToDeck& e) const {
        return fmt::format("Return {} random enemy\nplayed card to deck", e.count);
    }
    std::string operator()(const effect::ReturnEnemyHandToDeck& e) const {
        return fmt::format("Return {} random enemy\nhand card to deck", e.count);
    }
    std::string operator()(const effect::ExchangeEnemyPlayed&) const {
        return "Exchange with random\nenemy played card";
    }
    std::string operator()(const effect::StealFromHand&) const { return "Steal random enemy\ncard from hand"; }
    std::string operator()(const effect::StealFromDeck&) const { return "Steal random enemy\ncard from deck"; }
    std::string operator()(const effect::BuffAllOfType& e) const {
        return fmt::format("Buff all {}\n+{} attack each", e.ty, e.amount);
    }
    std::string operator()(const effect::BuffSameKindAttack& e) const {
        return fmt::format("Buff same card type\nfor +{} attack each", e.amount);
    }
    std::string operator()(const effect::BuffSameKindDebuff& e) const {
        return fmt::format("Buff same card type\nfor +{} debuff each", e.amount);
    }
    std::string operator()(const effect::BuffRandomAttack& e) const {
        return fmt::format("Buff {} random cards\n+{} attack each", e.count, e.amount);
    }
    std::string operator()(const effect::BuffRandomDebuff& e) const {
        return fmt::format("Buff {} random cards\n+{} debuff each", e.count, e.amount);
    }
    std::string operator()(const effect::AttackFromTotalDebuff& e) const {
        // The factor goes through float_text, so 1.5 prints as "1.5" and 2 as "2", never as
        // "2.000000".
        return fmt::format("Buff self attack equal\nto your total debuff x {}", float_text(e.factor));
    }
    std::string operator()(const effect::DebuffFromTotalAttack& e) const {
        return fmt::format("Buff self debuff equal\nto your total attack x {}", float_text(e.factor));
    }
    std::string operator()(const effect::DrawCards& e) const {
        return fmt::format("Draw {} cards from your\ndeck", e.count);
    }
    std::string operator()(const effect::StealPlayFromHand&) const {
        return "Steal random enemy card\nfrom hand and play it";
    }
    std::string operator()(const effect::StealPlayFromDeck&) const {
        return "Steal random enemy card\nfrom deck and play it";
    }
    std::string operator()(const effect::Summon& e) const { return "Summon " + quoted_literal(e.ty); }
    std::string operator()(const effect::ChanceSummon& e) const {
        // The chance is printed as stored, followed by a percent sign, with no scaling.
        return fmt::format("{}% chance to\nsummon {}", float_text(e.chance), to_title_case(e.ty));
    }
    std::string operator()(const effect::ChanceBuffKindAttack& e) const {
        return fmt::format("{}% chance to buff\n{} +{} attack each", float_text(e.chance), kind_text(e.kind), e.amount);
    }
    std::string operator()(const effect::ChanceBuffKindDebuff& e) const {
        return fmt::format("{}% chance to buff\n{} +{} debuff each", float_text(e.chance), kind_text(e.kind), e.amount);
    }
    std::string operator()(const effect::AttackPerKindOnTable& e) const {
        return fmt::format("Buff self +{} attack for\neach {} on the table", e.amount, kind_text(e.kind));
    }
    std::string operator()(const effect::DebuffPerKindOnTable& e) const {
        return fmt::format("Buff self +{} debuff for\neach {} on the table", e.amount, kind_text(e.kind));
    }
    std::string operator()(const effect::AttackPerKindOnEnemySide& e) const {
        return fmt::format("Buff self +{} attack for\neach {} on enemy side", e.amount, kind_text(e.kind));
    }
    std::string operator()(const effect::DebuffPerKindOnEnemySide& e) const {
        return fmt::format("Buff self +{} debuff for\neach {} on enemy side", e.amount, kind_text(e.kind));
    }
    std::string operator()(const effect::AttackPerEnemyCard& e) const {
        return fmt::format("Buff self +{} attack for\neach card on enemy side", e.amount);
    }
    std::string operator()(const effect::DebuffPerEnemyCard& e) const {
        return fmt::format("Buff self +{} debuff for\neach card on enemy side", e.amount);
    }
    std::string operator()(const effect::ChanceSelfAttack& e) const {
        return fmt::format("{}% chance to\nbuff self +{} attack", float_text(e.chance), e.amount);
    }
    std::string operator()(const effect::ChanceSelfDebuff& e) const {
        return fmt::format("{}% chance to\nbuff self +{} debuff", float_text(e.chance), e.amount);
    }
    std::string operator()(const effect::ChanceChangeRarity& e) const {
        return fmt::format("{}% chance to change\nrandom card rarity to\n{} and trigger it", float_text(e.chance),
                           rarity_text(e.rarity));
    }
    std::string operator()(const effect::MultiplyBank& e) const {
        return fmt::format("Multiply bank by {}", float_text(e.factor));
    }
};

// Each overload returns only the names its ability has. A translated description that names
// anything else fails in fill_placeholders with "Invalid key".
struct AbilityPlaceholders {
    static std::string signed_text(std::int64_t v) { return fmt::format("{}", v); }

    Placeholders operator()(const ability::BuffAttackRandomCard& a) const { return {{"bonus", signed_text(a.bonus)}}; }
    Placeholders operator()(const ability::BuffDebuffRandomCard& a) const { return {{"bonus", signed_text(a.bonus)}}; }
    Placeholders operator()(const ability::BuffAttackKind& a) const { return kind_bonus(a.kind, a.bonus); }
    Placeholders operator()(const ability::BuffDebuffKind& a) const { return kind_bonus(a.kind, a.bonus); }
    Placeholders operator()(const ability::SetAttackKind& a) const { return kind_bonus(a.kind, a.bonus); }
    Placeholders operator()(const ability::SetDebuffKind& a) const { return kind_bonus(a.kind, a.bonus); }
    Placeholders operator()(const ability::MultiplyBank& a) const {
        // Unlike float_text, the multiplier always has two decimals: 1.5 becomes "1.50".
        return {{"multiplier", fmt::format("{:.2f}", a.multiplier)}};
    }
    Placeholders operator()(const ability::DrawCardsToHands& a) const { return {{"num", fmt::format("{}", a.num)}}; }
    Placeholders operator()(const ability::ReduceHands& a) const { return {{"num", fmt::format("{}", a.num)}}; }
    Placeholders operator()(const ability::ReduceDecks& a) const { return {{"num", fmt::format("{}", a.num)}}; }
    Placeholders operator()(const ability::BuffAttackTier& a) const { return tier_bonus(a.tier, a.bonus); }
    Placeholders operator()(const ability::BuffDebuffTier& a) const { return tier_bonus(a.tier, a.bonus); }
    Placeholders operator()(const ability::DrawCardsIfScoreReached& a) const {
        return {{"num", fmt::format("{}", a.num)}, {"score", signed_text(a.score)}};
    }
    Placeholders operator()(const ability::SummonCardIfScoreReached& a) const {
        return {{"ty", a.ty}, {"score", signed_text(a.score)}, {"rarity", std::string(rarity_text(a.rarity))}};
    }

    // The four kind abilities share this helper, so they all offer the same two names, "kind" and
    // "bonus".
    static Placeholders kind_bonus(CardKind kind, std::int64_t bonus) {
        return {{"kind", std::string(kind_text(kind))}, {"bonus", signed_text(bonus)}};
    }
    static Placeholders tier_bonus(Tier tier, std::int64_t bonus) {
        return {{"tier", fmt::format("{}", tier.value)}, {"bonus", signed_text(bonus)}};
    }
};

// Each faulty template is reported once, not on every frame that shows it.
void report_unfillable(std::string_view key, std::string_view message) {
    // Function-local statics are initialised once even under concurrent first calls; the mutex
    // then serialises the check-and-insert.
    static std::mutex mutex;
    // std::less<> lets contains and emplace take the string_view key without building a
    // std::string for the lookup. Entries are never removed, so the set grows by one entry per
    // distinct faulty key.
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.contains(key)) return;
    reported.emplace(key);
    common::log::error(kTarget, "{} cannot be filled ({}); shown unfilled", key, message);
}

}  // namespace

std::string float_text(float value) {
    // The shortest digits that read back as the same float, then written out
    // without an exponent: 1e20 is "100000000000000000000", 1e-4 is "0.0001".
    std::array<char, 64> buffer{};
    // Scientific format with no precision gives the shortest digits that round-trip, for example
    // 2.8f becomes "2.8e+00".
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    // If the conversion fails, the text is empty. It then has no 'e' and is returned as an empty
    // string.
    const std::string_view text(buffer.data(), error == std::errc{} ? end - buffer.data() : 0);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);  // nan, inf

    std::string out;
    std::string_view mantissa = text.substr(0, e);
    // The sign is taken off first, so digits holds only the significant digits without the point,
    // for example "-2.5e+00" gives "-" and "25".
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    // from_chars rejects a leading '+', so it is skipped, while a '-' is kept: "1e-04" yields -4.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    const int integral = exponent + 1;  // digits before the point
    if (integral <= 0) {
        // For 1e-4, integral is -3, so the result is "0." plus three zeros plus "1", which is
        // "0.0001".
        out += "0." + std::string(static_cast<std::size_t>(-integral), '0') + digits;
    } else if (static_cast<std::size_t>(integral) >= digits.size()) {
        // The digits end at or before the point, so zeros are padded. For 1e20, the digits are "1"
        // and integral is 21, which appends 20 zeros. For 2, the digits are "2" and integral is 1,
        // which gives "2".
        out += digits + std::string(static_cast<std::size_t>(integral) - digits.size(), '0');
    } else {
        // The point falls inside the digits. For 12.5 ("1.25e+01"), the digits are "125" and
        // integral is 2, which gives "12.5".
        out += digits.substr(0, static_cast<std::size_t>(integral)) + "." +
               digits.substr(static_cast<std::size_t>(integral));
    }
    return out;
}

// base() is the variant that DescribeEffect is visited over.
std::string effect_description(const CardEffect& effect) { return std::visit(DescribeEffect{}, effect.base()); }

Placeholders round_ability_placeholders(const RoundAbility& ability) {
    return std::visit(AbilityPlaceholders{}, ability.base());
}

std::variant<std::string, FillError> fill_placeholders(std::string_view text, const Placeholders& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // This finds the next brace of either kind. There is no doubled-brace escape, so every
        // brace must belong to a {name}.
        const std::size_t brace = text.find_first_of("{}", at);
        // When no brace remains, brace is npos and brace - at wraps around, but substr clamps the
        // count, so the rest of the text is copied before the break.
        out.append(text.substr(at, brace - at));
        if (brace == std::string_view::npos) break;
        // A '}' reached before any '{' fails the whole fill, with no partial result.
        if (text[brace] == '}') return FillError{"unmatched '}'"};
        const std::size_t close = text.find_first_of("{}", brace + 1);
        // The next brace after an opening one must close it, so "{a{b}" fails as an unmatched '{'
        // rather than nesting.
        if (close == std::string_view::npos || text[close] != '}') return FillError{"unmatched '{'"};
        const std::string_view name = text.substr(brace + 1, close - brace - 1);
        // This is a linear search over the pairs. If a name appears twice, the first pair wins.
        const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        // "{}" gives an empty name, which also fails here unless some pair has an empty name.
        if (value == values.end()) return FillError{fmt::format("Invalid key: {}", name)};
        out += value->second;
        at = close + 1;
    }
    return out;
}

RoundAbilityText trans_round_ability(const renderer::RlBackend& rl, const RoundAbility& ability) {
    // Title and description keys share this base, for example "round_ability.<key>.title" and
    // "round_ability.<key>.desc".
    const std::string base = "round_ability." + std::string(round_ability_base_key(ability));
    const std::string description_key = base + ".desc";
    RoundAbilityText text{rl.trans(base + ".title"), rl.trans(description_key)};
    auto filled = fill_placeholders(text.description, round_ability_placeholders(ability));
    if (auto* done = std::get_if<std::string>(&filled)) {
        text.description = std::move(*done);
    } else {
        // The description keeps the translated template with its braces as it was, and the log
        // reports the key once, however many frames show it.
        report_unfillable(description_key, std::get<FillError>(filled).message);
    }
    return text;
}

}  // namespace client::card
