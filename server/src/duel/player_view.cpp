/*
 * Keeps one player's mirrored table up to date from the packets that player receives. apply
 * dispatches each packet, and each GameStateMutation batch goes through apply_mutation, which
 * finds cards with side_of, zone_of, remove and find_in. Bad input is recorded through problem and
 * never thrown, and the card is usually still moved or changed the way the client would. sides_[1]
 * is the local player and sides_[0] is every other owner. Scores are a row's attack minus the
 * opposing row's debuff. position turns the view into a Position and fills the opponent's hand and
 * deck from a Guess.
 */
#include "duel/player_view.h"

#include "duel/numbers.h"

#include <fmt/format.h>

#include <stdexcept>

namespace server::duel {

namespace packet = common::protocol::packet;
namespace mut = common::protocol::mutation;
namespace loc = common::model::location;
namespace ab = common::model::ability;
using common::model::Location;

namespace {

// apply drops the oldest message whenever a push takes chat past this, so chat never holds more
// than this many after a Chat packet.
constexpr size_t kChatLimit = 500;

// Used only in problem texts: the location kind plus its owner's id text, and any kind other than
// the four named prints as Mouse.
std::string describe(const Location& where) {
    return std::visit(
        [](const auto& l) -> std::string {
            using L = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<L, loc::Deck>)
                return "Deck(" + l.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Hand>)
                return "Hand(" + l.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Row>)
                return "Row(" + l.player.text + ")";
            else if constexpr (std::is_same_v<L, loc::Void>)
                return "Void";
            else
                return "Mouse";
        },
        where.base());
}

// Returns a pointer into `where`, valid only while it lives; null for Void and any other ownerless
// kind, which callers treat as "no zone".
const Id* owner_of(const Location& where) {
    if (const auto* d = std::get_if<loc::Deck>(&where.base())) return &d->player;
    if (const auto* h = std::get_if<loc::Hand>(&where.base())) return &h->player;
    if (const auto* r = std::get_if<loc::Row>(&where.base())) return &r->player;
    return nullptr;
}

// Sums with sat_add, so a row whose total passes the int64 range sticks at the limit instead of
// wrapping.
int64_t row_attack(const std::vector<ViewCard>& row) {
    int64_t total = 0;
    for (const ViewCard& c : row) total = sat_add(total, c.card.get_quality_attack());
    return total;
}

int64_t row_debuff(const std::vector<ViewCard>& row) {
    int64_t total = 0;
    for (const ViewCard& c : row) total = sat_add(total, c.card.get_quality_debuff());
    return total;
}

