/*
 * Builds on-screen cards and crafting items, and hands each card's own animation, pose, visibility
 * and arrival codes to the anim functions that move it. Every motion call works on the card in
 * place.
 */
#include "card/render_card.h"

#include "model/words.h"

namespace client::card {

RenderCard::RenderCard(common::model::Card card_, std::string id_, std::string tex_name_, std::string name_)
    : id(std::move(id_)), tex_name(std::move(tex_name_)), name(std::move(name_)), card(std::move(card_)),
      created(std::chrono::system_clock::now()) {}

// The texture and display names come from the card's own getters. The card itself is copied into
// the new RenderCard.
RenderCard RenderCard::of(const common::model::Card& card, std::string id) {
    return RenderCard(card, std::move(id), card.get_tex_name(), card.get_name());
}

// The pending move is stored on this card, and the returned value is a full copy, animation and
// flags included. Callers that keep only the returned copy leave this card still holding the move.
RenderCard RenderCard::transition(common::model::Location from, common::model::Location to) {
    origin = std::move(from);
    destination = std::move(to);
    return *this;
}

void RenderCard::recalculate_animation(const anim::Way& target, std::optional<anim::Animation> explicit_motion,
                                       Point start_position, std::pair<float, float> start_rotation_scale,
                                       float duration) {
    anim::attach_motion(*this, target, std::move(explicit_motion), start_position, start_rotation_scale, duration);
}

bool RenderCard::run_arrival_actions() {
    // Visibility and position are passed to the anim helper together with the arrival codes, so
    // running the codes can change how and where the card is drawn.
    return anim::run_arrival_actions(animation, arrival_actions, visible, position);
}

void RenderCard::tick_animation(float dt) { animation.tick(position, rotation, scale, dt); }

// tex_name and name read the member item, not item_. This is valid only because item is declared
// before them and is therefore already constructed; reordering the members would make them read a
// moved-from or unconstructed string.
RenderCraftItem::RenderCraftItem(common::model::CraftItem item_, std::uint64_t count_)
    : item(std::move(item_)), tex_name("item_" + common::model::to_snake_case(item.ty)),
      name(common::model::to_title_case(item.ty)), count(count_) {}

}  // namespace client::card
