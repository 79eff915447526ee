// A frame of the match: the server's packets first, then the scores, the
// cards' motion, and the two actions played on the table itself: a card
// dragged onto the row (or double-clicked), the hero dragged onto it, and the
// space key passing. The client checks no rules beyond the few guards here;
// the server answers every action with packets.

#include <algorithm>

#include "card/card_face.h"
#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "render/gui_layout.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_scene.h"
#include "util/clock.h"

namespace client::scene::pvp {

namespace {

namespace packet = common::protocol::packet;
using card::RenderCard;

// A hand card grows by this factor when picked up and keeps that size while held: at hand scale
// 0.5 it is drawn at 0.6.
constexpr float kPickUpGrowth = 1.2f;
constexpr float kHeroScale = 0.8f;
// Time the hero takes to fly back to its corner after being let go over itself.
constexpr float kHeroReturnSeconds = 0.35f;
constexpr float kHeldRowScale = 1.0f;
// The round ability announcement stays up this long after a round starts, which matches the 10 s
// last leg of its drop animation.
constexpr std::int64_t kRoundAbilityShownMs = 10000;

void advance(RenderCard& card, float dt) {
    card.run_arrival_actions();
    card.tick_animation(dt);
}

// Right and bottom edges are exclusive: on a 1920 px wide screen, x = 1920 is outside and x = 0 is
// inside.
bool outside(Point at, Point screen) { return at.x >= screen.x || at.x < 0 || at.y < 0 || at.y >= screen.y; }

}  // namespace

Point PvpScene::get_hero_default_pos(float width) const { return hero_default_pos(renderer::rl().screen, width); }

// Reads state_ without locking because its callers run under state_mutex_. Without a match id,
// nothing is sent.
void PvpScene::play_card(const common::protocol::IncomingCard& card) {
    if (!state_.game_id) return;
    common::log::debug(kTarget, "Playing a card");
    container_->get<network::NetworkManager>()->send(packet::GamePlayCard{common::model::Id{*state_.game_id}, card});
}

// Packets are applied before any input, so this frame's input acts on the updated state. A missing
// match id ends the whole update after the scores, skipping rows, decks, coins and the pass. The
// state lock is dropped around update_play_table, which takes it itself, and around update_coins,
// which needs only coins_mutex_.
void PvpScene::update_turn(float dt, const TurnInput& input) {
    consume_net();
    {
        std::lock_guard lock(state_mutex_);
        update_scores(state_.table);
        if (!state_.game_id) return;  // nothing to play before a match is found
        update_local_hand(dt, input);
        update_hero(dt, input);
        for (RenderCard& card : state_.table.opponent().hand) advance(card, dt);
    }
    update_play_table(false, dt, input);
    update_play_table(true, dt, input);
    {
        std::lock_guard lock(state_mutex_);
        for (table::TableSide& side : state_.table.sides) {
            for (RenderCard& card : side.deck) advance(card, dt);
        }
    }
    update_coins(dt);

    std::lock_guard lock(state_mutex_);
    if (input.resized && state_.phase == GamePhase::GameInProgress) lay_out_all();
    send_pass_if_due(input);
    const auto& started = state_.round_started_at;
    // saturating_add keeps a huge start time from overflowing. A round started at 1,000,000 ms
    // hides the ability from 1,010,000 ms on.
    if (started && common::now_ms() >= saturating_add(*started, kRoundAbilityShownMs)) {
        state_.show_round_ability = false;
    }
}

// Called under state_mutex_. dragging is recomputed from the hand at the start of each frame and
// stays true on the frame a card is let go, so no card is hovered on that frame.
void PvpScene::update_local_hand(float dt, const TurnInput& input) {
    table::ClientCardCollection& hand = state_.table.local().hand;
    const float hand_scale = table::scale_band(input.screen.x).local_hand;
    const Rect zone = drop_zone(input.screen);
    bool& dragging = state_.dragging;
    dragging = std::any_of(hand.begin(), hand.end(), [](const RenderCard& card) { return card.dragged; });
    bool played = false;
    bool relayout = false;
    bool hit_found = false;

    // The top-most card (drawn last) is asked first.
    for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
        RenderCard& card = *it;
        advance(card, dt);

        if (card.dragged) {
            card.position = input.mouse;
            card.shadow = true;
            if (input.left_released) {
                card.dragged = false;
                if (overlaps(card_rect(card.position, card.scale), zone)) {
                    // It stays under the cursor until the server moves it.
                    play_card(common::protocol::incoming::Card{common::model::Id{card.id}});
                    played = true;
                } else {
                    // A card dropped outside the zone rests where it fell, at hand scale. The hand
                    // is laid out again only if the card was dropped off the screen.
                    card.scale = hand_scale;
                    card.position = input.mouse;
                    card.animation = anim::Animation::resting_at(input.mouse);
                    if (outside(input.mouse, input.screen)) relayout = true;
                }
            }
        }

        // Only the first card hit from the top is hovered, and none while a card is held. Every
        // other card drops back to hover_level 1.
        if (dragging || hit_found || !hits_card(card, input.mouse)) {
            card.hovered = false;
            card.hover_level = 1;
            continue;
        }
        hit_found = true;
        card.hovered = true;
        card.hover_level = 2;
        // A double click plays the hovered card at once. A press with no GUI under the mouse and
        // gui_layer 0 picks the card up instead, and setting dragging keeps the cards below it
        // from being hovered this frame.
        if (input.double_click) {
            play_card(common::protocol::incoming::Card{common::model::Id{card.id}});
            played = true;
        } else if (!input.gui_hover && input.gui_layer == 0 && input.left_pressed) {
            card.dragged = true;
            card.rotation = 0;
            card.scale *= kPickUpGrowth;
            dragging = true;
        } else {
            card.scale = hand_scale;
        }
    }

