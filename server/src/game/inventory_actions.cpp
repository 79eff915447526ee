// A signed-in player's deck moves, crafting and upgrades.
//
// The client moves cards on its own screen first and expects no answer; when
// the server cannot follow, the player gets the whole inventory back (so the
// screen shows what they really own) and a line saying why.
#include "game/session.h"
#include "game/upgrade_rules.h"
#include "log/log.h"
#include "log_targets.h"
#include "reflect/reflect.h"

#include <fmt/format.h>

#include <random>

namespace server::game {

namespace {

using namespace common::protocol;
using common::model::Rarity;
using common::model::ServerMessageType;

// The reason given for each of the three deck moves while the player is in a match.
constexpr std::string_view kInMatch = "Your deck cannot change during a match";

std::string_view rarity_name(Rarity r) { return common::reflect::enum_name(r); }

}  // namespace

// The whole inventory goes out before the title, so the client's screen, already moved on its own,
// is reset to what the player owns.
void Session::refuse_inventory_change(std::string why) {
    common::log::info(kTarget, "{}: inventory change refused: {}", pid_, why);
    send_inventory();
    send_title(ServerMessageType::Danger, std::move(why));
}

void Session::on(const packet::RequestInventoryCardToDeck& p) {
    if (ctx_.matches.in_match(pid_)) return refuse_inventory_change(std::string(kInMatch));
    // The deck size is passed as the limit the store enforces; success sends nothing, since the
    // client has already moved the card.
    switch (ctx_.inventories.move_card(pid_, p.ty, p.rarity, store::Place::Deck, content::kDeckSize, ctx_.clock_ms())) {
    case store::MoveOutcome::Moved: return;
    case store::MoveOutcome::NoCard: return refuse_inventory_change("That card is not in your backpack");
    case store::MoveOutcome::DeckFull:
        return refuse_inventory_change(fmt::format("Your deck holds {} cards already", content::kDeckSize));
    }
}

void Session::on(const packet::RequestInventoryCardToBackpack& p) {
    if (ctx_.matches.in_match(pid_)) return refuse_inventory_change(std::string(kInMatch));
    auto moved =
        ctx_.inventories.move_card(pid_, p.ty, p.rarity, store::Place::Backpack, content::kDeckSize, ctx_.clock_ms());
    // Any outcome other than Moved is reported as the card missing from the deck.
    if (moved != store::MoveOutcome::Moved) refuse_inventory_change("That card is not in your deck");
}

void Session::on(const packet::InventoryClearDeck&) {
    if (ctx_.matches.in_match(pid_)) return refuse_inventory_change(std::string(kInMatch));
    // The outcome is not checked, and no packet goes back either way.
    ctx_.inventories.clear_deck(pid_, ctx_.clock_ms());
}

// Only a listed, non-penalty card with a recipe that has at least one ingredient can be crafted. A
// failed craft sends only a title, not the whole inventory.
void Session::on(const packet::RequestCardCraft& p) {
    const auto* card = ctx_.content.catalogue.card(p.ty);
    if (!card || !card->listed || card->ty == common::model::kPenaltyCardType || !card->recipe ||
        card->recipe->ingredients.empty()) {
        send_title(ServerMessageType::Danger, "That card cannot be crafted");
        return;
    }
    const auto& ingredients = card->recipe->ingredients;
    if (ctx_.inventories.craft(pid_, card->ty, ingredients, ctx_.clock_ms()) != store::CraftOutcome::Crafted) {
        send_title(ServerMessageType::Danger, "Not enough materials");
        return;
    }
    common::log::info(kTarget, "{} crafted {}", pid_, card->ty);
    // On success the ingredients leave first, then one Normal copy of the card arrives.
    send(packet::InventoryOnRemoveItems{ingredients});
    send(packet::InventoryOnAddCard{card->ty, Rarity::Normal, 1});
}

void Session::on(const packet::RequestUpgradeCardChance& p) {
    const auto* card = ctx_.content.catalogue.card(p.ty);
    float chance = 0.0f;
    // The chance stays 0 unless the card is in the player's deck at that rarity.
    if (card && ctx_.inventories.holds(pid_, store::Place::Deck, p.ty, p.rarity))
        chance = upgrade_chance(*card, p.rarity, p.amount);
    send(packet::ResponseUpgradeCardChance{chance});
}

// Checks run from cheapest to dearest: known card, a rarity that can rise, a positive amount, and
// only then the store.
void Session::on(const packet::RequestUpgradeCard& p) {
    const auto* card = ctx_.content.catalogue.card(p.ty);
    if (!card) return refuse_inventory_change("That card is not in your deck");
    if (!can_rise(*card, p.rarity)) {
        send_title(ServerMessageType::Danger, p.rarity == Rarity::Legendary ? "A Legendary card cannot rise further"
                                                                            : "Rarity does not change this card");
        return;
    }
    if (p.amount <= 0) {
        send_title(ServerMessageType::Danger, "Place some gold on the card first");
        return;
    }
    float chance = upgrade_chance(*card, p.rarity, p.amount);
    // The roll is made by the session and passed to the store as `raised`, so the store decides
    // only whether the card and the gold are there. With a chance of 40, a roll of 12.5 raises the
    // card and 73 fails.
    bool raised = std::uniform_real_distribution<float>(0.0f, 100.0f)(rng_) < chance;
    // Dereferenced only after can_rise has passed for this rarity.
    Rarity to = *next_rarity(p.rarity);
    auto r = ctx_.inventories.upgrade(pid_, card->ty, p.rarity, to, p.amount, raised, ctx_.clock_ms());
    switch (r.outcome) {
    case store::UpgradeOutcome::NoCard: return refuse_inventory_change("That card is not in your deck");
    case store::UpgradeOutcome::NoGold:
        send(packet::ServerSystemMessage{common::model::ServerSystemMessageKind::NotEnoughGold});
        return;
    case store::UpgradeOutcome::Raised:
        common::log::info(kTarget, "{} raised {} from {} to {} for {} gold", pid_, card->ty, rarity_name(p.rarity),
                          rarity_name(to), p.amount);
        send(packet::ResponseUpgradeCardSuccess{card->ty, p.rarity, to});
        break;
    case store::UpgradeOutcome::Failed:
        common::log::info(kTarget, "{} failed to raise {} ({} gold at {}%)", pid_, card->ty, p.amount, chance);
        send(packet::ResponseUpgradeCardFail{});
        break;
    }
    // Reached only after Raised or Failed, so the profile's gold is sent again just when the store
    // took the amount.
    send_profile();
}

}  // namespace server::game
