/*
 * Builds card books and positions from short name lists, renders each mutation packet as a line of
 * text, and checks the two players' PlayerView mirrors against the engine. A test calls make_book,
 * then make_position on that book, then Match::from_position. seat_views primes the mirrors from
 * rejoin_packets, and feed must then pass every take_output to them. mirror_differences, used by
 * EXPECT_MIRRORS_AGREE, lists each place where a mirror and the engine disagree. Card names
 * resolve only through the book, so every spec name must be a base card or one of make_book's
 * extras.
 */
#include "duel_fixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace server::duel::testing {

namespace loc = common::model::location;
namespace mut = common::protocol::mutation;
namespace ch = common::protocol::change;
namespace packet = common::protocol::packet;

// Every card made here is marked listed. The tier is wrapped in Tier, and the effect and trigger
// stay empty unless given.
Card make_card(std::string ty, int64_t attack, int64_t debuff, std::initializer_list<CardKind> kinds,
               std::optional<CardEffect> effect, std::optional<EffectTrigger> trigger, int16_t tier) {
    Card c;
    c.ty = std::move(ty);
    c.attack = attack;
    c.debuff = debuff;
    c.kinds = kinds;
    c.effect = std::move(effect);
    c.trigger = trigger;
    c.tier = Tier{tier};
    c.listed = true;
    return c;
}

// Cards without a tier argument, such as Sheep and Penalty, get tier 1 from the default.
std::vector<Card> base_cards() {
    using enum CardKind;
    using enum EffectTrigger;
    return {
        make_card("Penalty", -3, 0, {Special}),
        make_card("Plain", 3, 1, {Human}, {}, {}, 1),
        make_card("Brute", 4, 1, {Orc}, {}, {}, 2),
        make_card("Elf", 2, 2, {Elf}, {}, {}, 3),
        make_card("Sheep", 1, 1, {Peasant}),
        make_card("Caller", 1, 1, {Peasant}, fx::Summon{"Sheep"}, OnPlay),
        make_card("Zombie", 3, 1, {Dead}, fx::ChanceSelfAttack{2, 100}, OnTouch),
        make_card("Trap", 0, 3, {Special}, fx::ReturnEnemyPlayedToDeck{1}, OnEnemyPlay),
        make_card("Troll", 8, 2, {Orc}, fx::ChanceSelfAttack{1, 100}, EachTurn),
        make_card("Robber", 1, 1, {Human}, fx::StealPlayFromDeck{}, OnPlay),
        make_card("Counter", 1, 1, {Human}, fx::AttackPerEnemyCard{1}, EachTurnCalculate),
        make_card("Sage", 5, 5, {Hero}, fx::DrawCards{1}, OnRoundStart),
    };
}

// Extras go after the base cards. index() runs once the catalogue is complete and before the book
// is built from it.
std::shared_ptr<const CardBook> make_book(std::vector<Card> extra, std::vector<RoundAbility> abilities) {
    content::Catalogue catalogue;
    catalogue.cards = base_cards();
    for (Card& c : extra) catalogue.cards.push_back(std::move(c));
    catalogue.round_abilities = std::move(abilities);
    catalogue.index();
    return CardBook::from_catalogue(catalogue);
}

