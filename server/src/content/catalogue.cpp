/*
 * Reads the catalogue and round-abilities files into a Catalogue and checks it. Reading stops at
 * the first entry that does not parse, naming the file, the list and the index. Once all lists are
 * in, index() builds the type lookups that card() and item() use. check_catalogue then gathers
 * every naming, duplicate, count and reference problem in one pass. index() must run before any
 * lookup and again after the lists change, since the lookups hold indexes into them.
 */
#include "content/catalogue.h"

#include "content/content_error.h"
#include "model/words.h"

#include <fmt/format.h>

#include <set>

namespace server::content {

namespace {

using common::form::Json;
namespace effect = common::model::effect;
namespace ability = common::model::ability;

// Reads one list element by element, so an error names the entry.
template <class T> void read_list(const Json& j, std::string_view where, std::vector<T>& out) {
    // A non-list fails at once, before the output is touched.
    if (!j.is_array()) throw ContentError(fmt::format("{}: expected a list", where));
    // Clears first, so reading into a filled list replaces it.
    out.clear();
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T value{};
        try {
            common::form::from_json(j[i], value);
        } catch (const common::form::JsonFormError& e) {
            // The message names the entry, e.g. "catalogue.json: cards[3]: ...", with the form
            // error after it.
            throw ContentError(fmt::format("{}[{}]: {}", where, i, e.what()));
        }
        out.push_back(std::move(value));
    }
}

const Json& field(const Json& j, std::string_view name, std::string_view where) {
    auto it = j.find(std::string(name));
    // A missing key throws with the place where it was expected, e.g. "catalogue.json: starter:
    // missing \"gold\"".
    if (it == j.end()) throw ContentError(fmt::format("{}: missing \"{}\"", where, name));
    return *it;
}

// ASCII controls and DEL only; bytes from 0x80 up pass, so UTF-8 names are allowed.
bool has_control_char(std::string_view text) {
    for (unsigned char ch : text)
        if (ch < 0x20 || ch == 0x7f) return true;
    return false;
}

// The card types an effect names.
std::string_view named_type(const common::model::CardEffect& e) {
    // Only Summon, ChanceSummon and BuffAllOfType name a type; every other effect gives an empty
    // view, which the check skips.
    return std::visit(
        [](const auto& alt) -> std::string_view {
            using A = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<A, effect::Summon> || std::is_same_v<A, effect::ChanceSummon> ||
                          std::is_same_v<A, effect::BuffAllOfType>)
                return alt.ty;
            else
                return {};
        },
        e.base());
}

// No recipe is fine. Each ingredient must be a known item with a count above zero.
void check_recipe(const Catalogue& c, const std::optional<common::model::Recipe>& recipe, std::string_view owner,
                  std::vector<std::string>& problems) {
    if (!recipe) return;
    for (const auto& [ty, count] : recipe->ingredients) {
        if (!c.item(ty)) problems.push_back(fmt::format("{}: recipe needs unknown item \"{}\"", owner, ty));
        if (count == 0) problems.push_back(fmt::format("{}: recipe needs 0 of \"{}\"", owner, ty));
    }
}

void check_stock(const Catalogue& c, const std::vector<CardCount>& stock, std::string_view where,
                 std::vector<std::string>& problems) {
    // Only the type and the count are checked here.
    for (const auto& [ty, rarity, count] : stock) {
        if (!c.card(ty)) problems.push_back(fmt::format("{}: unknown card type \"{}\"", where, ty));
        if (count == 0) problems.push_back(fmt::format("{}: \"{}\" with a count of 0", where, ty));
    }
}

}  // namespace

const Card* Catalogue::card(std::string_view ty) const {
    auto it = card_at_.find(ty);
    // A pointer into cards, which stays valid only until that vector is changed.
    return it == card_at_.end() ? nullptr : &cards[it->second];
}

const CraftItem* Catalogue::item(std::string_view ty) const {
    auto it = item_at_.find(ty);
    return it == item_at_.end() ? nullptr : &items[it->second];
}

void Catalogue::index() {
    card_at_.clear();
    item_at_.clear();
    // try_emplace keeps the first index when a type repeats, so lookups find the first entry;
    // check_catalogue reports the repeat.
    for (size_t i = 0; i < cards.size(); ++i) card_at_.try_emplace(cards[i].ty, i);
    for (size_t i = 0; i < items.size(); ++i) item_at_.try_emplace(items[i].ty, i);
}

