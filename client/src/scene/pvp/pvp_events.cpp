// The server's match packets applied to the match state: found, bids,
// started, rounds, turns, the table's mutations, round ends, the result and
// the chat. Each packet is applied under the state lock, in arrival order.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "app/app.h"
#include "card/card_face.h"
#include "log/log.h"
#include "log_targets.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_scene.h"
#include "util/clock.h"

namespace client::scene::pvp {

namespace {

namespace packet = common::protocol::packet;
namespace mutation = common::protocol::mutation;
namespace change = common::protocol::change;
namespace location = common::model::location;
using card::RenderCard;
using common::model::Id;
using common::model::Location;
using common::model::ServerMessageType;

// Turns the radians from atan2 into degrees for the fireball's rotation.
constexpr float kDegreesPerRadian = 57.29578f;

// Each coin draws its own flight time from this range, so the coins reach the bank at staggered
// moments.
constexpr float kCoinSecondsMin = 1.2f;
constexpr float kCoinSecondsMax = 1.5f;
// Coins start at random points right of this margin, anywhere over the full screen height.
constexpr float kCoinLeftMargin = 200.0f;
// On a screen 720 high, the coins fly to (74, 558).
constexpr Point kCoinBankOffset{74.0f, 198.0f};  // from (0, H/2): the bank's coin

constexpr float kHeroFlightSeconds = 1.0f;
constexpr float kFireballSize = 64.0f;
constexpr float kFireballSeconds = 0.7f;
constexpr Color kAttackColor{14, 150, 34, 255};
constexpr Color kDebuffColor{212, 21, 59, 255};
constexpr Color kRarityColor{192, 129, 55, 255};

// True when the location's underlying variant holds the zone type Zone; move_card uses it to
// choose sounds.
template <typename Zone> bool is(const Location& where) { return std::holds_alternative<Zone>(where.base()); }

// Seconds as whole milliseconds, within what a 64-bit count of them holds.
std::int64_t timeout_millis(std::int64_t seconds) {
    // This is the largest second count whose product with 1000 cannot overflow. Zero or negative
    // seconds give 0, which bid_countdown treats as having no timeout.
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    if (seconds <= 0) return 0;
    if (seconds > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
    return seconds * 1000;
}

// A hidden card: an empty Card, drawn as a back.
RenderCard placeholder(const Id& id) { return RenderCard::of(common::model::Card{}, id.text); }

void post(app::App& app, ServerMessageType kind, std::string text) { app.post_notice({kind, std::move(text)}); }

// Where a fireball aims: where the card's motion ends, or where the card is
// when its motion has no end (a card at rest in a hand).
Point landing_of(const RenderCard& card) {
    // A Wander counts as having an end whatever its state. A Path or Sequence counts only while it
    // is unfinished, and any other motion falls back to the card's current position.
    const anim::Animation& motion = card.animation;
    const bool has_end = motion.is<anim::motion::Wander>() ||
                         (motion.is<anim::motion::Path>() && !motion.is_finished()) ||
                         (motion.is<anim::motion::Sequence>() && !motion.is_finished());
    return has_end ? motion.get_final_pos() : card.position;
}

// A linear search by id text. It returns a pointer into the zone, or null when the id is absent;
// the pointer is only good until the zone changes.
RenderCard* find_in(table::ClientCardCollection& zone, const Id& id) {
    for (RenderCard& card : zone) {
        if (card.id == id.text) return &card;
    }
    return nullptr;
}

}  // namespace

// ---- Packets ----------------------------------------------------------------------------------

void PvpScene::apply_packet(const common::protocol::Packet& incoming, app::App& app, renderer::RlBackend& rl) {
    // The state lock is held for the whole packet, so readers using state() or with_state never
    // see a half-applied packet. consume_net calls this while holding incoming_mutex_, so the lock
    // order is incoming first, then state.
    std::lock_guard lock(state_mutex_);
    std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, packet::GameFound>) {
                on_game_found(p.msg, app);
            } else if constexpr (std::is_same_v<P, packet::GameEnemyPlacedBid>) {
                state_.enemy_bid_placed = true;
            } else if constexpr (std::is_same_v<P, packet::GameStarted>) {
                on_game_started(p.msg, rl);
                common::log::debug(kTarget, "First move: {}", p.msg.turn.pid.text);
            } else if constexpr (std::is_same_v<P, packet::GameRoundStart>) {
                on_round_start(p.msg, rl);
                common::log::debug(kTarget, "Round {}: {} in hand", state_.round, state_.table.local().hand.size());
            } else if constexpr (std::is_same_v<P, packet::GameNextTurn>) {
                state_.current_move.update(p.msg, common::now_ms());
                // The notice follows the update, so my_turn() already reflects the new mover.
                if (state_.my_turn()) post(app, ServerMessageType::Info, "Your turn");
                common::log::debug(kTarget, "Move of {} ({} in hand)", p.msg.pid.text,
                                   state_.table.local().hand.size());
            } else if constexpr (std::is_same_v<P, packet::GamePlayerPassed>) {
                // While the local id is unknown, every pass is reported as the opponent's.
                if (!state_.local_id() || *state_.local_id() != p.player.text) {
                    post(app, ServerMessageType::Info, "Opponent passed");
                }
            } else if constexpr (std::is_same_v<P, packet::GameStateMutation>) {
                // All mutations of the packet are applied before the cards are laid out once for
                // the whole batch.
                for (const common::protocol::GameMutation& m : p.mutations) apply_mutation(m, rl);
                lay_out_all();
            } else if constexpr (std::is_same_v<P, packet::GameRoundEnd>) {
                // Round results pile up through the match; on_game_found clears them when the next
                // match starts.
                state_.round_results.push_back(p.result);
                state_.show_round_results = true;
            } else if constexpr (std::is_same_v<P, packet::GameFinished>) {
                on_game_finished(p.msg, app, rl);
            } else if constexpr (std::is_same_v<P, packet::Chat>) {
                on_chat(p.message, rl);
            }
        },
        incoming.base());
    // Logged for every packet, including types no branch above handles.
    common::log::debug(kTarget, "Applied {}", common::protocol::packet_name(incoming));
}