namespace {

// Parses one zone entry. The '+' part is cut off first, then the ':' part, so "Plain:Rare+2" gives
// Plain, Rare and a bonus of 2, while "Plain+2:Rare" loses the rarity because stoll reads only the
// 2. Rarity text other than Rare, Epic or Legendary, including "Normal", yields Normal. A bonus
// that is not a number makes stoll throw, and an unknown name throws invalid_argument. The result
// is the type's prototype with its rarity and attack bonus overwritten.
PositionCard spec_card(const CardBook& book, const std::string& spec, std::string id) {
    std::string name = spec;
    Rarity rarity = Rarity::Normal;
    int64_t bonus = 0;
    if (auto plus = name.find('+'); plus != std::string::npos) {
        bonus = std::stoll(name.substr(plus + 1));
        name.resize(plus);
    }
    if (auto colon = name.find(':'); colon != std::string::npos) {
        const std::string r = name.substr(colon + 1);
        rarity = r == "Rare"        ? Rarity::Rare
                 : r == "Epic"      ? Rarity::Epic
                 : r == "Legendary" ? Rarity::Legendary
                                    : Rarity::Normal;
        name.resize(colon);
    }
    TypeIx t = book.find(name);
    if (t == kNoType) throw std::invalid_argument("no card " + name);
    Card card = book.type(t).proto;
    card.rarity = rarity;
    card.attack_bonus = bonus;
    return {Id::of(id), card};
}

// Ids count from 1 in spec order: the prefix "ad" with three names gives ad1, ad2, ad3.
std::vector<PositionCard> zone(const CardBook& book, const std::vector<std::string>& specs, const std::string& prefix) {
    std::vector<PositionCard> out;
    for (size_t i = 0; i < specs.size(); ++i) out.push_back(spec_card(book, specs[i], prefix + std::to_string(i + 1)));
    return out;
}

// Any location other than Deck, Hand, Row or Void prints as Mouse. Player ids print as their text,
// as in "Row(A)".
std::string location_text(const common::model::Location& l) {
    return std::visit(
        [](const auto& v) -> std::string {
            using L = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<L, loc::Deck>)
                return "Deck(" + v.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Hand>)
                return "Hand(" + v.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Row>)
                return "Row(" + v.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Void>)
                return "Void";
            else
                return "Mouse";
        },
        l.base());
}

// Only the characters of the id are tested: "ah1" prints as it is, and an id with no digit prints
// as new.
std::string id_text(const Id& id) {
    return std::any_of(id.text.begin(), id.text.end(), [](char c) { return c >= '0' && c <= '9'; }) ? id.text : "new";
}

// Normal rarity is left out, so a plain Brute prints as Brute and a rare one as Brute@Rare.
std::string card_text(const Card& c) {
    if (c.rarity == Rarity::Normal) return c.ty;
    return c.ty + "@" + std::string(common::reflect::enum_name(c.rarity));
}

// The {:+} format always writes the sign, so an amount of 3 prints as atk+3 and -2 as atk-2. Set
// changes print value/bonus, as in atk=0/5, and the remaining alternative prints the rarity's
// name.
std::string change_text(const common::protocol::ChangeCard& change) {
    return std::visit(
        [](const auto& c) -> std::string {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, ch::ModifyAttack>)
                return fmt::format("atk{:+}", c.amount);
            else if constexpr (std::is_same_v<C, ch::ModifyDeBuff>)
                return fmt::format("deb{:+}", c.amount);
            else if constexpr (std::is_same_v<C, ch::SetAttack>)
                return fmt::format("atk={}/{}", c.attack, c.attack_bonus);
            else if constexpr (std::is_same_v<C, ch::SetDeBuff>)
                return fmt::format("deb={}/{}", c.debuff, c.debuff_bonus);
            else
                return std::string(common::reflect::enum_name(c.rarity));
        },
        change.base());
}

