// The duel table without a window: the width bands, the zone anchors, the
// slots of rows and hand fans, the local hand's order, and what each layout
// does with a card that has just been added (where it starts, where it goes,
// how long it takes, what it does on arrival).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "log/log.h"
#include "table/table.h"

namespace table_test {
namespace {

using namespace client::table;
using client::anim::Animation;
using client::anim::Way;
using client::anim::Waypoint;
using client::card::RenderCard;
namespace motion = client::anim::motion;
namespace location = common::model::location;
using common::model::Id;
using common::model::Location;

// 1600 x 900 is the screen every expected number here is worked from; it lies in the 1500 to 1999
// band, so the card scale is 0.5, the local hand 0.55, the opponent hand 0.3 and the mouse 0.66.
constexpr Point kScreen{1600, 900};
// This is the pointer position: flights from the mouse or the local hand start here, and the mouse
// anchor takes its x and y from it.
constexpr Point kMouse{700, 640};
const LayoutView kView{kScreen, kMouse};

// The model card is default-built, so only the id, name and hover level tell cards apart. The
// level defaults to 1, so a card given 2 sorts apart from the rest.
RenderCard card(std::string id, std::string name = "Card", std::uint8_t hover_level = 1) {
    RenderCard c(common::model::Card{}, std::move(id), "", std::move(name));
    c.hover_level = hover_level;
    return c;
}

// The flight a layout handed the card last: the last leg of its path.
Waypoint last_leg(const Animation& animation) {
    // A Path yields its final waypoint. Anything else must be a Sequence: std::get throws and
    // fails the test otherwise. The search then descends into the last member, so chained settles
    // report the leg that runs last.
    if (const auto* path = std::get_if<motion::Path>(&animation.kind)) return path->waypoints.back();
    return last_leg(std::get<motion::Sequence>(animation.kind).members.back());
}

// The local id "me" is what each location's owner is compared with to pick a side; any other owner
// lands on the opponent's side.
Table table_of(std::string local, std::string opponent) {
    Table table;
    table.local().owner_id = std::move(local);
    table.opponent().owner_id = std::move(opponent);
    return table;
}

// ---- Bands, anchors, slots --------------------------------------------------------------------

TEST(TableLayout, ScalesFollowTheWidthBands) {
    // The widths probe both sides of each edge (2000/1999, 1500/1499, 800/799). The equal width
    // always takes the upper band, so each lower bound is inclusive.
    const struct {
        float width;
        ScaleBand band;
    } cases[] = {
        {2000, {0.6f, 0.65f, 0.35f, 0.78f}}, {1999, {0.5f, 0.55f, 0.3f, 0.66f}}, {1500, {0.5f, 0.55f, 0.3f, 0.66f}},
        {1499, {0.4f, 0.45f, 0.25f, 0.54f}}, {800, {0.4f, 0.45f, 0.25f, 0.54f}}, {799, {0.35f, 0.35f, 0.2f, 0.42f}},
    };
    for (const auto& c : cases) {
        const ScaleBand band = scale_band(c.width);
        EXPECT_EQ(band.card, c.band.card) << c.width;
        EXPECT_EQ(band.local_hand, c.band.local_hand) << c.width;
        EXPECT_EQ(band.opponent_hand, c.band.opponent_hand) << c.width;
        EXPECT_EQ(band.mouse, c.band.mouse) << c.width;
    }
}

TEST(TableLayout, ZoneAnchors) {
    const std::optional<std::string> me = "me";
    // k = 1600 / 7680 ≈ 0.2083 is the deck scale. The local deck sits 32 px in from the
    // bottom-right corner, less a 128 x 196 card at that scale: x ≈ 1600 - 32 - 26.67 = 1541.3, y
    // ≈ 900 - 32 - 40.83 = 827.2.
    const float k = 1600.0f / 7680;
    const struct {
        const char* name;
        Location where;
        Way anchor;
    } cases[] = {
        {"local deck", location::Deck{Id{"me"}}, {1600 - 32 - 128 * k, 900 - 32 - 196 * k, 0, k}},
        {"opponent deck", location::Deck{Id{"them"}}, {291 + 128 * k, 32 + 196 * k, 0, k}},
        {"local hand", location::Hand{Id{"me"}}, {800, 900, 0, 0.55f}},
        {"opponent hand", location::Hand{Id{"them"}}, {800, 0, 0, 0.3f}},
        {"local row", location::Row{Id{"me"}}, {800, 550, 0, 0.5f}},
        {"opponent row", location::Row{Id{"them"}}, {800, 350, 0, 0.5f}},
        {"an unknown owner is the opponent", location::Row{Id{"ME"}}, {800, 350, 0, 0.5f}},
        {"mouse", location::Mouse{}, {700, 640, 0, 0.66f}},
    };
    for (const auto& c : cases) {
        // The rows mirror about H/2 = 450: the local row is at y 550, the opponent's at 350. "ME"
        // falls to the opponent, so the owner match is case-sensitive.
        const Way anchor = way_from_location(me, c.where, kView);
        EXPECT_FLOAT_EQ(anchor.x, c.anchor.x) << c.name;
        EXPECT_FLOAT_EQ(anchor.y, c.anchor.y) << c.name;
        EXPECT_EQ(anchor.rotation, c.anchor.rotation) << c.name;
        EXPECT_FLOAT_EQ(anchor.scale, c.anchor.scale) << c.name;
    }
    // Without a local id every owner is the opponent.
    EXPECT_FLOAT_EQ(way_from_location(std::nullopt, location::Row{Id{"me"}}, kView).y, 350);
    // Void has no fixed point to compare, so 200 calls are checked only for bounds: any x in [0,
    // 1600), any y in [0, 900), and a scale of exactly 1.
    for (int i = 0; i < 200; ++i) {
        const Way anywhere = way_from_location(me, location::Void{}, kView);
        ASSERT_TRUE(anywhere.x >= 0 && anywhere.x < 1600 && anywhere.y >= 0 && anywhere.y < 900);
        ASSERT_EQ(anywhere.scale, 1.0f);
    }
}

TEST(TableLayout, OneCardRowAtWidth1600) {
    // s = 0.5: 128 x 196; x0 = 900 - 5 - 64 = 831, centre 831 + 64.
    const std::vector<Way> local = row_slots(kScreen, 1, false);
    ASSERT_EQ(local.size(), 1u);
    // The slot sits 3 px off the row anchor, away from the centre: 553 against 550 locally, 347
    // against 350 for the opponent. Zero cards gives no slots.
    EXPECT_EQ(local[0], (Way{895, 553, 0, 0.5f}));
    EXPECT_EQ(row_slots(kScreen, 1, true)[0], (Way{895, 347, 0, 0.5f}));
    EXPECT_TRUE(row_slots(kScreen, 0, false).empty());
}

TEST(TableLayout, CrowdedRowClosesUpAroundItsCentre) {
    // 12 cards of 128 would need 1536 pixels; a = 1332 - 120 - 64 = 1148 is available.
    const std::size_t n = 12;
    const float available = 1148;
    // step = 1148 / 12 ≈ 95.67, so the centres sit step + 10 ≈ 105.67 apart instead of the 138 a
    // full card needs.
    const float step = available / n;
    const std::vector<Way> slots = row_slots(kScreen, n, false);
    ASSERT_EQ(slots.size(), n);
    for (std::size_t i = 1; i < n; ++i) EXPECT_NEAR(slots[i].x - slots[i - 1].x, step + 10, 1e-3) << i;
    const float first_left = slots[0].x - 64;
    // Half the span is 12 x 105.67 / 2 ≈ 634, so the first card's left edge is near 266 and its
    // centre near 330.
    EXPECT_NEAR(first_left + n * (step + 10) / 2, 900, 1e-3) << "centred on W/2 + 100";
    EXPECT_NEAR(n * (step + 10), available + 10 * n, 1e-3);
    // A row that fits keeps a full card's step.
    const std::vector<Way> eight = row_slots(kScreen, 8, false);
    // Eight cards fit, so the step is 128 + 10 = 138.
    EXPECT_FLOAT_EQ(eight[1].x - eight[0].x, 138);
}

TEST(TableLayout, HandFansAroundAnUprightMiddleCard) {
    // Both counts are odd, so n / 2 (0 and 2) is the exact middle slot.
    for (const std::size_t n : {1u, 5u}) {
        const std::vector<Way> local = hand_slots(kScreen, n, false);
        const std::vector<Way> opponent = hand_slots(kScreen, n, true);
        const Way& mid = local[n / 2];
        EXPECT_NEAR(mid.x, 800, 1e-3) << n;
        // The local middle card stands 200 above the bottom (y 700). The opponent's stands 200
        // below the top and is turned 180 degrees.
        EXPECT_NEAR(mid.y, 700, 1e-3) << n;
        EXPECT_NEAR(mid.rotation, 0, 1e-3) << n;
        EXPECT_EQ(mid.scale, 0.55f);
        EXPECT_NEAR(opponent[n / 2].x, 800, 1e-3) << n;
        EXPECT_NEAR(opponent[n / 2].y, 200, 1e-3) << n;
        EXPECT_NEAR(opponent[n / 2].rotation, 180, 1e-3) << n;
        EXPECT_EQ(opponent[n / 2].scale, 0.3f);
    }
    // The ends mirror each other: half a spread of (1600 / 5000) * 45 degrees each way.
    const std::vector<Way> five = hand_slots(kScreen, 5, false);
    // The ends are symmetric about x = 800, so their x values sum to 1600.
    EXPECT_NEAR(five[0].x + five[4].x, 1600, 1e-2);
    // 0.32 x 45 = 14.4, so five local cards fan from -14.4 to +14.4 degrees.
    EXPECT_NEAR(five[0].rotation, -14.4, 1e-3);
    EXPECT_NEAR(five[4].rotation, 14.4, 1e-3);
}

TEST(TableLayout, LocalHandSortsByHoverLevelThenNameBytes) {
    // Trace at level 1, byte order: "B"(5) < "a"(4) = "a"(6) < "ab"(3) < "b"(1). The stable sort
    // keeps 4 before 6, then "Zed"(2) at level 2 goes last.
    std::vector<RenderCard> hand{card("1", "b"), card("2", "Zed", 2), card("3", "ab"),
                                 card("4", "a"), card("5", "B"),      card("6", "a")};
    sort_local_hand(hand);
    std::string order;
    for (const RenderCard& c : hand) order += c.id;
    // Upper case before lower case, a prefix before what it begins, equal names in their old order,
    // the hovered card last whatever its name.
    EXPECT_EQ(order, "546312");
}

// ---- Cards in and out ----------------------------------------------------------------------------

class TableTest : public ::testing::Test {
  protected:
    // The log goes to log_ at Debug so tests can count error lines. Shutdown runs in TearDown,
    // before the fixture destroys log_.
    void SetUp() override { common::log::init(log_, common::log::Level::Debug); }
    void TearDown() override { common::log::shutdown(); }