void PvpScene::on_game_found(const common::protocol::GameFoundMessage& found, app::App& app) {
    MatchState& s = state_;
    // Starts a new match from scratch, clearing the items, winner, bid, rating change, round
    // results, chat and round counter left from any earlier match.
    s.phase = GamePhase::GameBidPhase;
    s.game_id = found.id.text;
    s.found_at = common::now_ms();
    s.table.local().owner_id = app.get_state().player_id;
    s.bid_timeout_ms = timeout_millis(found.bid_timeout);
    s.items.reset();
    s.winner.reset();
    s.bid = 0;
    s.rating_change = 0;
    s.round_results.clear();
    s.chat.clear();
    s.round = 0;
    // A new match's opponent has not bid yet, whatever the last one did.
    s.enemy_bid_placed = false;
    // Each profile whose pid is not the local id goes to the opponent, so with several such
    // profiles the last one wins.
    for (const auto& [pid, profile] : found.profiles) {
        if (s.local_id() && *s.local_id() == pid.text) {
            s.table.local().profile = profile;
        } else {
            s.table.opponent().profile = profile;
        }
    }
    app.set_loaded();
}

void PvpScene::on_game_started(const common::protocol::GameStartedMessage& started, renderer::RlBackend& rl) {
    // Closes the bid and round-ability windows left from the bid phase.
    rl.gui_remove_window("pvp_bid");
    rl.gui_remove_window("pvp_round_ability");
    rl.play_sound("gui_coins", 0.5f);

    MatchState& s = state_;
    const std::int64_t now = common::now_ms();
    s.phase = GamePhase::GameInProgress;
    s.bank = started.bank;
    s.items.reset();
    // The hero is cleared first, so a match without a hero in the start message has none, even if
    // the last match had one.
    s.table.local().hero.reset();
    if (const auto& hero = started.player_hero) s.table.local().hero = RenderCard::of(hero->second, hero->first.text);
    s.round_started_at = now;
    s.round_ability = started.round_ability;
    // The start message's player and enemy ids replace whatever owner ids were set before.
    s.table.local().owner_id = started.player_id.text;
    s.table.opponent().owner_id = started.enemy_id.text;
    for (table::TableSide& side : s.table.sides) {
        side.score = 0;
        side.row.clear();
    }
    s.current_move.update(started.turn, now);

    // Called while the state lock is held, so launch_coins takes coins_mutex_ after state_mutex_.
    launch_coins();
}