// Each alternative prints its verb and ids, then card faces and locations where the mutation
// carries them. The last alternative prints ApplyEffectNext.
std::string mutation_text(const common::protocol::GameMutation& m) {
    return std::visit(
        [](const auto& v) -> std::string {
            using M = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<M, mut::ChangeHandCard>)
                return "hand " + id_text(v.card) + " " + change_text(v.change);
            else if constexpr (std::is_same_v<M, mut::ChangePlayedCard>)
                return "row " + id_text(v.card) + " " + change_text(v.change);
            else if constexpr (std::is_same_v<M, mut::MoveCard>)
                return "move " + id_text(v.card) + " " + location_text(v.to);
            else if constexpr (std::is_same_v<M, mut::MoveCardReveal>)
                return "reveal " + id_text(v.card) + " " + card_text(v.revealed) + " " + location_text(v.to);
            else if constexpr (std::is_same_v<M, mut::DestroyCard>)
                return "destroy " + id_text(v.card);
            else if constexpr (std::is_same_v<M, mut::SpawnCard>)
                return "spawn " + id_text(v.card) + " " + card_text(v.spawned) + " " + location_text(v.to) + " from " +
                       location_text(v.from);
            else if constexpr (std::is_same_v<M, mut::SwapPlayedCard>)
                return "swap " + id_text(v.first) + " " + id_text(v.second);
            else if constexpr (std::is_same_v<M, mut::NewBank>)
                return fmt::format("bank {}", v.bank);
            else
                return "ApplyEffectNext";
        },
        m.base());
}

}  // namespace

// The fixed match id m1 is what tests pass to Match::play. The round ability is the book's first
// one, so the book must hold at least one, which make_book's default list provides. A bank of 100
// is the base that the bank cases multiply.
Position make_position(const CardBook& book, const TableSpec& spec) {
    Position p;
    p.match_id = Id::of("m1");
    p.sides[0].profile = {Id::of("A"), "Ann", 1000, 0, 0, 0};
    p.sides[1].profile = {Id::of("B"), "Bob", 1000, 0, 0, 0};
    p.sides[0].hand = zone(book, spec.a_hand, "ah");
    p.sides[0].row = zone(book, spec.a_row, "ar");
    p.sides[0].deck = zone(book, spec.a_deck, "ad");
    p.sides[1].hand = zone(book, spec.b_hand, "bh");
    p.sides[1].row = zone(book, spec.b_row, "br");
    p.sides[1].deck = zone(book, spec.b_deck, "bd");
    p.ability = book.round_abilities().front();
    p.bank = 100;
    p.stake = 50;
    return p;
}

// Packets of other types are skipped without a separator, so two mutation packets give "reveal ah1
// X Row(A) | row br1 atk+1". A list with no mutation packets gives an empty string.
std::string mutations_of(const std::vector<Packet>& packets) {
    std::string out;
    for (const Packet& p : packets) {
        const auto* list = std::get_if<packet::GameStateMutation>(&p.base());
        if (!list) continue;
        if (!out.empty()) out += " | ";
        for (size_t i = 0; i < list->mutations.size(); ++i) {
            if (i) out += "; ";
            out += mutation_text(list->mutations[i]);
        }
    }
    return out;
}

// Each mirror starts from its own player's id and that seat's rejoin packets as of found_at, so it
// reflects the match as made. Everything later reaches it only through feed.
std::array<PlayerView, 2> seat_views(Match& match) {
    std::array<PlayerView, 2> views{PlayerView(match.state().player_id(0)), PlayerView(match.state().player_id(1))};
    for (Seat seat : {Seat{0}, Seat{1}})
        for (const Packet& p : match.rejoin_packets(seat, match.state().found_at)) views[seat].apply(p);
    return views;
}

// A seat's packets go to that seat's mirror alone. Calling this once for every take_output keeps
// the mirrors in step; skipping or repeating an output would make mirror_differences report a gap.
void feed(std::array<PlayerView, 2>& views, const Output& out) {
    for (Seat seat : {Seat{0}, Seat{1}})
        for (const Packet& p : out.packets[seat]) views[seat].apply(p);
}

