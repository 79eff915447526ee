// The showroom: which cards it shows in which order, where sections, cards
// and their squares go, and, in a window with the real catalogue and bundle
// art, what a click on a rarity square, the hammer and Escape do. Leaves
// showroom_top.png and showroom_end.png in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "card/card_face.h"
#include "raylib.h"
#include "render/renderer.h"
#include "scene/wiki.h"
#include "scene_window_env.h"

namespace wiki_scene_test {
namespace {

using namespace client::scene::wiki;
using client::renderer::rl;
using common::model::Card;
using common::model::Rarity;

// When the name is left empty the showroom shows the type instead, as with Bat and Wolf below.
Card card_of(std::string ty, std::int16_t tier, bool listed = true, std::optional<std::string> name = std::nullopt) {
    Card card;
    card.ty = std::move(ty);
    card.tier = {tier};
    card.listed = listed;
    card.name = std::move(name);
    return card;
}

// entry.card is the render card, whose name is the one the showroom displays.
std::vector<std::string> names_of(const std::vector<ShowroomEntry>& entries) {
    std::vector<std::string> names;
    for (const ShowroomEntry& entry : entries) names.push_back(entry.card.name);
    return names;
}

TEST(ShowroomTiers, ListedCardsByTierSortedByDisplayName) {
    const std::vector<Card> catalogue{
        card_of("Zombie", 2),
        card_of("Penalty", 0),  // never shown, even listed
        card_of("Wolf", 0),
        card_of("Hidden", 0, false),
        card_of("Knight", 2, true, "Armoured Knight"),  // sorts by its name, not its type
        card_of("Elder", 2, true, "elder"),             // byte order: lower case after upper case
        card_of("Bat", 0),
        card_of("Ogre", 2),
    };
    // Tier 0 drops Penalty and the unlisted Hidden, leaving Bat and Wolf. Tier 2 sorts by bytes: A
    // < O < Z < e. No card has tier 1, so it gets no section.
    const TierMap tiers = showroom_tiers(catalogue);

    ASSERT_EQ(tiers.size(), 2u) << "no section for a tier without cards";
    EXPECT_EQ(tiers.begin()->first, 0);
    EXPECT_EQ(names_of(tiers.at(0)), (std::vector<std::string>{"Bat", "Wolf"}));
    EXPECT_EQ(names_of(tiers.at(2)), (std::vector<std::string>{"Armoured Knight", "Ogre", "Zombie", "elder"}));

    // card_of sets no id, so six distinct ids must come from showroom_tiers itself.
    std::set<std::string> ids;
    for (const auto& [tier, entries] : tiers) {
        for (const ShowroomEntry& entry : entries) {
            EXPECT_EQ(entry.chosen, Rarity::Normal);
            ids.insert(entry.card.id);
        }
    }
    EXPECT_EQ(ids.size(), 6u) << "every card its own id";
}

TEST(ShowroomTiers, EqualNamesKeepCatalogueOrder) {
    // Equal display names fall back to catalogue order (B before A), so the sort is stable.
    const TierMap tiers = showroom_tiers({card_of("B", 1, true, "Twin"), card_of("A", 1, true, "Twin")});
    ASSERT_EQ(tiers.at(1).size(), 2u);
    EXPECT_EQ(tiers.at(1)[0].card.card.ty, "B");
    EXPECT_EQ(tiers.at(1)[1].card.card.ty, "A");
}

// ---- Layout ----------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    float width;
    std::vector<std::size_t> counts;
    std::vector<float> heading_ys;
    std::vector<std::vector<Point>> slots;  // per section
    float end_y;
};

// gtest prints the case name instead of a byte dump of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class ShowroomLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ShowroomLayoutTest, SlotsRowsAndHeadings) {
    const LayoutCase& c = GetParam();
    // A slot fits on a row only if x + 256 < width - 64. At 1336 the fourth ends at 1008 + 256 =
    // 1264 < 1272, but at 1328 that is equality, so it wraps. At 1900, six fit (1552 + 256 = 1808
    // < 1836).
    const ShowroomLayout layout = showroom_layout(c.width, 64, c.counts);
    ASSERT_EQ(layout.sections.size(), c.counts.size());
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        EXPECT_EQ(layout.sections[i].heading_y, c.heading_ys[i]) << "section " << i;
        EXPECT_EQ(layout.sections[i].slots, c.slots[i]) << "section " << i;
    }
    // Counts {1, 9, 2}: heading 2 at 64 + 128 + 456 + 64 = 712, its rows at 1036, 1492 and 1948.
    // Heading 3 at 712 + 128 + 1368 + 64 = 2272, its row at 2596. The end is 2272 + 128 + 456 + 64
    // = 2920.
    EXPECT_EQ(layout.end_y, c.end_y);
}

