/*
 * Runs the menu scene. A wall of random catalogue cards is kept under wall_mutex_; one card flies
 * away each swap interval and a replacement flies into its slot. update rebuilds the wall on a
 * resize, or while it is empty and the app is ready, and then advances it. render draws the wall
 * under the same lock, covers it with a veil, and draws the status row and the buttons for the
 * current state. A clicked entry either sets the next application state or sends a leader-board
 * request.
 */
#include "scene/main_menu.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/app.h"
#include "card/card_face.h"
#include "model/id.h"
#include "network/network_manager.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"

namespace client::scene::main_menu {

namespace {

using common::model::Rarity;
using renderer::GuiEntity;
using renderer::Rect;

constexpr Color kVeil{0, 0, 0, 230};
// Random rarities are drawn evenly from these four.
constexpr Rarity kRarities[] = {Rarity::Normal, Rarity::Rare, Rarity::Epic, Rarity::Legendary};

// The count must be above zero. Each caller first checks that its list is not empty.
std::size_t random_index(std::size_t count) { return static_cast<std::size_t>(renderer::random_u32()) % count; }

// Where a card sits once its flight, if any, is over: a card still flying in
// holds the slot it is heading for, not the point it has reached.
Point slot_of(const card::RenderCard& card) {
    if (card.animation.is<anim::motion::Path>() && !card.animation.is_finished()) return card.animation.get_final_pos();
    return card.position;
}

}  // namespace

// Starting last_swap_ at construction delays the first swap by one full interval.
MainMenuScene::MainMenuScene(std::shared_ptr<common::ServiceContainer> container)
    : container_(std::move(container)), last_swap_(Clock::now()) {}

// ---- The wall ------------------------------------------------------------------------

float MainMenuScene::get_scale() const { return wall_scale(renderer::rl().screen.x); }

std::optional<card::RenderCard> MainMenuScene::random_card_of(const std::vector<common::model::Card>& catalogue,
                                                              Point at, float scale) const {
    if (catalogue.empty()) return std::nullopt;
    // The card is copied, so overriding its rarity leaves the catalogue untouched.
    common::model::Card picked = catalogue[random_index(catalogue.size())];
    picked.rarity = kRarities[random_index(std::size(kRarities))];
    card::RenderCard card = card::RenderCard::of(picked, common::model::Id::random().text);
    card.position = at;
    card.scale = scale;
    return card;
}

std::optional<card::RenderCard> MainMenuScene::get_random_card(float x, float y) const {
    return random_card_of(container_->get<app::App>()->cards(), {x, y}, get_scale());
}

void MainMenuScene::regenerate() {
    const float scale = get_scale();
    // The new wall is built without holding wall_mutex_ and swapped in under the lock, so drawing
    // never sees a half-built wall.
    const std::vector<common::model::Card> catalogue = container_->get<app::App>()->cards();
    std::vector<card::RenderCard> fresh;
    if (!catalogue.empty()) {
        for (const Point slot : wall_slots(renderer::rl().screen, scale)) {
            // random_card_of returns a card for any non-empty catalogue, so this dereference
            // holds.
            fresh.push_back(*random_card_of(catalogue, slot, scale));
        }
    }
    std::lock_guard lock(wall_mutex_);
    cards_ = std::move(fresh);
    // Slots of the old size would put cards where the new wall has none.
    free_slots_.clear();
}

// This is called only from advance_wall, with wall_mutex_ already held.
void MainMenuScene::send_card_away(Clock::time_point now) {
    std::vector<std::size_t> staying;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        if (!cards_[i].leaving) staying.push_back(i);
    }
    // A card already on its way out has given up its slot; choosing it again
    // would queue a point in mid-air.
    if (staying.empty()) return;
    card::RenderCard& card = cards_[staying[random_index(staying.size())]];
    // The freed slot is queued, and bring_replacement pulls it in the same advance_wall call.
    free_slots_.push_back(slot_of(card));
    const Point out = Rect{0, 0, renderer::rl().screen.x, renderer::rl().screen.y}.random_outside();
    card.leaving = true;
    card.animation = anim::motion::Path{{anim::Waypoint{{out.x, out.y, kFlightRotation, card.scale}, kFlightSeconds}}};
    // The timer moves only when a card was actually sent. When every card is leaving, the swap is
    // retried on the next frame.
    last_swap_ = now;
}

void MainMenuScene::bring_replacement() {
    if (free_slots_.empty()) return;
    // Slots are refilled first in, first out, one per call.
    const Point slot = free_slots_.front();
    free_slots_.pop_front();
    const float scale = get_scale();
    std::optional<card::RenderCard> card = random_card_of(container_->get<app::App>()->cards(), slot, scale);
    if (!card) return;
    const Point start = Rect{0, 0, renderer::rl().screen.x, renderer::rl().screen.y}.random_outside();
    // The target is the freed slot with rotation 0 at wall scale; the flight begins at a random
    // point outside the screen, turned by kFlightRotation.
    card->recalculate_animation({slot.x, slot.y, 0.0f, scale}, std::nullopt, start, {kFlightRotation, scale},
                                kFlightSeconds);
    cards_.push_back(std::move(*card));
}