namespace {

// Ids are compared first, sorted when the zone's order does not matter. On a mismatch it stops
// there, so when the face check below runs, every engine card is present in the view. With faces
// off, as for the enemy's hidden zones, only ids are compared.
void compare_zone(std::vector<std::string>& diffs, const std::string& what, const std::vector<ViewCard>& view,
                  const std::vector<CardIx>& engine, const Match& match, bool ordered, bool faces) {
    std::vector<std::string> a, b;
    for (const ViewCard& c : view) a.push_back(c.id.text);
    for (CardIx c : engine) b.push_back(match.card_id(c).text);
    if (!ordered) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
    }
    if (a != b) {
        diffs.push_back(fmt::format("{}: mirror [{}], engine [{}]", what, fmt::join(a, " "), fmt::join(b, " ")));
        return;
    }
    if (!faces) return;
    for (CardIx c : engine) {
        auto it = std::find_if(view.begin(), view.end(), [&](const ViewCard& v) { return v.id == match.card_id(c); });
        if (!(it->card == match.card(c)))
            diffs.push_back(fmt::format("{}: card {} differs: mirror {} {}/{} {}/{} {}, engine {} {}/{} {}/{} {}", what,
                                        it->id.text, it->card.ty, it->card.attack, it->card.attack_bonus,
                                        it->card.debuff, it->card.debuff_bonus, int(it->card.rarity), match.card(c).ty,
                                        match.card(c).attack, match.card(c).attack_bonus, match.card(c).debuff,
                                        match.card(c).debuff_bonus, int(match.card(c).rarity)));
    }
}

}  // namespace

// The mirror's own problems are always reported, and during Bidding nothing else is checked. In
// every other phase the bank is compared. Zones, hero, scores, round and ability are compared
// until the match is Finished. Rows are compared in order with faces, the own hand and deck as id
// sets with faces, and the enemy's hand and deck by ids only.
std::vector<std::string> mirror_differences(const PlayerView& view, const Match& match, Seat seat) {
    std::vector<std::string> diffs;
    for (const std::string& p : view.problems()) diffs.push_back("problem: " + p);
    const MatchState& s = match.state();
    if (s.phase == Phase::Bidding) return diffs;
    const Side& mine = s.side(seat);
    const Side& theirs = s.side(other(seat));
    if (s.phase != Phase::Finished) {
        compare_zone(diffs, "own row", view.local().row, mine.row, match, true, true);
        compare_zone(diffs, "enemy row", view.enemy().row, theirs.row, match, true, true);
        compare_zone(diffs, "own hand", view.local().hand, mine.hand, match, false, true);
        compare_zone(diffs, "own deck", view.local().deck, mine.deck, match, false, true);
        compare_zone(diffs, "enemy hand", view.enemy().hand, theirs.hand, match, false, false);
        compare_zone(diffs, "enemy deck", view.enemy().deck, theirs.deck, match, false, false);
        // The mirror must hold a hero exactly when the engine's is InSlot; faces are compared only
        // when both have one.
        const bool hero_in_slot = mine.hero_state == HeroState::InSlot;
        if (hero_in_slot != view.local().hero.has_value())
            diffs.push_back(
                fmt::format("hero slot: mirror {}, engine {}", view.local().hero.has_value(), hero_in_slot));
        else if (hero_in_slot && !(view.local().hero->card == match.card(*mine.hero)))
            diffs.push_back("hero card differs");
        if (view.local_score() != match.score(seat) || view.enemy_score() != match.score(other(seat)))
            diffs.push_back(fmt::format("scores: mirror {}:{}, engine {}:{}", view.local_score(), view.enemy_score(),
                                        match.score(seat), match.score(other(seat))));
        if (view.round != s.round) diffs.push_back(fmt::format("round: mirror {}, engine {}", view.round, s.round));
        // A mirror with no ability counts as a difference.
        if (!view.ability || !(*view.ability == s.ability)) diffs.push_back("round ability differs");
        // The current move is checked only while Playing: the mirror must name the mover's player
        // id and the engine's deadline.
        if (s.phase == Phase::Playing &&
            (!view.move || view.move->pid != s.player_id(s.mover) || view.move->move_end != s.deadline))
            diffs.push_back("current move differs");
    }
    if (view.bank != s.bank) diffs.push_back(fmt::format("bank: mirror {}, engine {}", view.bank, s.bank));
    return diffs;
}

}  // namespace server::duel::testing
