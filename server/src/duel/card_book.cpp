/*
 * Builds the card-type table from the catalogue and maps cards to type indexes. from_catalogue
 * adds every catalogue card in order and records their count, so find sees only catalogue names
 * while match also scans types that intern appends later. add keeps a card's fixed fields, packs
 * its families into a bit set and precomputes its effect for each rarity. render rebuilds a packet
 * card from a type and a match's numbers.
 */
#include "duel/card_book.h"

#include <stdexcept>

namespace server::duel {

namespace {

// Rarity and the four numbers are left out, so a card whose numbers a match changed still matches
// its type.
bool same_fixed_fields(const Card& a, const Card& b) {
    return a.ty == b.ty && a.attack_ids == b.attack_ids && a.debuff_ids == b.debuff_ids && a.name == b.name &&
           a.effect == b.effect && a.trigger == b.trigger && a.tier == b.tier && a.kinds == b.kinds &&
           a.recipe == b.recipe && a.opt_flag == b.opt_flag && a.listed == b.listed;
}

}  // namespace

std::shared_ptr<const CardBook> CardBook::from_catalogue(const content::Catalogue& catalogue) {
    auto book = std::make_shared<CardBook>();
    book->types_.reserve(catalogue.cards.size());
    // For a duplicate name, try_emplace keeps the first index. The later card is still added as a
    // type, but find never returns it.
    for (const Card& card : catalogue.cards) book->by_name_.try_emplace(card.ty, book->add(card));
    book->catalogue_types_ = book->types_.size();
    book->abilities_ = catalogue.round_abilities;
    book->penalty_ = book->find(common::model::kPenaltyCardType);
    if (book->penalty_ == kNoType) throw std::invalid_argument("the catalogue has no Penalty card");
    if (book->abilities_.empty()) throw std::invalid_argument("the catalogue has no round abilities");
    return book;
}

TypeIx CardBook::find(std::string_view ty) const {
    auto it = by_name_.find(ty);
    return it == by_name_.end() ? kNoType : it->second;
}

TypeIx CardBook::match(const Card& card) const {
    TypeIx t = find(card.ty);
    if (t != kNoType && same_fixed_fields(types_[t].proto, card)) return t;
    for (size_t i = catalogue_types_; i < types_.size(); ++i)
        if (same_fixed_fields(types_[i].proto, card)) return static_cast<TypeIx>(i);
    return kNoType;
}

TypeIx CardBook::intern(const Card& card) {
    TypeIx t = match(card);
    return t != kNoType ? t : add(card);
}

TypeIx CardBook::add(const Card& card) {
    // kNoType is the largest TypeIx value, so at most 65,535 types fit.
    if (types_.size() >= kNoType) throw std::length_error("too many card types");
    CardType type;
    type.proto = card;
    // Bonuses are cleared: the prototype holds the catalogue's base numbers, and render supplies a
    // match's bonuses.
    type.proto.attack_bonus = 0;
    type.proto.debuff_bonus = 0;
    for (CardKind k : card.kinds) type.kinds |= kind_bit(k);
    type.unscaled = card.is_unscaled();
    // A card without a trigger has no effect, whatever its effect field says.
    if (card.trigger && card.effect) {
        type.trigger = card.trigger;
        Card scaled = card;
        for (Rarity r : common::model::kAllRarities) {
            scaled.rarity = r;
            type.effect[static_cast<size_t>(r)] = scaled.effect_with_rarity();
        }
    }
    types_.push_back(std::move(type));
    return static_cast<TypeIx>(types_.size() - 1);
}

Card CardBook::render(TypeIx t, Rarity rarity, int64_t attack, int64_t attack_bonus, int64_t debuff,
                      int64_t debuff_bonus) const {
    Card card = types_[t].proto;
    card.rarity = rarity;
    card.attack = attack;
    card.attack_bonus = attack_bonus;
    card.debuff = debuff;
    card.debuff_bonus = debuff_bonus;
    return card;
}

}  // namespace server::duel
