/*
 * Works out where the showroom page puts things without drawing anything. showroom_tiers groups
 * catalogue cards by tier value and sorts each tier. showroom_layout turns a list of per-tier card
 * counts into sections whose slot centres wrap onto new rows near the right margin, and records
 * where the next heading would go. showroom_height uses that end point to stretch the page when
 * the text below would not fit. The square helpers place a strip of kSquare cells just above a
 * card's top edge, and hit-test it against the mouse.
 */
#include "scene/wiki_layout.h"

#include <algorithm>

#include "card/card_face.h"
#include "model/id.h"

namespace client::scene::wiki {

using common::model::Rarity;

namespace {

constexpr float kHeadingToCards = 128;  // heading line to the top of the first card row
constexpr float kSectionGap = 64;       // below the last card row to the next heading
constexpr float kRightMargin = 64;

}  // namespace

TierMap showroom_tiers(const std::vector<common::model::Card>& catalogue) {
    TierMap tiers;
    for (const common::model::Card& card : catalogue) {
        // Unlisted cards and the penalty card type never reach any tier.
        if (!card.listed || card.ty == common::model::kPenaltyCardType) continue;
        // The entry carries a freshly generated id text, not the catalogue card's own, so each
        // showroom entry is told apart from the others by its own id.
        tiers[card.tier.value].push_back({card::RenderCard::of(card, common::model::Id::random().text)});
    }
    for (auto& [tier, entries] : tiers) {
        // RenderCard::name is Card::get_name; std::string compares bytes as unsigned.
        std::ranges::stable_sort(entries, {},
                                 [](const ShowroomEntry& entry) -> const std::string& { return entry.card.name; });
    }
    return tiers;
}

ShowroomLayout showroom_layout(float screen_w, float top, const std::vector<std::size_t>& counts) {
    ShowroomLayout layout;
    float y = top;
    for (const std::size_t count : counts) {
        ShowroomSection section{y, {}, 1};
        // The first slot's centre is kHeadingToCards plus half a face height below the heading, so
        // the top edge of the first card row lies exactly 128 below the heading line.
        Point slot{kFirstSlotX, y + kHeadingToCards + card::kFaceHeight / 2};
        for (std::size_t i = 0; i < count; ++i) {
            section.slots.push_back(slot);
            const bool last = i + 1 == count;
            // Wrapping is tested only when another card follows, so the last card never opens an
            // empty row and `rows` counts only rows that hold cards. The test adds a full face
            // width to the next centre, which keeps the wrap conservative.
            if (!last && slot.x + kSlotStep + card::kFaceWidth >= screen_w - kRightMargin) {
                slot = {kFirstSlotX, slot.y + kRowStep};
                ++section.rows;
            } else {
                slot.x += kSlotStep;
            }
        }
        layout.sections.push_back(std::move(section));
        // Each section advances y by heading gap, rows and section gap. Two rows give 128 + 2 ×
        // 456 + 64 = 1104. A tier with count 0 gets no slots but still reserves its one row: 128 +
        // 456 + 64 = 648.
        y += kHeadingToCards + static_cast<float>(layout.sections.back().rows) * kRowStep + kSectionGap;
    }
    layout.end_y = y;
    return layout;
}

float showroom_height(float end_y, float description_height) {
    constexpr float kTitleToText = 64;
    constexpr float kBottomMargin = 64;
    // Example: end_y 9000 and a 500-tall description need 9000 + 64 + 500 + 64 = 9628, which beats
    // 9500, so the page grows. Anything shorter keeps kShowroomHeight.
    return std::max(kShowroomHeight, end_y + kTitleToText + description_height + kBottomMargin);
}

Rect rarity_square(Point centre, Rarity rarity) {
    // The strip starts 64 px in from the card's left edge, and its bottom edge touches the card's
    // top edge.
    const float left = centre.x - card::kFaceWidth / 2 + 64;
    // The rarity's underlying integer is its cell index, so rarity value n sits n × 32 px right of
    // the strip's start.
    const float index = static_cast<float>(static_cast<int>(rarity));
    return {left + index * kSquare, centre.y - card::kFaceHeight / 2 - kSquare, kSquare, kSquare};
}

Rect recipe_square(Point centre) {
    // The offset of 192 is 64 + 4 × kSquare, which is the cell right after rarity indices 0 to 3.
    return {centre.x - card::kFaceWidth / 2 + 192, centre.y - card::kFaceHeight / 2 - kSquare, kSquare, kSquare};
}

bool over_square(Rect square, Point mouse) {
    // The intervals are half-open, which is what gives each square its left and top edges but not
    // its right and bottom ones.
    return mouse.x >= square.x && mouse.x < square.x + square.w && mouse.y >= square.y && mouse.y < square.y + square.h;
}

std::optional<Rarity> rarity_square_at(Point centre, Point mouse) {
    // Squares are tested in kAllRarities order and the first hit is returned. The result is
    // nullopt when the mouse is outside every rarity square, including over the recipe square.
    for (const Rarity rarity : common::model::kAllRarities) {
        if (over_square(rarity_square(centre, rarity), mouse)) return rarity;
    }
    return std::nullopt;
}

}  // namespace client::scene::wiki