    if (played) {
        state_.show_round_ability = false;
        table::sort_local_hand(hand);
    }
    if (relayout) state_.table.update_hand_positions(false, {input.screen, input.mouse});
}

// Called under state_mutex_. The hero is set to scale 0.8 every frame and rests at the default
// position for a card 0.8 face widths wide.
void PvpScene::update_hero(float dt, const TurnInput& input) {
    std::optional<RenderCard>& slot = state_.table.local().hero;
    if (!slot) return;
    RenderCard& hero = *slot;
    hero.scale = kHeroScale;
    const Point rest = hero_default_pos(input.screen, card::kFaceWidth * kHeroScale);
    if (hero.dragged) hero.position = input.mouse;

    const Rect rect = card_rect(hero.position, hero.scale);
    const bool over = renderer::contains(rect, input.mouse);
    // Hover and pick-up work only when no GUI element is under the mouse and gui_layer is 0.
    if (over && !input.gui_hover && input.gui_layer == 0) {
        hero.hovered = true;
        if (input.left_pressed) hero.dragged = true;
    } else {
        hero.hovered = false;
    }

    bool played = false;
    // Letting go of a held hero over itself always starts its flight home: 0.35 s back to the
    // corner, rotation 360, at scale 0.8. It is also played if it is the local player's turn and
    // its rect overlaps the drop zone.
    if (input.left_released && over && hero.dragged) {
        hero.dragged = false;
        hero.animation = anim::motion::Path{{anim::Waypoint{{rest.x, rest.y, 360, kHeroScale}, kHeroReturnSeconds}}};
        if (state_.my_turn() && overlaps(rect, drop_zone(input.screen))) {
            play_card(common::protocol::incoming::HeroCard{common::model::Id{hero.id}});
            played = true;
        }
    }

    // When the flight ends, the hero snaps to its rest position unless held, and gets a resting
    // animation there.
    if (hero.animation.is_finished()) {
        hero.rotation = 0;
        if (!hero.dragged) hero.position = rest;
        hero.animation = anim::Animation::resting_at(hero.position);
    }
    // A held hero follows the mouse directly, so its animation is not ticked.
    if (!hero.dragged) hero.tick_animation(dt);
    // The server places the played hero on the row.
    if (played) slot.reset();
}

void PvpScene::update_play_table(bool top, float dt) { update_play_table(top, dt, TurnInput::read(renderer::rl())); }

// Takes state_mutex_ itself, so it must be called without that lock held. top selects the
// opponent's row. As in the hand, cards are walked from the top-most down and only the first hit
// is hovered.
void PvpScene::update_play_table(bool top, float dt, const TurnInput& input) {
    std::lock_guard lock(state_mutex_);
    table::ClientCardCollection& row = top ? state_.table.opponent().row : state_.table.local().row;
    const float row_scale = table::scale_band(input.screen.x).card;
    bool hit_found = false;
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        RenderCard& card = *it;
        advance(card, dt);
        // A held card is shown at full size to be read, until the button goes up.
        if (card.dragged) {
            card.scale = kHeldRowScale;
            if (input.left_released) card.dragged = false;
            continue;
        }
        card.scale = row_scale;
        // left_down means the button is held, not only pressed this frame. No row card can be
        // taken while a hand card is dragged. A hit card that is not held keeps its hover_level,
        // so a card just let go stays raised while the mouse remains over it.
        if (!hit_found && hits_card(card, input.mouse)) {
            hit_found = true;
            card.hovered = true;
            if (input.left_down && input.gui_layer == 0 && !state_.dragging) {
                card.dragged = true;
                card.hover_level = 2;
            }
            continue;
        }
        card.hovered = false;
        card.dragged = false;
        card.hover_level = 1;
    }
    // After a resize, the row is laid out again only while the match is in progress.
    if (input.resized && state_.phase == GamePhase::GameInProgress) {
        state_.table.update_row_positions(top, {input.screen, input.mouse});
    }
}

void PvpScene::update_coins(float dt) {
    std::lock_guard lock(coins_mutex_);
    for (Coin& coin : coins_) {
        if (coin.done) continue;
        float rotation = 0;
        float scale = 1;
        // Only the position is kept from the animation; the rotation and scale it writes are
        // thrown away.
        coin.animation.tick(coin.position, rotation, scale, dt);
        coin.done = coin.animation.is_finished();
    }
    // One landed coin leaves per frame.
    const auto landed =
        std::find_if(coins_.rbegin(), coins_.rend(), [](const Coin& c) { return c.animation.is_finished(); });
    // Searching from the back and erasing through base() of the next reverse iterator removes the
    // last landed coin. Fifteen coins landing in one frame leave over 15 frames, and the render
    // skips the ones marked done in the meantime.
    if (landed != coins_.rend()) coins_.erase(std::next(landed).base());
}

// Called under state_mutex_. Until the chat window exists, space does nothing. After that, it
// passes only when the chat is minimised, the match is in progress, it is the local player's turn
// and a match id is known.
void PvpScene::send_pass_if_due(const TurnInput& input) {
    if (!input.space_pressed) return;
    auto& windows = renderer::rl().windows;
    const auto chat = windows.find("pvp_chat");
    // Space is typed into the chat while it is open.
    if (chat == windows.end() || !chat->second.minimised) return;
    if (state_.phase != GamePhase::GameInProgress || !state_.my_turn() || !state_.game_id) return;
    container_->get<network::NetworkManager>()->send(packet::GamePlayPass{common::model::Id{*state_.game_id}});
}

}  // namespace client::scene::pvp
