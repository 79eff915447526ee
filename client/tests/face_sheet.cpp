// face_sheet: a sheet of card faces drawn from the real bundle art, for a
// person to look at: every rarity of one card, a hero, family icons, a long
// effect text, raised numbers, the highlight shaders, a turned card, the card
// back, and a row at table size. Needs a display (xvfb-run on a headless machine).
//
//   build/client/face_sheet [OUT.png]      (default: face_sheet.png)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture.h"

#include "card/card_face.h"
#include "card_window.h"
#include "render/renderer.h"

namespace {

using namespace card_test;
using namespace client::card;
using namespace common::model;
using client::renderer::rl;

// Background colour handed to frame() below, so every card is drawn over a green table.
constexpr Color kTable{89, 153, 106, 255};

// Reads the whole PNG from the bundle texture directory and stores the loaded texture in
// rl().textures under name, replacing any entry already there. On a missing or unreadable file it
// prints the path and returns false, and main then exits with 1 before anything is drawn.
bool load_bundle_texture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(BRASSWICK_BUNDLE_TEXTURES) / (name + ".png");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "face_sheet: cannot read %s\n", path.c_str());
        return false;
    }
    // istreambuf_iterator copies raw bytes without skipping whitespace, which binary PNG data
    // needs; the empty braces are the end-of-stream iterator.
    const std::vector<unsigned char> png(std::istreambuf_iterator<char>(in), {});
    rl().textures.insert_or_assign(name, rl().load_static_tex(name, png));
    return true;
}

// Sets only the fields the sheet shows; every other Card field keeps its default value.
Card make_card(std::string ty, Rarity rarity, std::int64_t attack, std::int64_t debuff, std::set<CardKind> kinds,
               std::optional<CardEffect> effect, std::optional<EffectTrigger> trigger) {
    Card card;
    card.ty = std::move(ty);
    card.rarity = rarity;
    card.attack = attack;
    card.debuff = debuff;
    card.kinds = std::move(kinds);
    card.effect = std::move(effect);
    card.trigger = trigger;
    return card;
}

// A card ready to draw plus its caption; an empty label means no caption is drawn.
struct Placed {
    RenderCard card;
    std::string label;
};

// The layout here treats position as the card's centre, with a face of 256 by 392 at scale 1, so
// half sizes of 128 and 196 times the scale recur in every offset.
Placed place(const Card& card, Point at, float scale, std::string label) {
    RenderCard render = RenderCard::of(card, "sheet");
    render.position = at;
    render.scale = scale;
    return {render, std::move(label)};
}