ViewCard* find_in(std::vector<ViewCard>& zone, const Id& id) {
    for (ViewCard& c : zone)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

PlayerView::PlayerView(Id local_player) : local_player_(std::move(local_player)) {}

// The local row's attack minus the enemy row's debuff, both saturated: with row attacks 10 and 7
// and an enemy debuff of 5, the score is 17 - 5 = 12.
int64_t PlayerView::local_score() const { return sat_sub(row_attack(local().row), row_debuff(enemy().row)); }

int64_t PlayerView::enemy_score() const { return sat_sub(row_attack(enemy().row), row_debuff(local().row)); }

// False before GameStarted or GameFound sets the local owner, and false before any GameStarted or
// GameNextTurn has set move.
bool PlayerView::my_turn() const { return local().owner && move && move->pid == *local().owner; }

// Checks the opponent's side first, then the local side, and within each side row, then hand, then
// deck; if an id is held twice, the first one found wins.
const ViewCard* PlayerView::find(const Id& card) const {
    for (const ViewSide& side : sides_)
        for (const auto* zone : {&side.row, &side.hand, &side.deck})
            for (const ViewCard& c : *zone)
                if (c.id == card) return &c;
    return nullptr;
}

// ---- the table, with the client's lookups ------------------------------------------

ViewSide* PlayerView::side_of(const Location& where) {
    const Id* owner = owner_of(where);
    if (!owner) return nullptr;
    // Only owners matching the local owner map to sides_[1]; before any owner is known, every
    // owned location falls through to the opponent check below.
    if (local().owner && *owner == *local().owner) return &sides_[1];
    // The client puts every other owner on the opponent's side.
    if (!enemy().owner || *owner != *enemy().owner) problem(fmt::format("{} names an unknown player", describe(where)));
    // Even an unknown owner, once reported, is put on the opponent's side.
    return &sides_[0];
}

// Row is the fallback because side_of has already returned null for every ownerless location.
std::vector<ViewCard>* PlayerView::zone_of(const Location& where) {
    ViewSide* side = side_of(where);
    if (!side) return nullptr;
    if (std::holds_alternative<loc::Deck>(where.base())) return &side->deck;
    if (std::holds_alternative<loc::Hand>(where.base())) return &side->hand;
    return &side->row;
}

// Searches in a fixed order: local row, hand and deck, then the opponent's. It erases the first
// match and returns it with its Card, bonuses included, so a move keeps the card's numbers.
std::optional<ViewCard> PlayerView::remove(const Id& card) {
    ViewSide& me = sides_[1];
    ViewSide& them = sides_[0];
    for (auto* zone : {&me.row, &me.hand, &me.deck, &them.row, &them.hand, &them.deck}) {
        for (auto it = zone->begin(); it != zone->end(); ++it) {
            if (it->id != card) continue;
            ViewCard out = std::move(*it);
            zone->erase(it);
            return out;
        }
    }
    return std::nullopt;
}

// Any row is visible; a deck or hand is visible only when it belongs to the local owner, so
// nothing but rows is visible before the owner is known.
bool PlayerView::visible_to_me(const Location& where) const {
    if (std::holds_alternative<loc::Row>(where.base())) return true;
    const Id* owner = owner_of(where);
    return owner && local().owner && *owner == *local().owner;
}

// A null zone means a Void, Mouse or other ownerless destination; the card is dropped, and since
// callers remove it first, it leaves the table.
void PlayerView::add(const Location& to, ViewCard card) {
    std::vector<ViewCard>* zone = zone_of(to);
    if (!zone) {
        problem(fmt::format("card {} sent to {}: Unable add to void", card.id.text, describe(to)));
        return;
    }
    zone->push_back(std::move(card));
}

// ---- packets ------------------------------------------------------------------------

void PlayerView::apply(const Packet& p) {
    std::visit(
        [&](const auto& v) {
            using P = std::decay_t<decltype(v)>;
            // Resets the per-match fields but not the sides' cards; GameStarted clears the rows
            // and GameRoundStart clears every zone. Any profile whose id is not the local player's
            // goes to the opponent's side, and the last such profile wins.
            if constexpr (std::is_same_v<P, packet::GameFound>) {
                phase = ViewPhase::Bidding;
                game_id = v.msg.id;
                bid_timeout = v.msg.bid_timeout;
                enemy_bid_placed = false;
                finished.reset();
                round_results.clear();
                chat.clear();
                round = 0;
                sides_[1].owner = local_player_;
                for (const auto& [pid, profile] : v.msg.profiles) {
                    if (pid == local_player_)
                        sides_[1].profile = profile;
                    else
                        sides_[0].profile = profile;
                }
                // Reported when no profile with another id arrived; sides_[0].profile stays empty
                // or keeps an earlier match's profile.
                if (!sides_[0].profile) problem("GameFound without the opponent's profile");
            } else if constexpr (std::is_same_v<P, packet::GameEnemyPlacedBid>) {
                enemy_bid_placed = true;
            } else if constexpr (std::is_same_v<P, packet::GameStarted>) {
                const auto& m = v.msg;
                phase = ViewPhase::InProgress;
                bank = m.bank;
                ability = m.round_ability;
                sides_[1].hero.reset();
                // The hero comes only from GameStarted; sent() clears it when the player plays the
                // hero.
                if (m.player_hero) sides_[1].hero = ViewCard{m.player_hero->first, m.player_hero->second};
                sides_[1].owner = m.player_id;
                sides_[0].owner = m.enemy_id;
                // The owner from the packet is stored before this check, so later lookups use it
                // even when it differs from local_player_.
                if (m.player_id != local_player_) problem("GameStarted names another player as this one");
                // Rows and round points restart here, while hands and decks wait for
                // GameRoundStart.
                for (ViewSide& side : sides_) {
                    side.row.clear();
                    side.round_points = 0;
                }
                move = m.turn;
                // Round 1's first mover is the mover named by GameStarted.
                round_first_mover = m.turn.pid;
            } else if constexpr (std::is_same_v<P, packet::GameRoundStart>) {
                const auto& m = v.msg;
                // The first GameRoundStart makes round 1 and keeps the mover from GameStarted;
                // from round 2 the value is cleared so the next GameNextTurn sets it (see below).
                ++round;
                ability = m.round_ability;
                if (round > 1) round_first_mover.reset();
                for (ViewSide& side : sides_) {
                    side.row.clear();
                    side.hand.clear();
                    side.deck.clear();
                    side.passed = false;
                    side.score_rule_done = false;
                }
                // Local cards arrive with their faces in the map's iteration order. Opponent ids
                // get an empty Card, so hidden() is true for them until a reveal.
                for (const auto& [id, card] : m.player_deck.map) sides_[1].deck.push_back({id, card});
                for (const Id& id : m.enemy_deck) sides_[0].deck.push_back({id, Card{}});
                for (const auto& [id, card] : m.player_hand.map) sides_[1].hand.push_back({id, card});
                for (const Id& id : m.enemy_hand) sides_[0].hand.push_back({id, Card{}});
            } else if constexpr (std::is_same_v<P, packet::GameNextTurn>) {
                move = v.msg;
                if (!round_first_mover) round_first_mover = v.msg.pid;
            } else if constexpr (std::is_same_v<P, packet::GamePlayerPassed>) {
                // Any passer other than the local owner is marked on the opponent's side,
                // including any passer before the owner is known.
                if (local().owner && v.player == *local().owner)
                    sides_[1].passed = true;
                else
                    sides_[0].passed = true;
            } else if constexpr (std::is_same_v<P, packet::GameStateMutation>) {
                for (const auto& m : v.mutations) apply_mutation(m);
                // Runs once after the whole batch, so a score that passes the threshold and falls
                // back within one batch is not latched.
                note_score_rules();
            } else if constexpr (std::is_same_v<P, packet::GameRoundEnd>) {
                round_results.push_back(v.result);
                if (const auto* w = std::get_if<common::model::result::Winner>(&v.result.base())) {
                    // A winner other than the local owner, or any winner before the owner is
                    // known, scores for the opponent. Any other result scores for both: two drawn
                    // rounds give each side 2.
                    ++sides_[local().owner && w->winner == *local().owner ? 1 : 0].round_points;
                } else {
                    ++sides_[0].round_points;
                    ++sides_[1].round_points;
                }
            } else if constexpr (std::is_same_v<P, packet::GameFinished>) {
                phase = ViewPhase::Finished;
                finished = v.msg;
            } else if constexpr (std::is_same_v<P, packet::Chat>) {
                chat.push_back(v.message);
                if (chat.size() > kChatLimit) chat.erase(chat.begin());
            }
        },
        p.base());
}

// Only a hero play matters; the slot empties before the server answers.
void PlayerView::sent(const Packet& p) {
    if (const auto* play = std::get_if<packet::GamePlayCard>(&p.base()))
        if (std::holds_alternative<common::protocol::incoming::HeroCard>(play->card.base())) sides_[1].hero.reset();
}

void PlayerView::apply_mutation(const common::protocol::GameMutation& m) {
    std::visit(
        [&](const auto& v) {
            using M = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<M, mut::ChangeHandCard>) {
                // The local hand is searched first. A change that finds the card only in the
                // opponent's hand is still applied to the placeholder, then reported.
                if (ViewCard* c = find_in(sides_[1].hand, v.card)) {
                    apply_change(c->card, v.change);
                } else if (ViewCard* c = find_in(sides_[0].hand, v.card)) {
                    apply_change(c->card, v.change);
                    problem(fmt::format("hand change of the opponent's card {}", v.card.text));
                } else {
                    problem(fmt::format("hand change of unknown card {}", v.card.text));
                }
            } else if constexpr (std::is_same_v<M, mut::ChangePlayedCard>) {
                // The local row is searched before the opponent's; a card in either row takes the
                // change.
                ViewCard* c = find_in(sides_[1].row, v.card);
                if (!c) c = find_in(sides_[0].row, v.card);
                if (c)
                    apply_change(c->card, v.change);
                else
                    problem(fmt::format("row change of unknown card {}", v.card.text));
            } else if constexpr (std::is_same_v<M, mut::MoveCard> || std::is_same_v<M, mut::MoveCardReveal>) {
                // Removal comes first: a card that cannot be removed is reported, and the mutation
                // is otherwise ignored.
                std::optional<ViewCard> card = remove(v.card);
                if (!card) {
                    problem(fmt::format("Unable to move card {}, unable to remove", v.card.text));
                    return;
                }
                // The revealed face replaces the whole Card, numbers included, even when the
                // destination is reported as not visible.
                if constexpr (std::is_same_v<M, mut::MoveCardReveal>) {
                    if (!visible_to_me(v.to))
                        problem(fmt::format("card {} revealed into {}, which this player may not see", v.card.text,
                                            describe(v.to)));
                    card->card = v.revealed;
                }
                // A card still without a face entering a visible zone (any row, or the local hand
                // or deck) is reported but added anyway.
                if (card->hidden() && visible_to_me(v.to))
                    problem(fmt::format("hidden card {} enters {} unrevealed", v.card.text, describe(v.to)));
                add(v.to, std::move(*card));
            } else if constexpr (std::is_same_v<M, mut::DestroyCard>) {
                if (!remove(v.card)) problem(fmt::format("destroy of unknown card {}", v.card.text));
            } else if constexpr (std::is_same_v<M, mut::SpawnCard>) {
                // A duplicate id is reported but still added, so find and remove then see the
                // first copy in their search order.
                if (find(v.card)) problem(fmt::format("spawn of card {}, already on the table", v.card.text));
                // A spawned card must have a face exactly when its destination is visible; either
                // mismatch is reported, and the card is added regardless.
                if (v.spawned.ty.empty() && visible_to_me(v.to))
                    problem(fmt::format("spawn of a card without a face into {}", describe(v.to)));
                if (!v.spawned.ty.empty() && !visible_to_me(v.to))
                    problem(fmt::format("spawn reveals card {} into {}", v.card.text, describe(v.to)));
                add(v.to, {v.card, v.spawned});
            } else if constexpr (std::is_same_v<M, mut::SwapPlayedCard>) {
                // found_in records the side index each id came from. Each card is appended to the
                // other side's row, so a local card at index 1 moves to sides_[0].
                int found_in[2] = {-1, -1};
                for (int i = 0; i < 2; ++i) {
                    const Id& id = i == 0 ? v.first : v.second;
                    // The second id is searched after the first has already moved. Two cards from
                    // the local row both end in the opponent's row with found_in {1, 1}, which the
                    // check below reports.
                    for (int side : {1, 0}) {
                        auto& row = sides_[side].row;
                        auto it = std::find_if(row.begin(), row.end(), [&](const ViewCard& c) { return c.id == id; });
                        if (it == row.end()) continue;
                        ViewCard card = std::move(*it);
                        row.erase(it);
                        sides_[1 - side].row.push_back(std::move(card));
                        found_in[i] = side;
                        break;
                    }
                    if (found_in[i] < 0) problem(fmt::format("swap of card {}, which is in no row", id.text));
                }
                if (found_in[0] >= 0 && found_in[0] == found_in[1]) problem("swap of two cards of the same row");
            } else if constexpr (std::is_same_v<M, mut::NewBank>) {
                // The view's bank is replaced, not added to.
                bank = v.bank;
            } else {
                // Any mutation kind not handled above is only reported and leaves the table
                // unchanged.
                problem("ApplyEffectNext invalid effect received");
            }
        },
        m.base());
}

