#include "app/app.h"

#include <utility>

#include "render/renderer.h"

namespace client::app {

std::optional<common::model::Card> App::get_card(std::string_view ty) const {
    std::lock_guard lock(cards_mutex_);
    const auto it = cards_.find(ty);
    if (it == cards_.end()) return std::nullopt;
    return it->second;
}

std::vector<common::model::Card> App::cards() const {
    std::lock_guard lock(cards_mutex_);
    std::vector<common::model::Card> out;
    out.reserve(cards_.size());
    for (const auto& [ty, card] : cards_) out.push_back(card);
    return out;
}

void App::store_card(common::model::Card card) {
    std::lock_guard lock(cards_mutex_);
    std::string ty = card.ty;
    cards_.insert_or_assign(std::move(ty), std::move(card));
}

bool App::has_cards() const {
    std::lock_guard lock(cards_mutex_);
    return !cards_.empty();
}

std::optional<common::model::CraftItem> App::get_item_by(std::string_view ty) const {
    std::lock_guard lock(items_mutex_);
    const auto it = items_.find(ty);
    if (it == items_.end()) return std::nullopt;
    return it->second.item;
}

std::vector<card::RenderCraftItem> App::items() const {
    std::lock_guard lock(items_mutex_);
    std::vector<card::RenderCraftItem> out;
    out.reserve(items_.size());
    for (const auto& [ty, item] : items_) out.push_back(item);
    return out;
}

void App::store_item(common::model::CraftItem item) {
    std::lock_guard lock(items_mutex_);
    std::string ty = item.ty;
    items_.insert_or_assign(std::move(ty), card::RenderCraftItem(std::move(item), 0));
}

std::shared_ptr<const common::model::PlayerProfile> App::profile() const {
    std::lock_guard lock(profile_mutex_);
    return profile_;
}

void App::set_profile(common::model::PlayerProfile profile) {
    auto fresh = std::make_shared<const common::model::PlayerProfile>(std::move(profile));
    std::lock_guard lock(profile_mutex_);
    profile_ = std::move(fresh);
}

common::model::CardCollection<card::RenderCard> App::get_card_collection(
    const common::model::InventoryCardCollection& /*stock*/) const {
    return {};
}

void App::set_inventory(const common::model::PlayerInventory& /*inventory*/) {}

void App::alter_inventory(const card::RenderCard& /*card*/) {}

void App::remove_items(const std::vector<std::pair<std::string, std::uint64_t>>& /*items*/) {}

void App::with_inventory(const std::function<void(PlayerLocalInventory*)>& fn) {
    std::lock_guard lock(inventory_mutex_);
    fn(inventory_ ? &*inventory_ : nullptr);
}

bool App::has_inventory() const {
    std::lock_guard lock(inventory_mutex_);
    return inventory_.has_value();
}

void App::push_event(AppEvent event) {
    std::lock_guard lock(events_mutex_);
    events_.push_back(std::move(event));
}

void App::post_notice(NoticeRequest notice) {
    std::lock_guard lock(notice_queue_mutex_);
    notice_queue_.push_back(std::move(notice));
}

void App::post_effect(Effect effect) {
    std::lock_guard lock(effects_mutex_);
    effects_.push_back(std::move(effect));
}

void App::set_leaders(std::vector<common::protocol::LeaderBoardRow> rows) {
    std::lock_guard lock(leaders_mutex_);
    leaders_ = std::move(rows);
}

std::vector<common::protocol::LeaderBoardRow> App::leaders() const {
    std::lock_guard lock(leaders_mutex_);
    return leaders_;
}

void App::set_loading(std::optional<std::string> text, bool cancellable) {
    const renderer::Point screen = renderer::rl().screen;
    std::lock_guard lock(loader_mutex_);
    loader_.emplace(std::move(text), cancellable, screen.x * 0.5f, screen.y * 0.5f - 64.0f);
}

void App::set_loaded() {
    std::lock_guard lock(loader_mutex_);
    loader_.reset();
}

bool App::has_loader() const {
    std::lock_guard lock(loader_mutex_);
    return loader_.has_value();
}

}  // namespace client::app