// Centres the text on centre_top.x by moving left half its measured width in the play-18 font; y
// is the top of the text.
void draw_label(const std::string& text, Point centre_top) {
    const Point size = rl().get_text_size(text, "play-18");
    rl().render_text("play-18", text, WHITE, {centre_top.x - size.x / 2, centre_top.y});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "face_sheet.png";
    ensure_renderer();
    // Without a display no window exists, so this stops with exit code 1 instead of drawing
    // nothing.
    if (!IsWindowReady()) {
        std::fprintf(stderr, "face_sheet: no window: run under xvfb-run\n");
        return 1;
    }
    // Every texture the sheet uses is loaded first; the first one missing ends the program with
    // exit code 1.
    for (const char* name :
         {"border",       "card_back",   "knight",     "paladin",       "enchantress", "pixie",
          "archfiend",    "hellhound",   "lich",       "goblin_shaman", "fire_dragon", "treasure_chest",
          "sheep",        "necromancer", "wyvern",     "imp",           "kind_elf",    "kind_royal",
          "kind_magical", "kind_dead",   "kind_human", "kind_dragon",   "kind_hero"}) {
        if (!load_bundle_texture(name)) return 1;
    }

    // Base card for the rarity row and the scale 1 preview; the rarity loop changes copies, so
    // this stays Normal.
    const Card knight = make_card("Knight", Rarity::Normal, 5, 2, {CardKind::Human, CardKind::Royal},
                                  effect::BuffSameKindAttack{1}, EffectTrigger::OnPlay);
    std::vector<Placed> sheet;

    // Row 1 at scale 0.75: one card in every rarity, a hero.
    const float big = 0.75f;
    // Row 1 centre is 40 + 196 * 0.75 = 187, which puts the top edge of a 0.75 card at y = 40.
    const float row1 = 40 + 196 * big;
    const Rarity rarities[] = {Rarity::Normal, Rarity::Rare, Rarity::Epic, Rarity::Legendary};
    // Starts at 40 + 96 = 136 and steps by 192 + 40 = 232, so the rarities sit at 136, 368, 600
    // and 832, the hero at 1064 and the card back at 1296.
    float x = 40 + 128 * big;
    for (const Rarity rarity : rarities) {
        Card copy = knight;
        copy.rarity = rarity;
        sheet.push_back(place(copy, {x, row1}, big, std::string(rarity_text(rarity))));
        x += 256 * big + 40;
    }
    Card hero = make_card("Paladin", Rarity::Legendary, 10, 6, {CardKind::Hero, CardKind::Human},
                          effect::ChanceBuffKindAttack{CardKind::Human, 2, 50.0f}, EffectTrigger::OnPlay);
    hero.name = "Sir Aldric";
    sheet.push_back(place(hero, {x, row1}, big, "hero"));
    x += 256 * big + 40;
    // Kept as a bare point because the back is not a RenderCard; it is drawn on its own after the
    // sheet.
    const Point back_at{x, row1};

    // Row 2 at scale 0.75: icons, a three-line effect, raised numbers, shaders, a turn.
    const float row2 = row1 + 392 * big + 50;
    // Row 2's centre is 187 + 294 + 50 = 531, leaving 50 pixels under row 1 for its labels; x
    // returns to the same left margin.
    x = 40 + 128 * big;
    Placed icons =
        place(make_card("Enchantress", Rarity::Epic, 6, 7, {CardKind::Elf, CardKind::Royal, CardKind::Magical},
                        effect::DebuffPerKindOnTable{CardKind::Elf, 2}, EffectTrigger::EachTurnCalculate),
              {x, row2}, big, "family icons");
    // show_kinds is turned on only here and on the scale 1 hero, the two cards meant to show
    // family icons.
    icons.card.show_kinds = true;
    sheet.push_back(icons);
    x += 256 * big + 40;
    sheet.push_back(place(make_card("Pixie", Rarity::Rare, 1, 1, {CardKind::Magical, CardKind::Elf},
                                    effect::ChanceChangeRarity{Rarity::Legendary, 25.0f}, EffectTrigger::OnPlay),
                          {x, row2}, big, "long effect"));
    x += 256 * big + 40;
    Placed raised = place(make_card("Archfiend", Rarity::Legendary, 9, 4, {CardKind::Demon, CardKind::Royal},
                                    effect::AttackPerKindOnTable{CardKind::Demon, 2}, EffectTrigger::EachTurnCalculate),
                          {x, row2}, big, "bonus +3 / -40");
    // Set on the RenderCard's own card after place(), so the bonuses change only this drawn copy.
    raised.card.card.attack_bonus = 3;
    raised.card.card.debuff_bonus = -40;
    sheet.push_back(raised);
    x += 256 * big + 40;
    Placed hovered = place(make_card("Hellhound", Rarity::Rare, 4, 1, {CardKind::Demon},
                                     effect::ChanceSelfAttack{2, 50.0f}, EffectTrigger::OnPlay),
                           {x, row2}, big, "hovered");
    // hovered and faded each switch on one of the highlight shaders, so each gets a card of its
    // own.
    hovered.card.hovered = true;
    sheet.push_back(hovered);
    x += 256 * big + 40;
    Placed faded = place(make_card("Lich", Rarity::Epic, 4, 8, {CardKind::Dead, CardKind::Magical},
                                   effect::AttackFromTotalDebuff{0.5f}, EffectTrigger::EachTurnCalculate),
                         {x, row2}, big, "faded");
    faded.card.faded = true;
    sheet.push_back(faded);
    x += 256 * big + 40;
    Placed turned = place(make_card("GoblinShaman", Rarity::Normal, 2, 3, {CardKind::Orc, CardKind::Magical},
                                    effect::ChanceBuffKindAttack{CardKind::Orc, 2, 50.0f}, EffectTrigger::OnPlay),
                          {x, row2}, big, "turned 8 degrees");
    // The label reads this value as degrees.
    turned.card.rotation = 8;
    sheet.push_back(turned);

    // Row 3 at table size (0.5).
    const float small = 0.5f;
    // Traced: 531 + 147 + 40 + 49 + 40 = 807.
    const float row3 = row2 + 196 * big + 40 + 98 * small + 40;
    // Starts at 40 + 32 = 72 and steps by 128 + 30 = 158 for each of the six cards.
    x = 40 + 64 * small;
    const Card table_row[] = {
        make_card("FireDragon", Rarity::Legendary, 8, 3, {CardKind::Dragon, CardKind::Magical},
                  effect::AttackPerKindOnEnemySide{CardKind::Elf, 2}, EffectTrigger::EachTurnCalculate),
        make_card("TreasureChest", Rarity::Epic, 0, 0, {CardKind::Special}, effect::MultiplyBank{1.5f},
                  EffectTrigger::OnPlay),
        make_card("Sheep", Rarity::Normal, 1, 1, {CardKind::Peasant}, std::nullopt, std::nullopt),
        make_card("Necromancer", Rarity::Rare, 3, 4, {CardKind::Dead, CardKind::Magical, CardKind::Human},
                  effect::Summon{"Skeleton"}, EffectTrigger::OnPlay),
        make_card("Wyvern", Rarity::Rare, 5, 2, {CardKind::Dragon},
                  effect::DebuffPerKindOnEnemySide{CardKind::Human, 1}, EffectTrigger::EachTurnCalculate),
        make_card("Imp", Rarity::Normal, 3, 1, {CardKind::Demon}, effect::ChanceSummon{"Imp", 20.0f},
                  EffectTrigger::OnPlay),
    };
    // Empty labels leave the table-size row without captions.
    for (const Card& card : table_row) {
        sheet.push_back(place(card, {x, row3}, small, ""));
        x += 256 * small + 30;
    }

    // Full size, as previews show a card, on the right.
    const float full_x = kWindowWidth - 40 - 128;
    sheet.push_back(place(knight, {full_x, 40 + 196}, 1.0f, "scale 1"));
    // y = 40 + 392 + 50 + 196 = 678, one full card height plus a 50 pixel gap below the first
    // preview.
    Placed full_hero = place(hero, {full_x, 40 + 392 + 50 + 196}, 1.0f, "scale 1, family icons");
    // full_hero is a copy of hero, so the Epic rarity shows only on this preview and the row 1
    // hero stays Legendary.
    full_hero.card.card.rarity = Rarity::Epic;
    full_hero.card.show_kinds = true;
    sheet.push_back(full_hero);

    // Cards are drawn in the order they were pushed, so a later card covers an earlier one where
    // they overlap; the card back is drawn last.
    Image image = frame(kTable, [&] {
        for (const Placed& placed : sheet) {
            render_card(rl(), placed.card);
            if (!placed.label.empty()) {
                // Captions start 12 pixels below the card's bottom edge at its own scale.
                draw_label(placed.label, placed.card.position + Point{0, 196 * placed.card.scale + 12});
            }
        }
        render_card_back(rl(), back_at.x, back_at.y, big, 0);
        draw_label("card back", back_at + Point{0, 196 * big + 12});
    });

    // The result is kept so the image is unloaded on both paths before the error is reported.
    const bool written = test_support::write_png(out, image.width, image.height, image.data);
    UnloadImage(image);
    if (!written) {
        std::fprintf(stderr, "face_sheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("face sheet: %s\n", out.c_str());
    return 0;
}
