// The five windows of a match: the bid before it, the chat and the round
// ability announcement during it, the round results after each round and
// the final result. Each is created on the first frame it is due (the toolkit
// ignores the creation afterwards) and drawn every frame it is due.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "card/card_texts.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_layout.h"
#include "scene/pvp/pvp_scene.h"
#include "scene/pvp/pvp_windows.h"
#include "util/clock.h"
#include "util/fatal.h"

namespace client::scene::pvp {

namespace {

namespace packet = common::protocol::packet;
using renderer::GuiEntity;
using renderer::RlBackend;

// Each chat message takes one 32 px line. The scroll content is at least 384 px tall, which is
// twelve lines.
constexpr float kChatLine = 32;
constexpr float kChatMinHeight = 384;
// Corner colours of the countdown bar's gradient, in the order DrawRectangleGradientEx takes them.
constexpr Color kBidBarColors[] = {{102, 57, 49, 255}, {91, 51, 44, 255}, {91, 51, 44, 255}, {81, 45, 39, 255}};
constexpr Color kBidButtonHover{216, 216, 216, 255};
// Screen veils: alpha 196 of 255 behind the round results and 230 behind the final result.
constexpr Color kRoundVeil{0, 0, 0, 196};
constexpr Color kFinalVeil{0, 0, 0, 230};

void centred_text(RlBackend& rl, std::string_view font, std::string_view text, Color color, Point centre) {
    const Point size = rl.get_text_size(text, font);
    rl.render_text(font, text, color, centre - size * 0.5f);
}

void veil(const RlBackend& rl, Color color) {
    DrawRectangleRec(Rect{0, 0, rl.screen.x, rl.screen.y}.to_rectangle(), color);
}

// A row's width is the end cursor x of a pass at the origin with the fourth argument true. This is
// the same call shape pvp_screen.cpp uses before drawing a centred row.
float row_width(const std::vector<GuiEntity>& row, float line_height) {
    return renderer::gui_render_entities(row, false, true, 0, 0, line_height).cursor.x;
}

}  // namespace

// ---- Geometry and button rows ---------------------------------------------------------------

Rect bid_window_rect(Point screen) {
    // 65% by 55% of the screen, centred: on 1920 by 1080 it is 1248 by 594 at (336, 243).
    const float w = screen.x * 0.65f;
    const float h = screen.y * 0.55f;
    return {screen.x / 2 - w / 2, screen.y / 2 - h / 2, w, h};
}

// Each affordable amount gives a button followed by a 5 px space, so button i is entity 2i;
// render_bid_window reads its click at that index.
std::vector<GuiEntity> bid_buttons(std::int32_t layer, std::int64_t gold) {
    std::vector<GuiEntity> row;
    for (const std::int64_t amount : affordable_bids(gold)) {
        renderer::GuiText label;
        label.text = std::to_string(amount);
        label.font = "play-30";
        label.padding = {0, 10, 10, 0};
        label.color = kGold;
        label.hover_color = kGold;
        label.layer = layer;
        row.push_back(renderer::gui::Button{std::move(label), renderer::gui::Image{"coin", 24, 24, 5, 5}, layer,
                                            renderer::Padding{0, 10, 10, 0}, 2.5f, kGrey, 2.0f, WHITE,
                                            kBidButtonHover});
        row.push_back(renderer::gui::Space{5});
    }
    return row;
}

// The buttons start 40 px in from the window's left edge and 40 px below its middle.
Point bid_buttons_origin(Rect window) { return {window.x + 40, window.y + window.h / 2 + 40}; }

// Only 100 px of the 700 px wide window start on screen; on a 1920 px screen it begins at x 1820.
Rect chat_window_rect(Point screen) { return {screen.x - 100, 100, 700, 400}; }

// 1000 by 600, centred: on 1920 by 1080 it sits at (460, 240).
Rect final_window_rect(Point screen) { return {screen.x / 2 - 500, screen.y / 2 - 300, 1000, 600}; }

// Entities alternate button and 24 px space, so retry, inventory and main menu are results 0, 2
// and 4 in render_final_window.
std::vector<GuiEntity> final_buttons(std::int32_t layer, const std::string& retry, const std::string& inventory,
                                     const std::string& main_menu) {
    // Big buttons whose margin takes no room beside their neighbours.
    std::vector<GuiEntity> row;
    for (const std::string* label : {&retry, &inventory, &main_menu}) {
        if (!row.empty()) row.push_back(renderer::gui::Space{24});
        row.push_back(renderer::gui_big_button(layer, *label));
        std::get<renderer::gui::Button>(row.back()).margin = {};
    }
    return row;
}

// ---- Bid --------------------------------------------------------------------------------------

void PvpScene::render_bid_window() {
    // The closure copies what it needs from state_ under a short lock and then draws unlocked. A
    // missing opponent or own profile ends the program, as does a result saying the window was
    // removed.
    auto& rl = renderer::rl();
    const auto app = container_->get<app::App>();
    rl.gui_create_window("pvp_bid", anim::Animation::default_bubble(), bid_window_rect(rl.screen), false, false, false,
                         std::nullopt, false, false);
    std::optional<std::int64_t> chosen;
    const renderer::WindowResult shown = renderer::gui_render_window("pvp_bid", [&](Rect r) {
        std::int64_t placed = 0;
        bool enemy_placed = false;
        std::optional<BidCountdown> countdown;
        std::optional<common::model::PlayerPublicProfile> opponent;
        {
            std::lock_guard lock(state_mutex_);
            placed = state_.bid;
            enemy_placed = state_.enemy_bid_placed;
            countdown = bid_countdown(state_.found_at, state_.bid_timeout_ms, common::now_ms());
            opponent = state_.table.opponent().profile;
        }
        const auto profile = app->profile();
        if (!opponent) common::exit_with_error(kTarget, "Enemy profile not set");
        if (!profile) common::exit_with_error("client::app", "Unable to get player profile");

        if (countdown) {
            // The bar's thickness follows the window's aspect: a 1248 by 594 window gives 20 *
            // 1248 / 594, about 42 px. The filled part is the countdown fraction of the bar's
            // width.
            const float t = 20 * r.w / r.h;
            const Rect bar{r.x + 8, r.y + r.h / 2 - t / 2, r.w - 16, t};
            rl.render_tex(rl.get_static_tex("border"), bar, {0, 0}, false, 0);
            DrawRectangleGradientEx(Rect{bar.x, bar.y, bar.w * countdown->fraction, t}.to_rectangle(), kBidBarColors[0],
                                    kBidBarColors[1], kBidBarColors[2], kBidBarColors[3]);
            rl.render_text(countdown->font, countdown->seconds, WHITE,
                           rl.get_text_centered_position(countdown->seconds, countdown->font, bar));
        }

        const Point rule_at{r.x + r.w / 2, r.y + 3 * r.h / 4 - 20};
        if (placed != 0) {
            centred_text(rl, "play-30", "Bid done! Now waiting for opponent", kInk, rule_at);
        } else {
            const std::span<const std::int64_t> amounts = affordable_bids(profile->gold);
            const Point origin = bid_buttons_origin(r);
            const renderer::GuiRow row = renderer::gui_render_entities(bid_buttons(rl.gui_layer, profile->gold), false,
                                                                       false, origin.x, origin.y, kBidButtonLine);
            // Clicks are matched back to amounts by index. The chosen bid is only recorded here
            // and is sent after the window is drawn.
            for (std::size_t i = 0; i < amounts.size(); ++i) {
                if (row.results[2 * i].clicked()) {
                    chosen = amounts[i];
                    break;
                }
            }
            centred_text(rl, "play-30", "Place your bid, twice the lowest will form the bank", kInk, rule_at);
        }

        {
            std::lock_guard lock(bid_loader_mutex_);
            // The loader exists only while the opponent has not bid. It is created on the first
            // such frame, updated on each later one, and dropped once the opponent's bid is known.
            if (enemy_placed) {
                bid_loader_.reset();
                centred_text(rl, "play-30", "Bid done!", kGreen, {r.x + r.w / 2, r.y + 0.3f * r.h});
            } else if (!bid_loader_) {
                bid_loader_.emplace(std::nullopt, false, r.x + r.w / 2, r.y + r.h / 2 - 100);
            } else {
                bid_loader_->update(GetFrameTime());
            }
        }

        render_profile(*opponent, true, r.x, r.y, r.h, std::nullopt);
        render_profile(profile->public_, false, r.x + r.w, r.y + r.h - r.h / 6, r.h, profile->gold);
    });

    // The bid is recorded locally even without a match id but sent only with one. Once it is
    // non-zero, the bid buttons give way to the waiting text.
    if (chosen) {
        std::lock_guard lock(state_mutex_);
        if (state_.game_id) {
            container_->get<network::NetworkManager>()->send(
                packet::GamePlayerPlaceBid{{common::model::Id{*state_.game_id}, *chosen}});
        }
        state_.bid = *chosen;
    }
    {
        std::lock_guard lock(bid_loader_mutex_);
        // The loader is drawn after the window, so it appears over it.
        if (bid_loader_) bid_loader_->render();
    }
    if (shown.removed) common::exit_with_error(kTarget, "Incorrect window result");
}

// ---- Profiles -------------------------------------------------------------------------------

void PvpScene::render_profile(const common::model::PlayerPublicProfile& profile, bool opponent, float x, float y,
                              float height, std::optional<std::int64_t> gold) {
    // The opponent's name is orange-red and the local player's soft green. The bar sits on the
    // outer side of the win rate: "| 45%" for the opponent, "45% |" for the local player. Gold,
    // when given, adds a coin and the amount. Each line is one sixth of the given height.
    const std::int32_t layer = renderer::rl().gui_layer;
    const std::int64_t rate = win_rate(profile);
    std::vector<GuiEntity> row{
        renderer::gui::Space{48},
        renderer::gui_text_bold(layer, 50, profile.name, opponent ? kOrangeRed : kSoftGreen, 0),
        renderer::gui::Space{48},
        renderer::gui::Image{"medal", 64, 64, 0, 0},
        renderer::gui_text(layer, 30, std::to_string(profile.rating), kInk, 0),
        renderer::gui::Space{48},
        renderer::gui_text_bold(layer, 30, opponent ? fmt::format("| {}%", rate) : fmt::format("{}% |", rate), kInk, 0),
    };
    if (gold) {
        row.insert(row.end(),
                   {renderer::gui::Space{48}, renderer::gui::Image{"coin", 32, 32, 0, 0}, renderer::gui::Space{12},
                    renderer::gui_text(layer, 30, std::to_string(*gold), kGold, 0), renderer::gui::Space{48}});
    }
    renderer::gui_render_entities(row, !opponent, false, x, y, height / 6);
}

// ---- Chat -------------------------------------------------------------------------------------

void PvpScene::render_chat_window() {
    // The content height grows by 32 px per message above its 384 px floor: 20 messages make 640
    // px.
    auto& rl = renderer::rl();
    std::size_t lines = 0;
    {
        std::lock_guard lock(state_mutex_);
        lines = state_.chat.size();
    }
    const float content_h = std::max(kChatLine * static_cast<float>(lines), kChatMinHeight);
    if (!rl.windows.contains("pvp_chat")) {
        // Folded at first: only its "Chat" tab shows, at the right edge.
        rl.gui_create_window("pvp_chat", anim::Animation(), chat_window_rect(rl.screen), false, true, true, "Chat",
                             true, false);
        // The panel is scrolled by minus the content height only on the frame the window is first
        // created.
        if (const auto panel = rl.scroll_panels.find("pvp_chat_panel"); panel != rl.scroll_panels.end()) {
            panel->second.scroll = {0, -content_h};
        }
    }
    std::optional<std::string> submitted;
    renderer::gui_render_window("pvp_chat", [&](Rect r) {
        const renderer::TextInputResult input =
            renderer::gui_render_text_input("pvp_chat", {r.x + 16, r.y + r.h - 48, r.w - 32, 32}, std::nullopt);
        if (input.state == renderer::gui_state::Submitted) submitted = input.text;
        const renderer::ScrollPanelResult panel = renderer::gui_render_scroll_panel(
            "pvp_chat_panel", {}, {r.x + 16, r.y + 16, r.w - 32, r.h - 66}, {0, 0, r.w - 44, content_h});
        rl.begin_scissor_mode(panel.view);
        DrawRectangleRec(panel.view.to_rectangle(), {240, 232, 210, 255});
        std::lock_guard lock(state_mutex_);
        const ChatNames names = chat_names(state_.table);
        // Messages are drawn newest first, starting at the content's last line and moving up 32 px
        // each, so the newest lies at the bottom.
        float line_y = r.y + 16 + panel.scroll.y + content_h - kChatLine;
        const float line_x = r.x + 16 + panel.scroll.x;
        for (auto message = state_.chat.rbegin(); message != state_.chat.rend(); ++message) {
            // Messages whose sender id is "sys" use the smaller font.
            const bool system = message->pid.text == "sys";
            rl.render_text(system ? "play-20" : "play-22", chat_line(*message, names), kInk, {line_x, line_y});
            line_y -= kChatLine;
        }
        rl.end_scissor_mode();
    });
    if (!submitted) return;
    // Sending waits until the window has been drawn, takes the state lock, and needs a match id.
    std::lock_guard lock(state_mutex_);
    if (!state_.game_id) return;
    // Not shown here: the server's echo brings it into the chat.
    container_->get<network::NetworkManager>()->send(
        packet::Chat{common::model::Id{*state_.game_id},
                     {common::model::Id{chat_names(state_.table).local_id}, common::now_ms(), *submitted}});
}

// ---- Round ability ------------------------------------------------------------------------

void PvpScene::render_round_ability(const MatchState& s) {
    // Called with state_mutex_ held. The announcement shows only while show_round_ability is set
    // and an ability exists; update_turn clears the flag 10 s after the round starts.
    if (!s.show_round_ability || !s.round_ability) return;
    auto& rl = renderer::rl();
    const card::RoundAbilityText texts = card::trans_round_ability(rl, *s.round_ability);
    const Point title = rl.get_text_size(texts.title, "play-bold-64");
    const Point description = rl.get_text_size(texts.description, "play-40");
    // The window is 64 px wider than the wider text and 64 px taller than both texts stacked. It
    // starts just above the screen, at y = -h.
    const float w = std::max(title.x, description.x) + 64;
    const float h = title.y + description.y + 64;
    // It drops in, bounces back up and sinks slowly while the round begins.
    anim::Animation fall_in = anim::motion::Sequence{{
        anim::motion::Path{{anim::Waypoint{{200, 250, 0, 1}, 0.3f}, anim::Waypoint{{200, 200, 0, 1}, 0.1f}}},
        anim::motion::Path{{anim::Waypoint{{200, 300, 0, 1}, 10.0f}}},
    }};
    rl.gui_create_window("pvp_round_ability", std::move(fall_in), {200, -h, w, h}, false, false, false, std::nullopt,
                         false, false);
    renderer::gui_render_window("pvp_round_ability", [&](Rect r) {
        rl.render_text("play-bold-64", texts.title, kInk, {r.x + r.w / 2 - title.x / 2, r.y + 16});
        rl.render_text("play-40", texts.description, kInk, {r.x + r.w / 2 - description.x / 2, r.y + 16 + title.y});
    });
}

// ---- Round results ----------------------------------------------------------------------------

void PvpScene::render_round_results(const MatchState& s, Rect area) {
    // Called with state_mutex_ held. Builds three rows: a header of R1, R2 and so on, and one row
    // each for the opponent and the local player, each opened by its label and a 12 px space. An
    // unknown owner id is matched as an empty string. All three rows start at the x that centres
    // the header and are stacked 51 and 101 px below the area's top.
    const std::int32_t layer = renderer::rl().gui_layer;
    const std::string local_id = s.table.local().owner_id.value_or("");
    const std::string opponent_id = s.table.opponent().owner_id.value_or("");
    std::vector<GuiEntity> header{renderer::gui_text(layer, 24, "#", kGrey, 150), renderer::gui::Space{12}};
    std::vector<GuiEntity> theirs{renderer::gui_text(layer, 24, "Opponent", kGrey, 150), renderer::gui::Space{12}};
    std::vector<GuiEntity> mine{renderer::gui_text(layer, 24, "You", kGrey, 150), renderer::gui::Space{12}};
    for (std::size_t i = 0; i < s.round_results.size(); ++i) {
        header.push_back(renderer::gui_text_bold(layer, 44, fmt::format("R{}", i + 1), kGrey, 150));
        header.push_back(renderer::gui::Space{12});
        // Each round adds one cell to the opponent's row and one to the local row, worked out from
        // that round's result for that player's id.
        for (auto [row, id] : {std::pair{&theirs, &opponent_id}, std::pair{&mine, &local_id}}) {
            const ResultCell cell = round_cell(s.round_results[i], *id);
            row->push_back(renderer::gui_text(layer, 34, cell.text, cell.color, 150));
            row->push_back(renderer::gui::Space{12});
        }
    }
    const float x = area.x + area.w / 2 - row_width(header, 35) / 2;
    renderer::gui_render_entities(header, false, false, x, area.y, 35);
    renderer::gui_render_entities(theirs, false, false, x, area.y + 51, 35);
    renderer::gui_render_entities(mine, false, false, x, area.y + 101, 35);
}

// Shown only while show_round_results is set and the match is in progress, with the veil darkening
// the table behind it. Closing the window clears the flag.
void PvpScene::render_round_results_window() {
    auto& rl = renderer::rl();
    {
        std::lock_guard lock(state_mutex_);
        if (!state_.show_round_results || state_.phase != GamePhase::GameInProgress) return;
    }
    veil(rl, kRoundVeil);
    rl.gui_create_window("pvp_round", anim::motion::Bubble{anim::BubbleAnimation::from_steps({{1.0f, 0.2f}})},
                         {rl.screen.x / 2 - 400, rl.screen.y / 2 - 125, 800, 250}, true, false, false, std::nullopt,
                         false, true);
    const renderer::WindowResult shown = renderer::gui_render_window("pvp_round", [&](Rect r) {
        std::lock_guard lock(state_mutex_);
        render_round_results(state_, {r.x, r.y + 64, r.w, r.h});
    });
    if (shown.removed) {
        std::lock_guard lock(state_mutex_);
        state_.show_round_results = false;
    }
}

// ---- Final result ------------------------------------------------------------------------------

void PvpScene::render_final_window() {
    // The state lock is held from reading the winner until the window closure returns. It is
    // released before any window is removed or the app state changes.
    auto& rl = renderer::rl();
    const auto app = container_->get<app::App>();
    std::unique_lock lock(state_mutex_);
    const Outcome outcome = match_outcome(state_.winner, app->get_state().player_id);
    veil(rl, kFinalVeil);
    // The sound plays and the window is created only on the frame pvp_done first appears. Removing
    // the window below lets the next match's result play its sound again.
    if (!rl.windows.contains("pvp_done")) {
        rl.play_sound(outcome.won ? "gui_win" : "gui_fail", 1.0f);
        rl.gui_create_window("pvp_done", anim::Animation::default_bubble(), final_window_rect(rl.screen), true, false,
                             false, std::nullopt, false, true);
    }

    std::optional<AppState> chosen;
    const renderer::WindowResult shown = renderer::gui_render_window("pvp_done", [&](Rect r) {
        const std::int32_t layer = rl.gui_layer;
        renderer::gui_render_entity(renderer::gui_text(layer, 64, outcome.title, outcome.color, r.w), false, false, r.x,
                                    r.y, 140);

        std::vector<GuiEntity> rewards;
        float width = 0;
        // Gold shows only with a positive reward and an items list. The rating shows only when it
        // changed, green for a gain and red for a loss.
        if (state_.reward > 0 && state_.items) {
            const std::string gold = std::to_string(state_.reward);
            rewards.insert(rewards.end(), {renderer::gui::Image{"coin", 72, 72, 0, 0}, renderer::gui::Space{12},
                                           renderer::gui_text(layer, 60, gold, kGold, 0), renderer::gui::Space{12}});
            // width sums each group so the row can be centred. Gold adds its text width plus 96 (a
            // 72 px coin and two 12 px spaces). The rating adds its text width plus 108 (a 72 px
            // medal, 12 and 24). Each item adds 104 (72 plus 32). A reward of 250 that measures 60
            // px adds 156.
            width += rl.get_text_size(gold, "play-60").x + 96;
        }
        if (state_.rating_change != 0) {
            const std::string change = rating_change_text(state_.rating_change);
            rewards.insert(rewards.end(),
                           {renderer::gui::Image{"medal", 72, 72, 0, 0}, renderer::gui::Space{12},
                            renderer::gui_text(layer, 60, change, state_.rating_change > 0 ? kGreen : kRed, 0),
                            renderer::gui::Space{24}});
            width += rl.get_text_size(change, "play-60").x + 108;
        }
        // none is used when no items were sent, so the loop runs zero times.
        const std::vector<common::model::CraftItemStack> none;
        for (const common::model::CraftItemStack& won : state_.items ? *state_.items : none) {
            // An item the catalogue lacks is shown as the server sent it.
            const card::RenderCraftItem item(app->get_item_by(won.item.ty).value_or(won.item), won.num);
            rewards.push_back(
                renderer::gui::Item{item.name, item.tex_name, std::nullopt, won.num, false, 72, item.item});
            rewards.push_back(renderer::gui::Space{32});
            width += 104;
        }
        renderer::gui_render_entities(rewards, false, false, r.x + r.w / 2 - width / 2, r.y + 168, 64);

        render_round_results(state_, {r.x, r.y + 278, r.w, r.h});

        const std::vector<GuiEntity> buttons =
            final_buttons(layer, rl.trans("retry"), rl.trans("main_menu.inventory.title"), rl.trans("main_menu.title"));
        const float buttons_w = row_width(buttons, kFinalButtonLine);
        const renderer::GuiRow row = renderer::gui_render_entities(buttons, false, false, r.x + r.w / 2 - buttons_w / 2,
                                                                   r.y + kFinalButtonsTop, kFinalButtonLine);
        // Results 0, 2 and 4 are the buttons, since final_buttons alternates buttons and spaces.
        if (row.results[0].clicked()) chosen = AppStateKind::PvpSelect;
        if (row.results[2].clicked()) chosen = AppStateKind::Inventory;
        if (row.results[4].clicked()) chosen = AppStateKind::MainMenu;
    });
    lock.unlock();
    // Closing the window without choosing goes to the main menu.
    if (shown.removed && !chosen) chosen = AppStateKind::MainMenu;
    if (!chosen) return;
    // All three of these match windows are removed before leaving, so the next match creates them
    // afresh.
    for (const char* name : {"pvp_round", "pvp_done", "pvp_chat"}) rl.gui_remove_window(name);
    app->alter_state([&](app::GlobalState& global) { global.state = *chosen; });
}

}  // namespace client::scene::pvp