Catalogue load_catalogue(const std::filesystem::path& catalogue_file,
                         const std::filesystem::path& round_abilities_file) {
    Catalogue c;
    const std::string name = catalogue_file.filename().string();
    Json root = read_json_file(catalogue_file);
    if (!root.is_object()) throw ContentError(name + ": expected an object");
    read_list(field(root, "cards", name), name + ": cards", c.cards);
    read_list(field(root, "items", name), name + ": items", c.items);

    const Json& starter = field(root, "starter", name);
    const std::string at = name + ": starter";
    try {
        // The form error is rewrapped so the message names the starter's gold.
        common::form::from_json(field(starter, "gold", at), c.starter.gold);
    } catch (const common::form::JsonFormError& e) {
        throw ContentError(fmt::format("{}: gold: {}", at, e.what()));
    }
    read_list(field(starter, "deck", at), at + ".deck", c.starter.deck);
    read_list(field(starter, "backpack", at), at + ".backpack", c.starter.backpack);
    read_list(field(starter, "items", at), at + ".items", c.starter.items);

    // This file is a bare list, so the whole JSON value goes to read_list.
    read_list(read_json_file(round_abilities_file), round_abilities_file.filename().string(), c.round_abilities);
    // Must come before check_catalogue, whose reference checks go through card() and item().
    c.index();

    auto problems = check_catalogue(c);
    if (!problems.empty()) refuse("The catalogue is not consistent:", problems);
    return c;
}

std::vector<std::string> check_catalogue(const Catalogue& c) {
    std::vector<std::string> problems;
    if (c.cards.empty()) problems.push_back("no cards");

    // The set is cleared between cards and items, so a card and an item may share a name.
    std::set<std::string, std::less<>> seen;
    for (const Card& card : c.cards) {
        // A name must also give a non-empty snake_case form, not only be non-empty.
        if (card.ty.empty() || has_control_char(card.ty) || common::model::to_snake_case(card.ty).empty())
            problems.push_back(fmt::format("card type \"{}\" is not a usable name", card.ty));
        if (!seen.insert(card.ty).second) problems.push_back(fmt::format("card type \"{}\" appears twice", card.ty));
        if (card.effect) {
            std::string_view target = named_type(*card.effect);
            // Only effects that name a type are checked, and that type must be a card in this
            // catalogue.
            if (!target.empty() && !c.card(target))
                problems.push_back(
                    fmt::format("card \"{}\": its effect names unknown card type \"{}\"", card.ty, target));
        }
        check_recipe(c, card.recipe, fmt::format("card \"{}\"", card.ty), problems);
    }

    seen.clear();
    for (const CraftItem& item : c.items) {
        if (item.ty.empty() || has_control_char(item.ty))
            problems.push_back(fmt::format("item type \"{}\" is not a usable name", item.ty));
        if (!seen.insert(item.ty).second) problems.push_back(fmt::format("item type \"{}\" appears twice", item.ty));
        check_recipe(c, item.recipe, fmt::format("item \"{}\"", item.ty), problems);
    }

    if (c.round_abilities.empty()) problems.push_back("no round abilities");
    for (const RoundAbility& a : c.round_abilities) {
        // Only SummonCardIfScoreReached names a card type among the abilities checked here.
        if (const auto* s = std::get_if<ability::SummonCardIfScoreReached>(&a.base()); s && !c.card(s->ty))
            problems.push_back(
                fmt::format("round ability SummonCardIfScoreReached names unknown card type \"{}\"", s->ty));
    }

    const StarterKit& kit = c.starter;
    if (kit.gold < 0) problems.push_back("starter gold is negative");
    uint64_t deck_cards = 0;
    // Sums the count of each (type, rarity, count) entry. Example: 20 of one type and 12 of
    // another give 32, which passes.
    for (const auto& entry : kit.deck) deck_cards += std::get<2>(entry);
    if (deck_cards != kDeckSize)
        problems.push_back(fmt::format("the starter deck holds {} cards, not {}", deck_cards, kDeckSize));
    check_stock(c, kit.deck, "starter deck", problems);
    check_stock(c, kit.backpack, "starter backpack", problems);
    // Starter items follow the same rule as recipes: known type, count above zero.
    for (const auto& [ty, count] : kit.items) {
        if (!c.item(ty)) problems.push_back(fmt::format("starter items: unknown item type \"{}\"", ty));
        if (count == 0) problems.push_back(fmt::format("starter items: \"{}\" with a count of 0", ty));
    }
    return problems;
}

}  // namespace server::content