void PvpScene::launch_coins() {
    const auto& rl = renderer::rl();
    const float w = rl.screen.x;
    const float h = rl.screen.y;
    const anim::Way bank{kCoinBankOffset.x, h / 2 + kCoinBankOffset.y, 1.0f, 0.0f};
    std::lock_guard lock(coins_mutex_);
    // Adds kCoins new coins to any already flying; existing ones are not cleared here.
    for (std::size_t i = 0; i < kCoins; ++i) {
        const float seconds = renderer::random_range(kCoinSecondsMin, kCoinSecondsMax);
        // Each coin follows a one-waypoint path to the bank from a random point in the rectangle
        // right of the margin.
        coins_.push_back(Coin{anim::motion::Path{{anim::Waypoint{bank, seconds}}},
                              Rect{kCoinLeftMargin, 0, w - kCoinLeftMargin, h}.get_random_point(), false});
    }
}

void PvpScene::on_round_start(const common::protocol::GameRoundStartMessage& start, renderer::RlBackend& rl) {
    rl.gui_remove_window("pvp_round_ability");
    rl.gui_remove_window("pvp_round");
    rl.play_sound("gui_shuffle", 1.0f);

    MatchState& s = state_;
    table::Table& table = s.table;
    // The counter is reset to 0 when a match is found, so the first round start makes it 1.
    s.round += 1;
    s.show_round_results = false;
    s.round_started_at = common::now_ms();
    s.round_ability = start.round_ability;
    s.show_round_ability = true;

    // Both decks are rebuilt from the message and hidden with visible 0. The opponent's deck holds
    // placeholders, since only its ids are sent.
    table.local().deck.clear();
    for (const auto& [id, card] : start.player_deck.map) {
        RenderCard hidden = RenderCard::of(card, id.text);
        hidden.visible = 0;
        table.local().deck.push_back(std::move(hidden));
    }
    table.opponent().deck.clear();
    for (const Id& id : start.enemy_deck) {
        RenderCard hidden = placeholder(id);
        hidden.visible = 0;
        table.opponent().deck.push_back(std::move(hidden));
    }
    // Scores, rows and hands are emptied every round before the new hands are dealt.
    for (table::TableSide& side : table.sides) {
        side.score = 0;
        side.row.clear();
        side.hand.clear();
    }

    if (auto& hero = table.local().hero) {
        // The hero drops in from above the screen.
        hero->position = Rect{0, -600, rl.screen.x, 400}.get_random_point();
        hero->rotation = -360;
        // The hero spins from -360 to its rest position over one second, keeping its scale.
        const Point rest = get_hero_default_pos(card::kFaceWidth * hero->scale);
        hero->animation = anim::motion::Path{{anim::Waypoint{{rest.x, rest.y, 1, hero->scale}, kHeroFlightSeconds}}};
    }

    // The local hand is dealt from the origin at half scale; the opponent's placeholders start at
    // scale 0. Both are set to wander on arrival.
    for (const auto& [id, card] : start.player_hand.map) {
        RenderCard dealt = RenderCard::of(card, id.text);
        dealt.position = {0, 0};
        dealt.rotation = 0;
        dealt.scale = 0.5f;
        dealt.arrival_actions = {anim::kArrivalWander};
        table.local().hand.push_back(std::move(dealt));
    }
    for (const Id& id : start.enemy_hand) {
        RenderCard dealt = placeholder(id);
        dealt.position = {0, 0};
        dealt.scale = 0;
        dealt.arrival_actions = {anim::kArrivalWander};
        table.opponent().hand.push_back(std::move(dealt));
    }
    // The layout gives the dealt cards, decks and hero-free rows their target positions.
    lay_out_all();
}

void PvpScene::on_game_finished(const common::protocol::GameFinishedMessage& finished, app::App& app,
                                renderer::RlBackend& rl) {
    // The last round's results are shown in the final window; their own
    // window is no longer drawn, and left open it would keep the GUI layer up
    // and the final window's buttons dead in every later match.
    rl.gui_remove_window("pvp_round");
    MatchState& s = state_;
    // With no winner the match is a draw. It is a loss when the local id is unknown or differs
    // from the winner's, and a win otherwise.
    if (!finished.winner) {
        post(app, ServerMessageType::Info, "Draw!");
    } else if (!s.local_id() || finished.winner->id.text != *s.local_id()) {
        post(app, ServerMessageType::Danger, "You lost ;(");
    } else {
        post(app, ServerMessageType::Info, "YOU WON !");
    }
    s.phase = GamePhase::GameFinished;
    s.winner = finished.winner;
    s.items = finished.items;
    s.rating_change = finished.rating_change;
    s.reward = finished.gold;
    // The reward items are added only when a local inventory exists; a null inventory skips them.
    app.with_inventory([&](app::PlayerLocalInventory* inventory) {
        if (inventory == nullptr) return;
        for (const common::model::CraftItemStack& stack : finished.items) inventory->items.add(stack);
    });
}

