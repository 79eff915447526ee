/*
 * Keeps each side's row, hand and deck and turns the pending moves on their cards into animations.
 * add appends a card to its destination zone with origin and destination recorded through
 * transition. The layout passes (reset_smart and the update_* methods) read those pending
 * locations to pick a start pose, target and flight time, and then clear them. After that, a later
 * layout of the same zone only settles the card into its slot. remove and get_card_location find
 * cards by id across all six zones. Whether an owner is local is always decided by is_local_owner
 * against the local side's owner id.
 */
#include "table/table.h"

#include <algorithm>
#include <variant>

#include "log/log.h"

namespace client::table {

namespace {

namespace location = common::model::location;
using card::RenderCard;
using common::model::Id;
using common::model::Location;

constexpr std::string_view kTarget = "client::table";

// A quick settle into a slot the card already heads for.
constexpr float kSettleSeconds = 0.2f;
constexpr float kRowFlightSeconds = 0.5f;
constexpr float kDroppedFlightSeconds = 0.3f;
constexpr float kHandFlightSeconds = 1.0f;
constexpr float kDeckFlightSeconds = 1.2f;
constexpr float kOtherFlightSeconds = 0.5f;
constexpr float kShowcaseSeconds = 0.4f;
constexpr float kShowcaseStagger = 0.05f;
constexpr std::uint8_t kArrivalHide = 0;

// Tests which alternative the location's base variant currently holds.
template <typename Zone> bool is(const Location& where) { return std::holds_alternative<Zone>(where.base()); }

// Returns a pointer into the location itself, or null when it holds another alternative. The
// pointer is only valid while `where` lives.
template <typename Zone> const Id* owner_of(const Location& where) {
    const auto* zone = std::get_if<Zone>(&where.base());
    return zone ? &zone->player : nullptr;
}

void fly(RenderCard& card, const anim::Way& target, float seconds) {
    // The flight starts from the card's current pose, so a card still in motion carries on from
    // where it is drawn.
    card.recalculate_animation(target, std::nullopt, card.position, {card.rotation, card.scale}, seconds);
}

void fly_from(RenderCard& card, const anim::Way& start, const anim::Way& target, float seconds) {
    // Unlike fly, this ignores where the card is now and jumps the start to `start`'s pose.
    card.recalculate_animation(target, std::nullopt, start.position(), {start.rotation, start.scale}, seconds);
}

void clear_pending(RenderCard& card) {
    // With both cleared, the next layout of the card's zone takes the short settle branch instead
    // of a full flight.
    card.destination.reset();
    card.origin.reset();
}

std::optional<RenderCard> take(ClientCardCollection& zone, std::string_view id) {
    // Only the first card with a matching id is taken. Erasing shifts the later cards down, so the
    // rest keep their slot order.
    const auto found = std::find_if(zone.begin(), zone.end(), [&](const RenderCard& card) { return card.id == id; });
    if (found == zone.end()) return std::nullopt;
    RenderCard card = std::move(*found);
    zone.erase(found);
    return card;
}

bool holds(const ClientCardCollection& zone, std::string_view id) {
    return std::any_of(zone.begin(), zone.end(), [&](const RenderCard& card) { return card.id == id; });
}

}  // namespace

std::pair<std::optional<std::string>, std::optional<std::string>> Table::get_ids() const {
    // Either id is nullopt until the match screen sets that side's owner_id.
    return {local().owner_id, opponent().owner_id};
}

// While the local owner id is unset, every owner maps to the opponent's side.
TableSide& Table::side_of(const Id& owner) { return is_local_owner(local().owner_id, owner) ? local() : opponent(); }

anim::Way Table::anchor(const Location& where, const LayoutView& view) const {
    return way_from_location(local().owner_id, where, view);
}

void Table::add(Location origin, Location destination, RenderCard card) {
    ClientCardCollection* zone = nullptr;
    // A location holds one alternative, so at most one of these three tests matches. Void and
    // Mouse leave zone null.
    if (const Id* owner = owner_of<location::Deck>(destination)) zone = &side_of(*owner).deck;
    if (const Id* owner = owner_of<location::Hand>(destination)) zone = &side_of(*owner).hand;
    if (const Id* owner = owner_of<location::Row>(destination)) zone = &side_of(*owner).row;
    if (zone == nullptr) {
        common::log::error(kTarget, "Unable add to void");
        return;
    }
    // transition is given both locations by move; the card itself was taken by value.
    zone->push_back(card.transition(std::move(origin), std::move(destination)));
}

std::optional<RenderCard> Table::remove(std::string_view id) {
    // The search runs over the local row, hand and deck, then the opponent's. With unique ids the
    // order changes only how long the search takes.
    for (TableSide* side : {&local(), &opponent()}) {
        for (ClientCardCollection* zone : {&side->row, &side->hand, &side->deck}) {
            if (auto card = take(*zone, id)) return card;
        }
    }
    return std::nullopt;
}

Location Table::get_card_location(std::string_view id) const {
    const Id local_id{local().owner_id.value_or("")};
    const Id opponent_id{opponent().owner_id.value_or("")};
    // Rows are checked before hands and hands before decks, across both sides. The location
    // carries the owner's current id, so it stays usable as a layout zone name.
    if (holds(local().row, id)) return location::Row{local_id};
    if (holds(opponent().row, id)) return location::Row{opponent_id};
    if (holds(local().hand, id)) return location::Hand{local_id};
    if (holds(opponent().hand, id)) return location::Hand{opponent_id};
    if (holds(local().deck, id)) return location::Deck{local_id};
    if (holds(opponent().deck, id)) return location::Deck{opponent_id};
    return location::Void{};
}

// ---- Layouts ------------------------------------------------------------------------------

void Table::reset_smart(std::vector<Location> zones) { reset_smart(std::move(zones), LayoutView::current()); }
// These overloads read the screen and mouse at the moment of the call through LayoutView::current.
void Table::update_row_positions(bool top) { update_row_positions(top, LayoutView::current()); }
void Table::update_hand_positions(bool top) { update_hand_positions(top, LayoutView::current()); }
void Table::update_deck_positions() { update_deck_positions(LayoutView::current()); }

void Table::reset_smart(std::vector<Location> zones, const LayoutView& view) {
    for (const Location& zone : zones) {
        // A Deck zone ignores its owner and lays out both sides' decks. Naming two decks therefore
        // runs that pass twice.
        if (is<location::Deck>(zone)) {
            update_deck_positions(view);
        } else if (const Id* owner = owner_of<location::Hand>(zone)) {
            // `top` means the opponent's side, so the flag is the negation of whether the owner is
            // local.
            update_hand_positions(!is_local_owner(local().owner_id, *owner), view);
        } else if (const Id* owner = owner_of<location::Row>(zone)) {
            update_row_positions(!is_local_owner(local().owner_id, *owner), view);
        }
    }
}

void Table::update_row_positions(bool top, const LayoutView& view) {
    ClientCardCollection& row = top ? opponent().row : local().row;
    // row_slots returns one pose per card, so slots[i] exists for every i in the loop.
    const std::vector<anim::Way> slots = row_slots(view.screen, row.size(), top);
    for (std::size_t i = 0; i < row.size(); ++i) {
        RenderCard& card = row[i];
        const anim::Way& slot = slots[i];
        // A card with no pending move gets a 0.2 s settle into its slot and queues the wander
        // arrival action.
        if (!card.destination || !card.origin) {
            fly(card, slot, kSettleSeconds);
            card.arrival_actions.push_back(anim::kArrivalWander);
            continue;
        }
        const Location& origin = *card.origin;
        // A card listed in the row but heading elsewhere flies to that zone's anchor and queues no
        // arrival action.
        if (!is<location::Row>(*card.destination)) {
            fly(card, anchor(*card.destination, view), kOtherFlightSeconds);
        } else if (is<location::Mouse>(origin)) {
            // A card coming from the mouse starts at the cursor anchor, at the mouse scale.
            fly_from(card, anchor(origin, view), slot, kRowFlightSeconds);
            card.arrival_actions.push_back(anim::kArrivalWander);
        } else if (const Id* owner = owner_of<location::Hand>(origin);
                   owner && is_local_owner(local().owner_id, *owner)) {
            // The card leaves the cursor where the player let it go.
            const anim::Way dropped{view.mouse.x, view.mouse.y, 0, scale_band(view.screen.x).local_hand};
            // A card dragged from the local hand starts at the current cursor, at the local-hand
            // scale, unrotated.
            fly_from(card, dropped, slot, kDroppedFlightSeconds);
            card.arrival_actions.push_back(anim::kArrivalWander);
        } else {
            // Every other origin, such as the opponent's hand, flies from the card's current pose.
            fly(card, slot, kRowFlightSeconds);
            card.arrival_actions.push_back(anim::kArrivalWander);
        }
        clear_pending(card);
    }
}

void Table::update_hand_positions(bool top, const LayoutView& view) {
    ClientCardCollection& hand = top ? opponent().hand : local().hand;
    // Only the local hand is sorted, and the sort happens before slots are assigned so slot i
    // matches the sorted order. The opponent's hand keeps the order in which its cards were
    // appended.
    if (!top) sort_local_hand(hand);
    const std::vector<anim::Way> slots = hand_slots(view.screen, hand.size(), top);
    for (std::size_t i = 0; i < hand.size(); ++i) {
        RenderCard& card = hand[i];
        const anim::Way& slot = slots[i];
        if (!card.destination || !card.origin) {
            fly(card, slot, kSettleSeconds);
            continue;
        }
        const Id* to_hand = owner_of<location::Hand>(*card.destination);
        const Id* from_deck = owner_of<location::Deck>(*card.origin);
        // Only a local deck to local hand move gets the showcase; an opponent's draw takes the
        // plain flight below.
        if (to_hand && from_deck && is_local_owner(local().owner_id, *to_hand) &&
            is_local_owner(local().owner_id, *from_deck)) {
            // A drawn card is shown off first; the next layout of the hand fans it in.
            const Point shown = showcase_point(view.screen);
            // The stagger grows with the slot index. Example: the card at index 3 takes 0.4 + 0.05
            // × 3 = 0.55 s.
            const float seconds = kShowcaseSeconds + kShowcaseStagger * static_cast<float>(i);
            // A single-waypoint path to the showcase point, with the slot's rotation and
            // local-hand scale. The slot itself is the target handed over with it.
            anim::Animation showcase = anim::motion::Path{
                {anim::Waypoint{{shown.x, shown.y, slot.rotation, scale_band(view.screen.x).local_hand}, seconds}}};
            // The flight starts at the deck anchor rather than the card's current pose.
            const anim::Way deck = anchor(*card.origin, view);
            card.recalculate_animation(slot, std::move(showcase), deck.position(), {deck.rotation, deck.scale},
                                       seconds);
        } else {
            // A hand card whose destination is not a hand heads for that zone's anchor instead of
            // a slot.
            const anim::Way target = to_hand ? slot : anchor(*card.destination, view);
            fly_from(card, anchor(*card.origin, view), target, kHandFlightSeconds);
        }
        clear_pending(card);
    }
}

void Table::update_deck_positions(const LayoutView& view) {
    for (TableSide* side : {&local(), &opponent()}) {
        for (RenderCard& card : side->deck) {
            // Deck cards with no pending move are left exactly as they are: a deck has no slots to
            // settle into.
            if (!card.destination || !card.origin) continue;
            if (is<location::Deck>(*card.destination)) {
                fly(card, anchor(*card.destination, view), kDeckFlightSeconds);
                // The deck is drawn as one back; the card vanishes into it.
                card.arrival_actions = {kArrivalHide};
            } else {
                // A deck card headed anywhere but a deck flies to that anchor and keeps its queued
                // actions.
                fly(card, anchor(*card.destination, view), kOtherFlightSeconds);
            }
            clear_pending(card);
        }
    }
}

}  // namespace client::table