// First heading at 64; first slot row at 64 + 128 + 196 = 388; rows 456 apart;
// the next heading 128 + rows x 456 + 64 further down.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowroomLayoutTest,
    ::testing::Values(LayoutCase{"four_fill_a_1336_row",
                                 1336,
                                 {4},
                                 {64},
                                 {{{192, 388}, {464, 388}, {736, 388}, {1008, 388}}},
                                 64 + 128 + 456 + 64},
                      LayoutCase{"the_fifth_starts_a_second_row",
                                 1336,
                                 {5},
                                 {64},
                                 {{{192, 388}, {464, 388}, {736, 388}, {1008, 388}, {192, 844}}},
                                 64 + 128 + 2 * 456 + 64},
                      LayoutCase{"headings_follow_the_rows_of_the_section_above",
                                 1336,
                                 {1, 9, 2},
                                 {64, 712, 712 + 128 + 3 * 456 + 64},
                                 {{{192, 388}},
                                  {{192, 1036},
                                   {464, 1036},
                                   {736, 1036},
                                   {1008, 1036},
                                   {192, 1492},
                                   {464, 1492},
                                   {736, 1492},
                                   {1008, 1492},
                                   {192, 1948}},
                                  {{192, 2596}, {464, 2596}}},
                                 712 + 128 + 3 * 456 + 64 + 128 + 456 + 64},
                      LayoutCase{"the_edge_is_reached_at_equality",
                                 1328,
                                 {4},  // 736 + 272 + 256 = 1328 - 64
                                 {64},
                                 {{{192, 388}, {464, 388}, {736, 388}, {192, 844}}},
                                 64 + 128 + 2 * 456 + 64},
                      LayoutCase{"one_card_a_row_on_a_narrow_screen",
                                 600,
                                 {3},
                                 {64},
                                 {{{192, 388}, {192, 844}, {192, 1300}}},
                                 64 + 128 + 3 * 456 + 64},
                      LayoutCase{
                          "six_a_row_at_1900",
                          1900,
                          {7},
                          {64},
                          {{{192, 388}, {464, 388}, {736, 388}, {1008, 388}, {1280, 388}, {1552, 388}, {192, 844}}},
                          64 + 128 + 2 * 456 + 64},
                      LayoutCase{"no_tiers_leave_the_band_at_the_top", 1336, {}, {}, {}, 64}));

struct SquareCase {
    const char* name;
    Point mouse;
    std::optional<Rarity> rarity;
};

void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

class RaritySquareTest : public ::testing::TestWithParam<SquareCase> {};

// Card centred on (500, 600): squares from x = 436 in steps of 32, y 372 to 404.
TEST_P(RaritySquareTest, MouseFindsTheSquareUnderIt) {
    // Squares are half-open [x, x + 32): Normal 436, Rare 468, Epic 500, Legendary 532. 468 goes
    // to Rare, and 404, 435.5 and 371.5 miss. 570 falls in the recipe square at 564, which is no
    // rarity.
    EXPECT_EQ(rarity_square_at({500, 600}, GetParam().mouse), GetParam().rarity);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaritySquareTest,
                         ::testing::Values(SquareCase{"normal_top_left_corner", {436, 372}, Rarity::Normal},
                                           SquareCase{"shared_edge_goes_right", {468, 380}, Rarity::Rare},
                                           SquareCase{"epic_bottom_right_inside", {531.5f, 403.5f}, Rarity::Epic},
                                           SquareCase{"legendary", {550, 390}, Rarity::Legendary},
                                           SquareCase{"hammer_is_no_rarity", {570, 390}, std::nullopt},
                                           SquareCase{"left_of_the_row", {435.5f, 390}, std::nullopt},
                                           SquareCase{"above_the_row", {450, 371.5f}, std::nullopt},
                                           SquareCase{"on_the_card_below", {450, 404}, std::nullopt}));