void PvpScene::on_chat(const common::protocol::ChatMessage& message, renderer::RlBackend& rl) {
    state_.chat.push_back(message);
    // Beyond kChatLimit, the oldest line is dropped.
    if (state_.chat.size() > kChatLimit) state_.chat.pop_front();
    // The newest line comes into view.
    if (const auto panel = rl.scroll_panels.find("pvp_chat_panel"); panel != rl.scroll_panels.end()) {
        // A scroll of minus the content height puts the panel at its bottom.
        panel->second.scroll.y = -panel->second.content.h;
    }
}

// ---- Mutations -----------------------------------------------------------------------------------

void PvpScene::lay_out_all() {
    table::Table& table = state_.table;
    // Both rows, both hands and the decks are placed again, in that order.
    table.update_row_positions(false);
    table.update_row_positions(true);
    table.update_hand_positions(false);
    table.update_hand_positions(true);
    table.update_deck_positions();
}

void PvpScene::apply_mutation(const common::protocol::GameMutation& m, renderer::RlBackend& rl) {
    table::Table& table = state_.table;
    std::visit(
        [&](const auto& mut) {
            using M = std::decay_t<decltype(mut)>;
            if constexpr (std::is_same_v<M, mutation::ChangeHandCard>) {
                // The local hand is searched before the opponent's; an id found in neither is
                // silently ignored.
                RenderCard* found = find_in(table.local().hand, mut.card);
                if (found == nullptr) found = find_in(table.opponent().hand, mut.card);
                if (found != nullptr) apply_change(*found, mut.change);
            } else if constexpr (std::is_same_v<M, mutation::ChangePlayedCard>) {
                RenderCard* found = find_in(table.local().row, mut.card);
                if (found == nullptr) found = find_in(table.opponent().row, mut.card);
                if (found != nullptr) apply_change(*found, mut.change);
            } else if constexpr (std::is_same_v<M, mutation::MoveCard>) {
                move_card(mut.card, mut.to, nullptr, rl);
            } else if constexpr (std::is_same_v<M, mutation::MoveCardReveal>) {
                move_card(mut.card, mut.to, &mut.revealed, rl);
            } else if constexpr (std::is_same_v<M, mutation::DestroyCard>) {
                // The location is read before removal, because afterwards the card can no longer
                // be found; reset_smart then refreshes that zone.
                const Location old = table.get_card_location(mut.card.text);
                table.remove(mut.card.text);
                table.reset_smart({old});
            } else if constexpr (std::is_same_v<M, mutation::SpawnCard>) {
                // The spawned card is added with both its origin and destination, and both zones
                // are refreshed.
                table.add(mut.from, mut.to, RenderCard::of(mut.spawned, mut.card.text));
                table.reset_smart({mut.from, mut.to});
            } else if constexpr (std::is_same_v<M, mutation::SwapPlayedCard>) {
                swap_played_cards(mut.first, mut.second);
            } else if constexpr (std::is_same_v<M, mutation::NewBank>) {
                state_.bank = mut.bank;
            } else {
                // Any mutation type not handled above ends up here and is logged as an error.
                common::log::error(kTarget, "ApplyEffectNext invalid effect received");
            }
        },
        m.base());
}

void PvpScene::move_card(const Id& id, const Location& to, const common::model::Card* revealed,
                         renderer::RlBackend& rl) {
    table::Table& table = state_.table;
    // The old location is read before removal, both for the sound choice and to tell add where the
    // card came from.
    const Location old = table.get_card_location(id.text);
    std::optional<RenderCard> moving = table.remove(id.text);
    // A revealed card going from a hand to a row plays one of place1 to place5 at random; an
    // unrevealed move from a deck to a hand plays gui_eq. Sounds play even when the removal below
    // fails.
    if (revealed != nullptr) {
        if (is<location::Hand>(old) && is<location::Row>(to)) {
            rl.play_sound("place" + std::to_string(renderer::random_u32() % 5 + 1), 1.0f);
        }
    } else if (is<location::Deck>(old) && is<location::Hand>(to)) {
        rl.play_sound("gui_eq", 1.0f);
    }
    // If the card could not be removed, nothing is added and the table keeps its previous
    // contents.
    if (!moving) {
        common::log::warn(kTarget, "Unable to move card {}, unable to remove", id.text);
        return;
    }
    // A reveal replaces the card's data, texture and name, and resets its created time.
    if (revealed != nullptr) {
        moving->card = *revealed;
        moving->tex_name = revealed->get_tex_name();
        moving->name = revealed->get_name();
        moving->created = std::chrono::system_clock::now();
    }
    // Every moved card becomes visible and casts a shadow, including a hidden deck card drawn into
    // a hand.
    moving->visible = 1;
    moving->shadow = true;
    table.add(old, to, std::move(*moving));
    table.reset_smart({old, to});
}