// Only the two score-reached abilities have a threshold. A flag set here stays true until
// GameRoundStart clears it: with threshold 30, a local score of 32 sets sides_[1] even if the
// score later drops.
void PlayerView::note_score_rules() {
    if (!ability) return;
    int64_t threshold = 0;
    if (const auto* d = std::get_if<ab::DrawCardsIfScoreReached>(&ability->base()))
        threshold = d->score;
    else if (const auto* s = std::get_if<ab::SummonCardIfScoreReached>(&ability->base()))
        threshold = s->score;
    else
        return;
    if (local_score() >= threshold) sides_[1].score_rule_done = true;
    if (enemy_score() >= threshold) sides_[0].score_rule_done = true;
}

// ---- positions for simulations --------------------------------------------------------

Position PlayerView::position(Seat me, const Guess& guess) const {
    Position p;
    p.match_id = game_id.value_or(Id{});
    // RoundOver once the round's result has arrived: in round 2 with two results it is RoundOver,
    // and before any GameRoundStart both counts are 0, which also gives RoundOver.
    p.phase = round_results.size() >= round ? Phase::RoundOver : Phase::Playing;
    p.round = static_cast<uint8_t>(round);
    p.ability = ability.value_or(common::model::RoundAbility{});
    p.bank = bank;
    // Only the local owner's id maps to `me`; any other id, or no id, maps to the other seat.
    auto seat_of = [&](const std::optional<Id>& pid) {
        return pid && local().owner && *pid == *local().owner ? me : other(me);
    };
    p.mover = seat_of(move ? std::optional<Id>(move->pid) : std::nullopt);
    p.first_mover = seat_of(round_first_mover);
    // In RoundOver the next round's first mover is the round winner; after a draw it is the seat
    // opposite this round's first mover.
    if (p.phase == Phase::RoundOver && !round_results.empty()) {
        const auto* w = std::get_if<common::model::result::Winner>(&round_results.back().base());
        p.mover = w ? seat_of(w->winner) : other(p.first_mover);
    }
    auto known = [](const std::vector<ViewCard>& zone) {
        std::vector<PositionCard> out;
        for (const ViewCard& c : zone) out.push_back({c.id, c.card});
        return out;
    };
    // Looks up every opponent hand and deck id, whether or not its placeholder is hidden, and
    // throws on the first id missing from the guess.
    auto guessed = [&](const std::vector<ViewCard>& zone) {
        std::vector<PositionCard> out;
        for (const ViewCard& c : zone) {
            auto it = guess.hidden.find(c.id);
            if (it == guess.hidden.end())
                throw std::invalid_argument(fmt::format("no guess for hidden card {}", c.id.text));
            out.push_back({c.id, it->second});
        }
        return out;
    };
    for (Seat seat : {me, other(me)}) {
        const ViewSide& view = seat == me ? local() : enemy();
        SidePosition& side = p.sides[seat];
        // The profile's id is overwritten with the owner, so a missing or stale profile still
        // carries the seat's player id.
        if (view.profile) side.profile = *view.profile;
        if (view.owner) side.profile.id = *view.owner;
        side.row = known(view.row);
        side.hand = seat == me ? known(view.hand) : guessed(view.hand);
        side.deck = seat == me ? known(view.deck) : guessed(view.deck);
        side.passed = view.passed;
        side.score_rule_done = view.score_rule_done;
        side.round_points = view.round_points;
    }
    // The local hero comes from the view and the opponent's only from the guess. Stake, timeouts,
    // plays_this_round and history stay at their defaults.
    if (local().hero) {
        p.sides[me].hero = PositionCard{local().hero->id, local().hero->card};
        p.sides[me].hero_state = HeroState::InSlot;
    }
    if (guess.enemy_hero) {
        p.sides[other(me)].hero = guess.enemy_hero;
        p.sides[other(me)].hero_state = HeroState::InSlot;
    }
    return p;
}

}  // namespace server::duel