TEST(ShowroomHeight, GrowsOnlyWhenTheDescriptionWouldNotFit) {
    // 9072 + 64 + 300 + 64 = 9500 still gives the constant; 9232 + 64 + 320 + 64 = 9680 is
    // returned as is.
    EXPECT_EQ(showroom_height(2000, 300), kShowroomHeight);
    EXPECT_EQ(showroom_height(9500 - 64 - 300 - 64, 300), kShowroomHeight);
    EXPECT_EQ(showroom_height(9232, 320), 9232 + 64 + 320 + 64);
}

TEST(RecipeSquare, SitsRightAfterTheRaritySquares) {
    // 564 = 436 + 4 x 32, on the same 372 top and 32 px size as the rarity squares.
    EXPECT_EQ(recipe_square({500, 600}), (Rect{564, 372, 32, 32}));
    EXPECT_EQ(rarity_square({500, 600}, Rarity::Legendary).x + kSquare, recipe_square({500, 600}).x);
}

// ---- In a window ---------------------------------------------------------------------------

class WindowShowroom : public scene_test::WindowSceneTest {
  protected:
    // The showroom's scroll state is dropped so each test starts at the top. Tiers and layout are
    // rebuilt with the scene's own functions at the live width, so slot() gives where the scene
    // draws each card while unscrolled. One frame is drawn before the test acts.
    void SetUp() override {
        WindowSceneTest::SetUp();
        // If the base skipped or failed, stop before touching services or rl().
        if (IsSkipped() || HasFatalFailure()) return;
        rl().scroll_panels.erase(std::string(kShowroomPanel));
        for (Card& card : scene_test::load_catalogue()) services_.app->store_card(std::move(card));
        services_.app->set_state(AppStateKind::Wiki);
        tiers_ = showroom_tiers(services_.app->cards());
        std::vector<std::size_t> counts;
        for (const auto& [tier, entries] : tiers_) counts.push_back(entries.size());
        layout_ = showroom_layout(rl().screen.x, 64, counts);
        next_frame();
    }

    void draw() {
        scene_.update(GetFrameTime());
        scene_.render();
    }
    void next_frame() {
        scene_test::frame([this] { draw(); });
    }