void PvpScene::swap_played_cards(const Id& first, const Id& second) {
    table::Table& table = state_.table;
    // An unknown owner gives an empty id in the row locations below.
    const Id local_id{table.local().owner_id.value_or("")};
    const Id opponent_id{table.opponent().owner_id.value_or("")};
    struct Taken {
        RenderCard card;
        bool was_local;
    };
    std::vector<Taken> taken;
    // Each id is searched in the local row, then the opponent's, and is removed once found. If
    // first and second are equal, the second search fails, so only one card is taken.
    for (const Id* id : {&first, &second}) {
        for (const bool local : {true, false}) {
            table::ClientCardCollection& row = local ? table.local().row : table.opponent().row;
            const auto found =
                std::find_if(row.begin(), row.end(), [&](const RenderCard& c) { return c.id == id->text; });
            if (found == row.end()) continue;
            taken.push_back({std::move(*found), local});
            row.erase(found);
            break;
        }
    }
    // Each taken card is appended to the end of the opposite side's row rather than put at its old
    // index. A pair found on the same side therefore ends up together on the other side.
    for (Taken& t : taken) {
        table::ClientCardCollection& other = t.was_local ? table.opponent().row : table.local().row;
        const Location from = location::Row{t.was_local ? local_id : opponent_id};
        const Location to = location::Row{t.was_local ? opponent_id : local_id};
        other.push_back(t.card.transition(from, to));
    }
    // Only the rows are laid out again; hands and decks are left untouched.
    table.update_row_positions(false);
    table.update_row_positions(true);
}

// ---- A card's numbers --------------------------------------------------------------------------

void PvpScene::apply_change(RenderCard& target, const common::protocol::ChangeCard& changed) {
    auto& rl = renderer::rl();
    // The fireball starts at a random point in the half screen just above the top edge.
    const Point start = Rect{0, -rl.screen.y / 2, rl.screen.x, rl.screen.y / 2}.get_random_point();
    const Point landing = landing_of(target);
    // The +90 turns the heading so that a fireball straight above its landing gets a rotation of
    // 0: atan2(-d, 0) is -90 degrees.
    const float heading = std::atan2(start.y - landing.y, start.x - landing.x) * kDegreesPerRadian + 90;

    common::model::Card& card = target.card;
    std::optional<Color> color;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, change::ModifyAttack>) {
                // Modify changes add to the bonus with saturation, so large amounts cannot wrap
                // around.
                card.attack_bonus = saturating_add(card.attack_bonus, c.amount);
                color = kAttackColor;
            } else if constexpr (std::is_same_v<C, change::ModifyDeBuff>) {
                card.debuff_bonus = saturating_add(card.debuff_bonus, c.amount);
                color = kDebuffColor;
            } else if constexpr (std::is_same_v<C, change::SetAttack>) {
                // Set changes overwrite the values and bonuses but pick no color, so they launch
                // no fireball.
                card.attack = c.attack;
                card.attack_bonus = c.attack_bonus;
            } else if constexpr (std::is_same_v<C, change::SetDeBuff>) {
                card.debuff = c.debuff;
                card.debuff_bonus = c.debuff_bonus;
            } else {
                // The remaining change type sets the rarity.
                card.rarity = c.rarity;
                color = kRarityColor;
            }
        },
        changed.base());
    // No color means a Set change, which shows no effect.
    if (!color) return;

    app::Effect fireball;
    fireball.texture = "fireball";
    fireball.shader = app::EffectShader{"highlight", {{"u_color", *color}, {"u_intensity", 0.7f}}};
    // The fireball flies from its start to the landing point in 0.7 seconds.
    fireball.animation = anim::motion::Path{{anim::Waypoint{{landing.x, landing.y, 0, 1}, kFireballSeconds}}};
    fireball.rect = {start.x, start.y, kFireballSize, kFireballSize};
    fireball.rotation = heading;
    // The effect is handed to the app, which draws it.
    container_->get<app::App>()->post_effect(std::move(fireball));
}

}  // namespace client::scene::pvp