    Table table = table_of("me", "them");
    std::ostringstream log_;
};

TEST_F(TableTest, AddPicksSideAndZoneAndRefusesTheVoid) {
    table.add(location::Hand{Id{"me"}}, location::Row{Id{"me"}}, card("a"));
    // A Void origin is accepted because only the destination places the card; "stranger" is not
    // "me", so it goes to the opponent's row.
    table.add(location::Void{}, location::Row{Id{"stranger"}}, card("b"));
    table.add(location::Deck{Id{"them"}}, location::Hand{Id{"them"}}, card("c"));
    // Void and Mouse destinations are refused with an error line and the card is not stored, so
    // both later look up as Void.
    table.add(location::Row{Id{"me"}}, location::Void{}, card("d"));
    table.add(location::Row{Id{"me"}}, location::Mouse{}, card("e"));

    ASSERT_EQ(table.local().row.size(), 1u);
    EXPECT_EQ(table.local().row[0].id, "a");
    // The stored card keeps its origin until a layout consumes it.
    ASSERT_EQ(table.local().row[0].origin, Location{location::Hand{Id{"me"}}});
    ASSERT_EQ(table.opponent().row.size(), 1u) << "an owner that is not the local id is the opponent";
    EXPECT_EQ(table.opponent().row[0].id, "b");
    EXPECT_EQ(table.opponent().hand.size(), 1u);
    EXPECT_EQ(table.get_card_location("d"), Location{location::Void{}});
    EXPECT_EQ(table.get_card_location("e"), Location{location::Void{}});
    const std::string log = log_.str();
    std::size_t refusals = 0;
    // Each search restarts one past the last hit; two hits mean one refusal per rejected card.
    for (std::size_t at = 0; (at = log.find("ERROR client::table] Unable add to void", at)) != std::string::npos; ++at)
        ++refusals;
    EXPECT_EQ(refusals, 2u) << log;
}

TEST_F(TableTest, LocationsAndRemovalKeepTheOthersInOrder) {
    // Assigning zones directly skips add, so these cards carry no pending move.
    table.local().row = {card("r1"), card("r2"), card("r3")};
    table.opponent().hand = {card("h1")};
    table.local().deck = {card("d1")};
    table.opponent().deck = {card("d2")};
    EXPECT_EQ(table.get_card_location("r2"), Location{location::Row{Id{"me"}}});
    EXPECT_EQ(table.get_card_location("h1"), Location{location::Hand{Id{"them"}}});
    EXPECT_EQ(table.get_card_location("d1"), Location{location::Deck{Id{"me"}}});
    EXPECT_EQ(table.get_card_location("d2"), Location{location::Deck{Id{"them"}}});
    EXPECT_EQ(table.get_card_location("nowhere"), Location{location::Void{}});

    // remove hands back the removed card in a form that tests false once the id is gone. Its
    // neighbours close up in their old order.
    ASSERT_TRUE(table.remove("r2"));
    ASSERT_EQ(table.local().row.size(), 2u);
    EXPECT_EQ(table.local().row[0].id, "r1");
    EXPECT_EQ(table.local().row[1].id, "r3");
    EXPECT_FALSE(table.remove("r2"));
    EXPECT_EQ(table.remove("h1")->id, "h1");
    EXPECT_TRUE(table.opponent().hand.empty());
}

// ---- Layouts --------------------------------------------------------------------------------------

TEST_F(TableTest, RowFlightStartsByOrigin) {
    const struct {
        const char* name;
        Location origin;
        Location destination;
        Point start;
        float start_scale;
        float seconds;
        bool wanders;  // code 2 on arrival
    } cases[] = {
        {"from the mouse", location::Mouse{}, location::Row{Id{"me"}}, kMouse, 0.66f, 0.5f, true},
        {"dropped from the local hand", location::Hand{Id{"me"}}, location::Row{Id{"me"}}, kMouse, 0.55f, 0.3f, true},
        {"played from the opponent's hand",
         location::Hand{Id{"them"}},
         location::Row{Id{"me"}},
         {40, 30},
         0.25f,
         0.5f,
         true},
        {"from a deck", location::Deck{Id{"me"}}, location::Row{Id{"me"}}, {40, 30}, 0.25f, 0.5f, true},
    };
    // Each case uses a fresh table because the one card is read back from row[0].
    for (const auto& c : cases) {
        Table t = table_of("me", "them");
        RenderCard moving = card("x");
        // The card's own position and scale (40, 30; 0.25) are kept only for the opponent's-hand
        // and deck origins. The mouse starts at kMouse with scale 0.66, and the local hand starts
        // there with 0.55.
        moving.position = {40, 30};
        moving.scale = 0.25f;
        t.add(c.origin, c.destination, moving);
        // false picks the local row, as with row_slots.
        t.update_row_positions(false, kView);
        const RenderCard& laid = t.local().row[0];
        EXPECT_EQ(laid.position, c.start) << c.name;
        EXPECT_FLOAT_EQ(laid.scale, c.start_scale) << c.name;
        const Waypoint leg = last_leg(laid.animation);
        // Every case ends in the one-card slot. Only the drop from the local hand is quicker: 0.3
        // s against 0.5.
        EXPECT_EQ(leg.way, (Way{895, 553, 0, 0.5f})) << c.name;
        EXPECT_FLOAT_EQ(leg.remaining, c.seconds) << c.name;
        EXPECT_EQ(laid.arrival_actions, std::vector<std::uint8_t>{2}) << c.name;
        EXPECT_FALSE(laid.destination || laid.origin) << c.name << ": the pending move is consumed";
    }
}

TEST_F(TableTest, ARowLaidOutTwiceChainsASecondSettle) {
    // reset_smart lays out each listed location in turn, so the row named twice is laid out twice.
    table.add(location::Hand{Id{"them"}}, location::Row{Id{"me"}}, card("x"));
    table.reset_smart({location::Row{Id{"me"}}, location::Row{Id{"me"}}}, kView);
    const RenderCard& laid = table.local().row[0];
    // The second layout wraps the 0.5 s entry and a 0.2 s settle to the same slot in a Sequence,
    // and appends a second 2 to the arrival actions.
    const auto& members = std::get<motion::Sequence>(laid.animation.kind).members;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_FLOAT_EQ(last_leg(members[0]).remaining, 0.5f);
    EXPECT_EQ(last_leg(members[1]), (Waypoint{{895, 553, 0, 0.5f}, 0.2f}));
    EXPECT_EQ(laid.arrival_actions, (std::vector<std::uint8_t>{2, 2}));
}

TEST_F(TableTest, DrawnCardIsShownOffBeforeJoiningTheFan) {
    table.local().hand = {card("held")};
    table.add(location::Deck{Id{"me"}}, location::Hand{Id{"me"}}, card("drawn", "Zz"));
    table.reset_smart({location::Deck{Id{"me"}}, location::Hand{Id{"me"}}}, kView);
    // The drawn card is read from index 1, after the card already held.
    const RenderCard& drawn = table.local().hand[1];
    const Way deck = way_from_location(std::string("me"), location::Deck{Id{"me"}}, kView);
    EXPECT_EQ(drawn.position, deck.position()) << "it leaves the deck";
    const Waypoint shown = last_leg(drawn.animation);
    // The showcase point lies within 64 px of (1200, 675). The card gets there in 0.45 s, already
    // turned to slot 1 of a two-card fan, with nothing to do on arrival.
    EXPECT_LE(std::hypot(shown.way.x - 1200, shown.way.y - 675), 64.001f) << "near (0.75 W, 0.75 H)";
    EXPECT_FLOAT_EQ(shown.remaining, 0.4f + 0.05f);
    EXPECT_EQ(shown.way.rotation, hand_slots(kScreen, 2, false)[1].rotation);
    EXPECT_TRUE(drawn.arrival_actions.empty());

    // The next layout of the hand brings it from the showcase into its slot.
    table.update_hand_positions(false, kView);
    // Only this second hand layout takes it from the showcase into its slot, in 0.2 s.
    EXPECT_EQ(last_leg(table.local().hand[1].animation), (Waypoint{hand_slots(kScreen, 2, false)[1], 0.2f}));
}

TEST_F(TableTest, HandAndDeckFlightsFromTheOrigin) {
    // Stolen from the opponent's row into the local hand: from the row's anchor, one second.
    table.add(location::Row{Id{"them"}}, location::Hand{Id{"me"}}, card("stolen"));
    // The card jumps to the opponent's row anchor (800, 350), then flies for 1 s to the one-card
    // hand slot.
    table.update_hand_positions(false, kView);
    EXPECT_EQ(table.local().hand[0].position, (Point{800, 350}));
    EXPECT_EQ(last_leg(table.local().hand[0].animation), (Waypoint{hand_slots(kScreen, 1, false)[0], 1.0f}));

    // Sent back to a deck: a long flight to the deck's corner, then it is hidden.
    RenderCard back = card("back");
    back.position = {500, 500};
    // Preset to {2} to show that the deck flight replaces the arrival actions instead of
    // appending.
    back.arrival_actions = {2};
    table.add(location::Row{Id{"them"}}, location::Deck{Id{"them"}}, back);
    // Only the local deck is named, yet the opponent's deck card is moved below, so this layout
    // reaches both decks.
    table.reset_smart({location::Deck{Id{"me"}}}, kView);
    const RenderCard& flying = table.opponent().deck[0];
    // Unlike the hand case, the flight starts where the card already is, and it lasts 1.2 s.
    EXPECT_EQ(flying.position, (Point{500, 500}));
    const Way their_deck = way_from_location(std::string("me"), location::Deck{Id{"them"}}, kView);
    EXPECT_EQ(last_leg(flying.animation), (Waypoint{their_deck, 1.2f}));
    EXPECT_EQ(flying.arrival_actions, std::vector<std::uint8_t>{0});
    // Deck cards without a pending move are left alone.
    RenderCard resting = card("resting");
    // Pushed directly, this card has no pending move, so the deck layout leaves its animation
    // Idle.
    table.local().deck.push_back(resting);
    table.update_deck_positions(kView);
    EXPECT_TRUE(table.local().deck[0].animation.is<motion::Idle>());
}

}  // namespace
}  // namespace table_test