void MainMenuScene::advance_wall(float dt, Clock::time_point now) {
    std::lock_guard lock(wall_mutex_);
    // The send comes before the replacement, so a new card starts flying in during the same frame
    // the old one leaves.
    if (now - last_swap_ >= kSwapInterval) send_card_away(now);
    bring_replacement();
    // Leaving cards are drawn last, over the wall they fly across.
    std::stable_partition(cards_.begin(), cards_.end(), [](const card::RenderCard& card) { return !card.leaving; });
    for (card::RenderCard& card : cards_) card.tick_animation(dt);
    // Only the first leaving card that has finished is removed per call; any others go on later
    // frames.
    const auto gone = std::find_if(cards_.begin(), cards_.end(), [](const card::RenderCard& card) {
        return card.leaving && card.animation.is_finished();
    });
    if (gone != cards_.end()) cards_.erase(gone);
}

std::vector<card::RenderCard> MainMenuScene::wall() const {
    std::lock_guard lock(wall_mutex_);
    // Callers get a copy and read it without holding the lock.
    return cards_;
}

// ---- Frame ---------------------------------------------------------------------------------

void MainMenuScene::update(float dt) {
    auto& rl = renderer::rl();
    const Point window{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    bool empty = false;
    {
        std::lock_guard lock(wall_mutex_);
        empty = cards_.empty();
    }
    // A resize counts when raylib reports one, or when the renderer's screen size, formatted as
    // text, differs from the window's actual size.
    const bool resized = IsWindowResized() || renderer::to_string(rl.screen) != renderer::to_string(window);
    // While the catalogue is still empty, this rebuilds, and finds nothing, on every ready frame.
    if (resized || (empty && container_->get<app::App>()->get_state().is_ready())) regenerate();
    advance_wall(dt, Clock::now());
}

void MainMenuScene::render() {
    auto& rl = renderer::rl();
    {
        std::lock_guard lock(wall_mutex_);
        // Faces are composed and drawn under the same lock advance_wall takes, so a swap cannot
        // change the vector mid-draw.
        card::compose_faces(rl, cards_);
        for (const card::RenderCard& card : cards_) card::render_card(rl, card);
    }
    // The veil covers the whole wall; the status row and menu are drawn after it, so they stay
    // bright.
    DrawRectangleRec(Rect{0, 0, rl.screen.x, rl.screen.y}.to_rectangle(), kVeil);
    render_status_row();
    const app::GlobalState state = container_->get<app::App>()->get_state();
    render_menu(state.state, state.online);
}

void MainMenuScene::render_status_row() {
    const auto profile = container_->get<app::App>()->profile();
    if (!profile) return;
    const std::int32_t layer = renderer::rl().gui_layer;
    const std::vector<GuiEntity> row{
        renderer::gui::Image{"coin", 24, 24, 0, 0},
        renderer::gui::Space{5},
        renderer::gui_text(layer, 30, std::to_string(profile->gold), WHITE, 0),
        renderer::gui::Space{18},
        renderer::gui::Image{"medal", 24, 24, 0, 0},
        renderer::gui::Space{5},
        renderer::gui_text(layer, 30, std::to_string(profile->public_.rating), WHITE, 0),
        renderer::gui::Space{18},
        renderer::gui_text(layer, 30, "| " + profile->public_.name, WHITE, 0),
    };
    renderer::gui_render_entities(row, false, false, 10, 10, 25);
}

void MainMenuScene::render_menu(const AppState& state, std::uint64_t online) {
    auto& rl = renderer::rl();
    const bool top = is_top_menu(state);
    float y = kMenuOrigin.y;
    for (const MenuEntry& entry : menu_entries(state, online)) {
        const std::int32_t layer = rl.gui_layer;
        GuiEntity button = renderer::gui_big_button_no_border(layer, rl.trans(entry.title_key));
        bool clicked = false;
        if (top) {
            const std::vector<GuiEntity> row{renderer::gui::Image{entry.icon.value_or(""), 48, 48, 0, 0},
                                             renderer::gui::Space{24}, std::move(button)};
            // Result 2 is the button, following the icon and the spacer.
            clicked = renderer::gui_render_entities(row, false, false, kMenuOrigin.x, y, 70).results[2].clicked();
        } else {
            clicked = renderer::gui_render_entity(button, false, false, kMenuOrigin.x, y, 70).clicked();
        }
        // The state has changed under the menu: what follows belongs to the old one.
        if (clicked) {
            run(entry.action);
            return;
        }
        if (top && entry.sub_text) {
            renderer::gui_render_entity(renderer::gui_text(layer, 24, *entry.sub_text, WHITE, 0), false, false,
                                        kMenuOrigin.x + 72, y + 70, 30);
        }
        if (!top && entry.desc_key) {
            renderer::gui_render_entity(renderer::gui_text(layer, 20, rl.trans(*entry.desc_key), WHITE, 0), false,
                                        false, kMenuOrigin.x, y + 70, 20);
        }
        // For example, the top menu's pvp entry carries a sub-text, so the next row starts 100
        // pixels lower instead of 70.
        y += menu_row_advance(entry, top);
    }
}

void MainMenuScene::run(const MenuAction& action) {
    if (const auto* next = std::get_if<AppState>(&action)) {
        container_->get<app::App>()->set_state(*next);
    } else {
        // The variant's only other alternative is RequestLeaderBoard.
        container_->get<network::NetworkManager>()->send(common::protocol::packet::LeaderBoardRequest{});
    }
}

}  // namespace client::scene::main_menu
