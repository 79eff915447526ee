// One frame of the match on screen: the wooden table, both decks, the
// opponent's hand, the information column on the left (turn marker, timer,
// round ability, scores, bank, round counter, Pass and Surrender), both rows
// with the hovered card on top, the coins, the local hand and hero, and the
// match windows over everything.

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "card/card_face.h"
#include "card/card_texts.h"
#include "network/network_manager.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_layout.h"
#include "scene/pvp/pvp_scene.h"
#include "table/wooden_table.h"
#include "util/clock.h"

namespace client::scene::pvp {

namespace {

namespace packet = common::protocol::packet;
using card::RenderCard;
using renderer::GuiEntity;
using renderer::RlBackend;

constexpr Color kTableInk = palette::kInk;
constexpr Color kColumnBackground = palette::kShadow;
constexpr Color kHighlight = palette::kHighlight;
constexpr Color kLabelFrame{38, 44, 54, 255};
constexpr Color kLabelValueBox{103, 107, 114, 255};
constexpr Color kShadow = palette::kShadow;
constexpr Color kPassFace = palette::kYellow;
constexpr Color kSurrenderFace = palette::kOrangeRed;
constexpr Color kAttackValue = palette::kFeltGreen;
constexpr Color kDebuffValue = palette::kOrangeRed;

// The column spans x 3 to 259. Its centre, 131, is also the centre of a full label (17 + 228 / 2)
// and of the pair of half labels at 17..117 and 145..245, which sit 14 px either side of it.
constexpr float kColumnLeft = 3;
constexpr float kColumnWidth = 256;
constexpr float kColumnInner = 17;    // labels' left edge
constexpr float kColumnCentre = 131;  // centre of the labels
constexpr float kLabelWidth = 228;
constexpr float kLabelHeight = 80;
constexpr float kHalfLabelWidth = 100;
constexpr float kRightLabelLeft = 145;
constexpr float kDeckMargin = 32;
constexpr float kDeckCountGap = 16;
// Denominator of the deck counter: a deck of 17 cards reads "17/32".
constexpr int kDeckSize = 32;

// A card back centred on the card's position and turned about that centre,
// as its face would be (a back turns about its own top-left corner).
void render_back_of(RlBackend& rl, const RenderCard& card) {
    // Rotation is in degrees and the factor is pi/180. At 0 degrees, turned equals the half size
    // and the shift is zero, so the back lands at the card's position. At 90 degrees c is 0 and s
    // is 1, so turned is (-half_h, half_w) and the shift is (half_w + half_h, half_h - half_w).
    const float half_w = card::kFaceWidth * card.scale / 2;
    const float half_h = card::kFaceHeight * card.scale / 2;
    const float radians = card.rotation * 0.017453292f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Where the centre lands when the back turns about its corner, less where it should be.
    const Point turned{c * half_w - s * half_h, s * half_w + c * half_h};
    const Point shift = Point{half_w, half_h} - turned;
    card::render_card_back(rl, card.position.x + shift.x, card.position.y + shift.y, card.scale, card.rotation);
}

void render_deck_count(RlBackend& rl, std::size_t count, float centre_x, float centre_y) {
    const std::string text = fmt::format("{}/{}", count, kDeckSize);
    const Point size = rl.get_text_size(text, "play-30");
    rl.render_text("play-30", text, kTableInk, {centre_x - size.x / 2, centre_y - size.y / 2});
}

// Text centred on a point, with a shadow copy drawn first 2 px down and right so the white text
// lies over it.
void shadowed_text(RlBackend& rl, std::string_view font, std::string_view text, Point centre) {
    const Point size = rl.get_text_size(text, font);
    const Point at = centre - size * 0.5f;
    rl.render_text(font, text, kShadow, at + Point{2, 2});
    rl.render_text(font, text, WHITE, at);
}

void fill(renderer::Rect rect, Color color) { DrawRectangleRec(rect.to_rectangle(), color); }

void rounded(renderer::Rect rect, float roundness, Color color) {
    DrawRectangleRounded(rect.to_rectangle(), roundness, 5, color);
}

}  // namespace

// Nothing is drawn until the app is ready and a match id is known. The state lock is taken only
// around the calls that read state_. It is released before render_bid_window and render_windows,
// which lock state_mutex_ themselves; a std::mutex is not recursive, so holding it across them
// would deadlock.
void PvpScene::render() {
    const auto app = container_->get<app::App>();
    if (!app->get_state().is_ready()) return;
    GamePhase phase{};
    {
        std::lock_guard lock(state_mutex_);
        if (!state_.game_id) return;
        phase = state_.phase;
    }
    auto& rl = renderer::rl();
    table::render_wooden_table(rl);
    if (phase == GamePhase::GameBidPhase) {
        // Nothing of the table shows before the match has started.
        render_bid_window();
        return;
    }
    {
        std::lock_guard lock(state_mutex_);
        render_table(state_);
        // render_column gets the state itself rather than a copy, because a Surrender click clears
        // its round ability.
        render_column(state_);
    }
    {
        std::lock_guard lock(state_mutex_);
        render_moving_pieces(state_);
    }
    render_windows();
}

void PvpScene::render_table(const MatchState& s) {
    auto& rl = renderer::rl();
    const float w = rl.screen.x;
    const float h = rl.screen.y;
    // The local deck sits in the bottom-right corner. The opponent's sits at the top, 291 px from
    // the left edge, clear of the column that ends at 259. Both are inset by kDeckMargin and drawn
    // at the deck scale for the screen width.
    const float k = table::deck_scale(w);
    const float back_w = card::kFaceWidth * k;
    const float back_h = card::kFaceHeight * k;

    const table::TableSide& local = s.table.local();
    const table::TableSide& opponent = s.table.opponent();

    card::render_card_back(rl, w - kDeckMargin - back_w / 2, h - kDeckMargin - back_h / 2, k, 0);
    // The counter's centre is kDeckCountGap above the back's top edge, since the back's centre is
    // half its height below that edge. The opponent's counter sits the same gap below its back.
    render_deck_count(rl, local.deck.size(), w - kDeckMargin - back_w / 2, h - kDeckMargin - kDeckCountGap - back_h);
    // Only deck cards whose visible value is non-zero are drawn over the pile.
    for (const RenderCard& card : local.deck) {
        if (card.visible != 0) card::render_card(rl, card);
    }

    const Point opponent_deck{291 + back_w / 2, kDeckMargin + back_h / 2};
    card::render_card_back(rl, opponent_deck.x, opponent_deck.y, k, 0);
    render_deck_count(rl, opponent.deck.size(), opponent_deck.x, kDeckMargin + back_h + kDeckCountGap);
    for (const RenderCard& card : opponent.deck) {
        if (card.visible == 0) continue;
        // An opponent card with no texture name has no face to show, so its back is drawn in its
        // place.
        if (card.tex_name.empty()) {
            render_back_of(rl, card);
        } else {
            card::render_card(rl, card);
        }
    }
    // The opponent's faces are never shown.
    for (const RenderCard& card : opponent.hand) {
        if (card.visible != 0) render_back_of(rl, card);
    }

    // While a hand card is held, the drop zone is tinted under the rows and the hand that
    // render_moving_pieces draws later.
    if (s.dragging) fill(drop_zone(rl.screen), kHighlight);
}

void PvpScene::render_column(MatchState& s) {
    auto& rl = renderer::rl();
    const float h = rl.screen.y;
    // p splits the column: the opponent's labels use the upper half and the local player's the
    // lower half.
    const float p = h / 2;
    const std::int32_t layer = rl.gui_layer;

    fill({kColumnLeft, 0, kColumnWidth, h}, kColumnBackground);
    // The marked half belongs to the player whose move it is.
    fill({kColumnLeft, s.my_turn() ? p : 0, kColumnWidth, p}, kHighlight);
    DrawLineEx({kColumnLeft, 0}, {kColumnLeft, h}, 6, kGold);
    DrawLineEx({kColumnLeft + kColumnWidth, 0}, {kColumnLeft + kColumnWidth, h}, 6, kGold);

    // The timer bar is 10 px tall, centred on the halfway line, and up to 250 px wide at ratio 1;
    // a ratio of 0.5 draws 125 px. No ratio, a negative one, or any phase other than in progress
    // draws nothing.
    if (const auto r = turn_timer_ratio(s.current_move, common::now_ms());
        r && *r >= 0 && s.phase == GamePhase::GameInProgress) {
        rl.render_tex(rl.get_static_tex("border"), {6, p - 5, 250 * *r, 10}, {0, 0}, false, 0);
    }

    if (s.round_ability) {
        const card::RoundAbilityText texts = card::trans_round_ability(rl, *s.round_ability);
        // The label's top is y0 / 6, since y0 - y0 / 1.2 = y0 / 6. With a 1080 px screen (p 540)
        // and a 40 px description, y0 is 292 and the top about 48.7. The height b is 1.428 times
        // what the first render_text_auto call returns for the description wrapped to the label
        // width. The title is centred at 15% of b, and the value box fills the lower 70%.
        const float y0 = p - 208 - rl.get_text_size(texts.description, "play-40").y;
        const float top = y0 - y0 / 1.2f;
        const float b = 1.428f * rl.render_text_auto("play-28", texts.description, true, {0, 0}, kLabelWidth);
        // raylib's roundness is a fraction of the shorter side, so 6 / min(height, width) gives a
        // corner radius of about 3 px at any height.
        rounded({kColumnInner, top, kLabelWidth, b}, 6 / std::min(b, kLabelWidth), kLabelFrame);
        shadowed_text(rl, "play-30", "Round ability", {kColumnCentre, top + 0.15f * b});
        rounded({kColumnInner, top + 0.3f * b, kLabelWidth, 0.7f * b}, 6 / std::min(0.7f * b, kLabelWidth),
                kLabelValueBox);
        rl.render_text_auto("play-28", texts.description, false, {kColumnInner + 4, top + 0.3f * b + 4}, 220);
    }

    // The round counter sits lowest in the lower half, at p + 304, below the bank at p + 208.
    rl.render_label("Round", fmt::format("{}/3", s.round), {kColumnInner, p + 304}, {kLabelWidth, kLabelHeight}, WHITE);

    rounded({kColumnInner, p + 208, kLabelWidth, kLabelHeight}, 0.075f, kLabelFrame);
    shadowed_text(rl, "play-22", "Bank", {kColumnCentre, p + 220});
    rounded({21, p + 236, 220, 48}, 0.125f, kLabelValueBox);
    const std::vector<GuiEntity> bank{renderer::gui::Image{"coin", 32, 32, 0, 0}, renderer::gui::Space{12},
                                      renderer::gui_text(layer, 40, std::to_string(s.bank), kGold, 0)};
    // The row is laid out twice. The first call's end cursor x gives its width, so the second call
    // can centre the coin, gap and amount on the column centre.
    const float bank_w = renderer::gui_render_entities(bank, false, true, 0, 0, 48).cursor.x;
    renderer::gui_render_entities(bank, false, false, kColumnCentre - bank_w / 2, p + 236, 48);

    const GuiEntity pass = renderer::gui_big_button_padding(layer, "Pass", kPassFace, {});
    // The button is drawn every frame because it is the left operand. A click sends a pass only on
    // the local player's turn while the match is in progress.
    if (renderer::gui_render_entity(pass, false, false, 21, p + 400, 40).clicked() && s.my_turn() &&
        s.phase == GamePhase::GameInProgress) {
        container_->get<network::NetworkManager>()->send(packet::GamePlayPass{common::model::Id{*s.game_id}});
    }
    const GuiEntity surrender = renderer::gui_big_button_padding(layer, "Surrender", kSurrenderFace, {});
    // Surrender needs no turn, only a match in progress. Clearing round_ability removes both the
    // column's ability label and the announcement window at once.
    if (renderer::gui_render_entity(surrender, false, false, 21, p + 456, 40).clicked() &&
        s.phase == GamePhase::GameInProgress) {
        container_->get<network::NetworkManager>()->send(packet::GameSurrender{});
        s.round_ability.reset();
    }

    const RowSums local = row_sums(s.table.local().row);
    const RowSums opponent = row_sums(s.table.opponent().row);
    // Each side gets a full-width score label and two half labels for its row sums. The local
    // labels stack down from p (score at p + 16, sums at p + 112). The opponent's mirror them
    // upward (score at p - 96, sums at p - 192). With 80 px labels, the two scores span p - 96..p
    // - 16 and p + 16..p + 96.
    const auto labels = [&](float score_y, float sums_y, std::int64_t score, const RowSums& sums) {
        rl.render_label("Score", std::to_string(score), {kColumnInner, score_y}, {kLabelWidth, kLabelHeight}, WHITE);
        rl.render_label("Debuff", std::to_string(sums.debuff), {kColumnInner, sums_y}, {kHalfLabelWidth, kLabelHeight},
                        kDebuffValue);
        rl.render_label("Attack", std::to_string(sums.attack), {kRightLabelLeft, sums_y},
                        {kHalfLabelWidth, kLabelHeight}, kAttackValue);
    };
    labels(p + 16, p + 112, s.table.local().score, local);
    labels(p - 96, p - 192, s.table.opponent().score, opponent);
}

void PvpScene::render_moving_pieces(const MatchState& s) {
    auto& rl = renderer::rl();
    // The hero resting in its corner lies under a long row rather than hiding
    // the row's last cards; under the mouse or in the hand it comes on top.
    const std::optional<RenderCard>& hero = s.table.local().hero;
    // Draw order decides what covers what: the resting hero, the row cards not raised, the coins,
    // the local hand, a hovered or held hero, and last the raised row cards.
    const bool hero_on_top = hero && (hero->hovered || hero->dragged);
    if (hero && !hero_on_top) card::render_card(rl, *hero);

    // A card held up to be read lies over everything else on the table: its
    // neighbours, the hand fanned over the row and the hero beside it.
    std::vector<const RenderCard*> raised;
    for (const table::ClientCardCollection* row : {&s.table.opponent().row, &s.table.local().row}) {
        for (const RenderCard& card : *row) {
            // update_play_table sets hover_level 2 on a held row card; such cards are collected
            // here and drawn last.
            if (card.hover_level >= 2) {
                raised.push_back(&card);
            } else {
                card::render_card(rl, card);
            }
        }
    }

    {
        std::lock_guard lock(coins_mutex_);
        const renderer::TextureRef coin = rl.get_static_tex("coin");
        for (const Coin& c : coins_) {
            // A coin marked done has landed and is no longer drawn, even before update_coins
            // erases it.
            if (!c.done) rl.render_tex(coin, {c.position.x, c.position.y, 48, 48}, {0, 0}, false, 0);
        }
    }

    for (const RenderCard& card : s.table.local().hand) {
        if (card.visible == 0) continue;
        card::render_card(rl, card);
        if (card.hovered) rl.cursor_kind = 2;
    }

    if (hero_on_top) {
        // The drop zone is drawn between the hand and the held hero, so it covers the hand but not
        // the hero.
        if (hero->dragged) fill(drop_zone(rl.screen), kHighlight);
        card::render_card(rl, *hero);
    }

    for (const RenderCard* card : raised) card::render_card(rl, *card);
}

// render_final_window locks state_mutex_ itself, so the lock is taken only after it returns and is
// held until return. A finished match shows neither the chat nor the round results window.
void PvpScene::render_windows() {
    GamePhase phase{};
    {
        std::lock_guard lock(state_mutex_);
        phase = state_.phase;
    }
    if (phase == GamePhase::GameFinished) {
        render_final_window();
        std::lock_guard lock(state_mutex_);
        render_round_ability(state_);
        return;
    }
    render_chat_window();
    {
        std::lock_guard lock(state_mutex_);
        render_round_ability(state_);
    }
    render_round_results_window();
}

}  // namespace client::scene::pvp