    // The first tier's cards as the scene lays them out, unscrolled.
    const std::vector<ShowroomEntry>& first_tier() const { return tiers_.begin()->second; }
    // at() throws for an index past the first section's slots.
    Point slot(std::size_t index) const { return layout_.sections.front().slots.at(index); }
    static Point centre(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    scene_test::SceneServices services_;
    // Declared after services_, so it is built from an already constructed container.
    WikiScene scene_{services_.container};
    TierMap tiers_;
    ShowroomLayout layout_;
};

// The face is unloaded before its entry is erased, so the texture is not left allocated. A face
// not in the cache is ignored. A later contains() then shows whether drawing loaded it again.
void drop_face(const client::card::RenderCard& card, Rarity rarity) {
    auto& textures = rl().textures;
    const auto face = textures.find(client::card::face_key(card.tex_name, rarity));
    if (face == textures.end()) return;
    UnloadTexture(face->second);
    textures.erase(face);
}

TEST_F(WindowShowroom, ClickOnASquareRedrawsOnlyThatCardInItsRarity) {
    ASSERT_GE(first_tier().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) drop_face(first_tier()[i].card, Rarity::Epic);

    scene_test::click(centre(rarity_square(slot(1), Rarity::Epic)), [this] { draw(); });
    scene_test::move_mouse({4, 4});  // off every square, so outlines show only the choice
    const Image shot = card_test::frame(BLACK, [this] { draw(); });

    // Only card 1's Epic face is loaded again, so the click changed that card alone.
    EXPECT_TRUE(rl().textures.contains(client::card::face_key(first_tier()[1].card.tex_name, Rarity::Epic)));
    for (const std::size_t other : {0u, 2u}) {
        EXPECT_FALSE(rl().textures.contains(client::card::face_key(first_tier()[other].card.tex_name, Rarity::Epic)))
            << first_tier()[other].card.name << " keeps its own rarity";
    }
    // The white outline (2 pixels, around a rectangle 2 pixels inside the square) marks the
    // chosen square and no longer Normal.
    const auto outline_pixel = [&](Rarity rarity) {
        const Rect square = rarity_square(slot(1), rarity);
        // Samples 1 px inside the square's left edge, halfway down its 32 px, within the white
        // outline band. The colour must be within 40 of white.
        return GetImageColor(shot, static_cast<int>(square.x + 1), static_cast<int>(square.y + 16));
    };
    EXPECT_TRUE(card_test::near_color(outline_pixel(Rarity::Epic), WHITE, 40)) << outline_pixel(Rarity::Epic);
    EXPECT_FALSE(card_test::near_color(outline_pixel(Rarity::Normal), WHITE, 40)) << outline_pixel(Rarity::Normal);
    UnloadImage(shot);
}

TEST_F(WindowShowroom, HammerShowsTheRecipeOfCraftableCardsOnly) {
    const auto craftable =
        std::ranges::find_if(first_tier(), [](const ShowroomEntry& e) { return e.card.card.recipe.has_value(); });
    const auto plain =
        std::ranges::find_if(first_tier(), [](const ShowroomEntry& e) { return !e.card.card.recipe.has_value(); });
    ASSERT_NE(craftable, first_tier().end());
    ASSERT_NE(plain, first_tier().end());

    // The distance from begin gives the card's index, which picks its slot and hammer square.
    const Rect hammer = recipe_square(slot(static_cast<std::size_t>(craftable - first_tier().begin())));
    scene_test::move_mouse(centre(hammer));
    next_frame();
    ASSERT_TRUE(rl().hovered_item.has_value());
    const auto* shown = std::get_if<Card>(&rl().hovered_item->what);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->ty, craftable->card.card.ty);
    // The recipe is shown 100 right of and 100 above the hammer's top-left corner, with cursor
    // kind 1.
    EXPECT_EQ(rl().hovered_item->at, (Point{hammer.x + 100, hammer.y - 100}));
    EXPECT_EQ(rl().cursor_kind, 1);

    // Cleared so the next check sees only what the plain card's frame sets.
    rl().hovered_item.reset();
    rl().cursor_kind = 0;
    scene_test::move_mouse(centre(recipe_square(slot(static_cast<std::size_t>(plain - first_tier().begin())))));
    next_frame();
    EXPECT_FALSE(rl().hovered_item.has_value());
    EXPECT_EQ(rl().cursor_kind, 0);
}

TEST_F(WindowShowroom, EscapeReturnsToTheMainMenu) {
    scene_test::press_key(KEY_ESCAPE, [this] { draw(); });
    EXPECT_EQ(services_.app->get_state().state.kind, AppStateKind::MainMenu);
}

TEST_F(WindowShowroom, Screenshots) {
    scene_test::move_mouse(centre(rarity_square(slot(1), Rarity::Legendary)));
    scene_test::screenshot("showroom_top.png", BLACK, [this] { draw(); });
    // Scrolled to the end: the last tier, the dark band, the title and the description.
    rl().scroll_panels.at(std::string(kShowroomPanel)).scroll = {0, -1e6f};  // the panel stops at the end
    scene_test::move_mouse({4, 4});
    scene_test::screenshot("showroom_end.png", BLACK, [this] { draw(); });
    // The picture shows the end only if the panel stopped there rather than scrolling into nothing.
    const float stopped = rl().scroll_panels.at(std::string(kShowroomPanel)).scroll.y;
    // A value strictly between 0 and -1e6 shows the panel both scrolled and clamped.
    EXPECT_LT(stopped, 0.0f);
    EXPECT_GT(stopped, -1e6f);
}

}  // namespace
}  // namespace wiki_scene_test
