/*
 * Keeps the App's card and item catalogues, profile, local inventory, queues, leaderboard and
 * loader, each behind its own mutex, so both threads can reach them. Getters copy under the lock
 * and return the copy, so no caller keeps a reference into shared data. get_card_collection builds
 * on-screen cards from stock counts through the card catalogue, so the catalogue must be filled
 * before set_inventory or those cards are skipped. Profile and inventory may arrive in either
 * order; set_profile fills in a name that an earlier inventory lacked.
 */
#include "app/app.h"

#include <utility>

#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "reflect/reflect.h"
#include "render/renderer.h"

namespace client::app {

namespace {

// A count far above any real stock would otherwise freeze the client while it
// makes billions of cards.
constexpr std::uint64_t kMaxCardsPerStock = 10'000;

}  // namespace

// The lookup takes a string_view without building a string because the map's comparator is
// std::less<>; the card returned is a copy.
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
    // The key is copied out before the card is moved, so it never reads from a moved-from card.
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
    // Each stored item starts with a count of 0, which also drops any count an earlier entry of
    // the same type had.
    items_.insert_or_assign(std::move(ty), card::RenderCraftItem(std::move(item), 0));
}

std::shared_ptr<const common::model::PlayerProfile> App::profile() const {
    std::lock_guard lock(profile_mutex_);
    return profile_;
}

void App::set_profile(common::model::PlayerProfile profile) {
    // Built outside the lock; a caller that got the old pointer from profile() keeps a valid,
    // unchanged profile after the swap.
    auto fresh = std::make_shared<const common::model::PlayerProfile>(std::move(profile));
    const std::string name = fresh->public_.name;
    {
        std::lock_guard lock(profile_mutex_);
        profile_ = std::move(fresh);
    }
    // An inventory that came first was built without the player's name.
    std::lock_guard lock(inventory_mutex_);
    // The profile lock is released before the inventory lock is taken, and set_inventory reads the
    // profile before locking the inventory, so this file never holds both at once. Only an empty
    // name is filled in.
    if (inventory_ && inventory_->name.empty()) inventory_->name = name;
}

common::model::CardCollection<card::RenderCard>
App::get_card_collection(const common::model::InventoryCardCollection& stock) const {
    common::model::CardCollection<card::RenderCard> collection;
    // Each key is a (type, rarity) pair with a count, and each unit becomes its own card with a
    // new random Id. Example: ("x", Rare) with count 3 gives three Rare x cards with three
    // distinct ids; a count of 0 gives none.
    for (const auto& [key, count] : stock.cards) {
        const auto& [ty, rarity] = key;
        auto card = get_card(ty);
        if (!card) {
            common::log::error(kTarget, "Card type {} is not in the catalogue: {} cards skipped", ty, count);
            continue;
        }
        // The rarity comes from the stock key, not from the catalogue entry.
        card->rarity = rarity;
        std::uint64_t wanted = count;
        // Example: a count of 25'000 logs one warning and makes 10'000 cards.
        if (wanted > kMaxCardsPerStock) {
            common::log::warn(kTarget, "Card stock {} {} of {} cards cut to {}", ty, common::reflect::enum_name(rarity),
                              count, kMaxCardsPerStock);
            wanted = kMaxCardsPerStock;
        }
        // Computed once per stock and shared by all of its copies.
        const std::string tex_name = card->get_tex_name();
        const std::string name = card->get_name();
        for (std::uint64_t i = 0; i < wanted; ++i) {
            const common::model::Id id = common::model::Id::random();
            collection.add(id, card::RenderCard(*card, id.text, tex_name, name));
        }
    }
    return collection;
}

// Both collections are built before the inventory lock is taken. Replacing the whole object is
// what drops the old selection and fly-ins.
void App::set_inventory(const common::model::PlayerInventory& inventory) {
    PlayerLocalInventory local;
    local.id = inventory.id;
    local.is_fresh = inventory.is_fresh;
    local.updated = inventory.updated;
    local.deck = get_card_collection(inventory.deck);
    local.backpack = get_card_collection(inventory.cards);
    local.items = inventory.items;
    if (const auto known = profile()) {
        local.name = known->public_.name;
    } else {
        // The server sends the profile right after; set_profile fills the name in.
        common::log::debug(kTarget, "Inventory before the profile: name left empty");
    }
    std::lock_guard lock(inventory_mutex_);
    inventory_ = std::move(local);
}

void App::alter_inventory(const card::RenderCard& card) {
    {
        std::lock_guard lock(inventory_mutex_);
        // With no inventory loaded, nothing moves and nothing is sent.
        if (!inventory_) return;
        const common::model::Id id = common::model::Id::of(card.id);
        // A card held since a newer inventory replaced the deck is no longer in
        // it; moving it would put a card into the backpack that exists nowhere.
        if (!inventory_->deck.map.contains(id)) return;
        // The card keeps its Id when it moves; the backpack is regrouped after it gains the card,
        // and the deck is rebuilt after it loses it.
        inventory_->backpack.add(id, card);
        inventory_->regroup_cards();
        inventory_->deck.map.erase(id);
        inventory_->deck.rebuild();
    }
    // Sent after the lock is released. The request names only the type and rarity, not the Id.
    container_->get<network::NetworkManager>()->send(
        common::protocol::packet::RequestInventoryCardToBackpack{card.card.ty, card.card.rarity});
}

void App::remove_items(const std::vector<std::pair<std::string, std::uint64_t>>& items) {
    std::lock_guard lock(inventory_mutex_);
    if (inventory_) inventory_->items.remove(items);
}

void App::with_inventory(const std::function<void(PlayerLocalInventory*)>& fn) {
    std::lock_guard lock(inventory_mutex_);
    // fn runs with the lock held, so it must not call another App method that takes
    // inventory_mutex_; a std::mutex cannot be locked twice by one thread.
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

std::vector<AppEvent> App::pending_events() const {
    std::lock_guard lock(events_mutex_);
    // A copy: the queue is not drained here.
    return {events_.begin(), events_.end()};
}

void App::post_notice(NoticeRequest notice) {
    std::lock_guard lock(notice_queue_mutex_);
    notice_queue_.push_back(std::move(notice));
}

std::vector<NoticeRequest> App::pending_notices() const {
    std::lock_guard lock(notice_queue_mutex_);
    return {notice_queue_.begin(), notice_queue_.end()};
}

void App::post_effect(Effect effect) {
    std::lock_guard lock(effects_mutex_);
    effects_.push_back(std::move(effect));
}

std::vector<Effect> App::effects() const {
    std::lock_guard lock(effects_mutex_);
    return effects_;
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
    // The screen size is read once, so a later window resize does not move the loader. Example: a
    // 1280x720 screen places it at (640, 296).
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

std::optional<loader::Loader> App::get_loader() const {
    std::lock_guard lock(loader_mutex_);
    return loader_;
}

}  // namespace client::app
