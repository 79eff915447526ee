// The match service's own rules, apart from any match: who is paired with
// whom, which decks are played, what a result is worth.
#include "game/online_registry.h"
#include "match/decks.h"
#include "match/rewards.h"
#include "match/search_queue.h"
#include "match/timer.h"
#include "util/clock.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>

namespace server::testing {
namespace {

namespace proto = common::protocol;
using common::model::Card;
using common::model::CardKind;
using common::model::CraftItem;
using common::model::Rarity;
using match::SearchMode;
using match::Seeker;
using match::Standing;

// A seeker waiting since time 0 in BattleDeck mode, with no connection attached.
Seeker seeker(std::string pid, int64_t rating, int64_t since = 0, SearchMode mode = SearchMode::BattleDeck) {
    return Seeker{std::move(pid), rating, mode, since, {}};
}

using Pairs = std::set<std::pair<std::string, std::string>>;

// Pairs are gathered into a set, so the order in which q.pair returns them does not matter; the
// order of the two names within a pair does.
Pairs pair_names(match::SearchQueue& q, int64_t now) {
    Pairs out;
    for (auto& [a, b] : q.pair(now)) out.emplace(a.pid, b.pid);
    return out;
}

TEST(SearchQueueTest, WindowWidensEveryTwoSecondsWaited) {
    const match::PairingRules rules;
    // The window starts at 100 and widens by 50 per full two seconds waited: 1,999 ms gives 100,
    // 2,000 ms gives 150, and 9,000 ms gives 4 steps, so 300.
    for (auto [waited, window] : {std::pair<int64_t, int64_t>{0, 100}, {1'999, 100}, {2'000, 150}, {9'000, 300}})
        EXPECT_EQ(match::rating_window(seeker("a", 1000, 10'000), 10'000 + waited, rules), window) << waited;
}

TEST(SearchQueueTest, PairsTheClosestRatingsWithinTheLongerWaitersWindow) {
    struct Case {
        const char* what;
        std::vector<Seeker> queue;
        int64_t now;
        Pairs pairs;
        size_t left;
    };
    // A gap of 90 fits the starting window of 100, while 150 does not after one second. a has
    // waited 4 s, giving a window of 200 that covers 150, even though b's window is still 100.
    // Among a, b and c, the gap of 40 between b and c beats the gap of 60 between a and b, so a is
    // left. Different search modes never pair, even after a minute.
    const Case cases[] = {
        {"close enough at once", {seeker("a", 1000), seeker("b", 1090)}, 0, {{"a", "b"}}, 0},
        {"too far apart at first", {seeker("a", 1000), seeker("b", 1150)}, 1'000, {}, 2},
        {"the window of whoever waited longer",
         {seeker("a", 1000, 0), seeker("b", 1150, 3'900)},
         4'000,
         {{"a", "b"}},
         0},
        {"closest pair first", {seeker("a", 1000), seeker("b", 1060), seeker("c", 1100)}, 0, {{"b", "c"}}, 1},
        {"two pairs in one pass",
         {seeker("a", 1000), seeker("b", 1010), seeker("c", 1500), seeker("d", 1520)},
         0,
         {{"a", "b"}, {"c", "d"}},
         0},
        {"only players who searched the same way",
         {seeker("a", 1000, 0, SearchMode::BattleDeck), seeker("b", 1000, 0, SearchMode::RandomDeck)},
         60'000,
         {},
         2},
        {"alone", {seeker("a", 1000)}, 600'000, {}, 1},
    };
    for (const Case& c : cases) {
        match::SearchQueue q;
        for (const Seeker& s : c.queue) q.add(s);
        EXPECT_EQ(pair_names(q, c.now), c.pairs) << c.what;
        EXPECT_EQ(q.size(), c.left) << c.what;
    }
}

// A second search by the same pid replaces the first, mode included: the queue stays at one, a
// never meets itself, and once in RandomDeck a pairs with b.
TEST(SearchQueueTest, ASecondSearchReplacesTheFirstAndNobodyMeetsThemself) {
    match::SearchQueue q;
    q.add(seeker("a", 1000, 0, SearchMode::BattleDeck));
    q.add(seeker("a", 1000, 5, SearchMode::BattleDeck));
    EXPECT_EQ(q.size(), 1u);
    EXPECT_TRUE(pair_names(q, 60'000).empty());
    q.add(seeker("a", 1000, 10, SearchMode::RandomDeck));
    EXPECT_EQ(q.size(), 1u);
    q.add(seeker("b", 1000, 20, SearchMode::RandomDeck));
    EXPECT_EQ(pair_names(q, 30), (Pairs{{"a", "b"}}));
}

TEST(SearchQueueTest, OnlyTheConnectionThatSearchedTakesTheSearchBack) {
    // A connection whose methods do nothing; only its address matters to the queue.
    struct Player : game::OnlinePlayer {
        void kick(std::string_view) override {}
        void notify(game::PlayerNotice) override {}
        void deliver(std::vector<proto::Packet>, bool) override {}
    };
    auto first = std::make_shared<Player>();
    auto second = std::make_shared<Player>();
    match::SearchQueue q;
    Seeker s = seeker("a", 1000);
    s.player = second;
    q.add(s);
    // remove succeeds only when given the connection stored with the search.
    EXPECT_FALSE(q.remove("a", first.get()));
    EXPECT_TRUE(q.contains("a"));
    EXPECT_TRUE(q.remove("a", second.get()));
    EXPECT_FALSE(q.contains("a"));
}

// ---- decks ---------------------------------------------------------------------

Card card(std::string ty, std::set<CardKind> kinds = {CardKind::Human}, bool listed = true) {
    // Every test card has attack 3; listed=false marks a card that random decks must not draw.
    Card c;
    c.ty = std::move(ty);
    c.attack = 3;
    c.kinds = std::move(kinds);
    c.listed = listed;
    return c;
}

// Penalty is Special and Sheep is unlisted; Paladin is the only hero and can be left out. Items
// are named "Item<index>T<tier>" with tiers 1, 1, 2 and 4, so the third item is Item2T2; index()
// runs once the lists are filled.
content::Catalogue catalogue(bool with_heroes = true) {
    content::Catalogue cat;
    cat.cards = {card("Penalty", {CardKind::Special}), card("Footman"), card("Imp", {CardKind::Demon}),
                 card("Sheep", {CardKind::Peasant}, false)};
    if (with_heroes) cat.cards.push_back(card("Paladin", {CardKind::Hero, CardKind::Human}));
    for (int tier : {1, 1, 2, 4}) {
        CraftItem item;
        item.ty = "Item" + std::to_string(cat.items.size()) + "T" + std::to_string(tier);
        item.tier.value = static_cast<int16_t>(tier);
        cat.items.push_back(item);
    }
    cat.index();
    return cat;
}

TEST(DecksTest, BattleDeckPlaysOnlyExactlyThirtyTwoKnownCards) {
    const auto cat = catalogue();
    using Stock = std::vector<store::CardStock>;
    // 20 + 12 = 32 cards, kept in stock order with their rarities. Below, 31 cards, 33 cards, no
    // cards at all, or a card type missing from the catalogue each give no deck.
    auto deck = match::battle_deck(Stock{{"Footman", Rarity::Rare, 20}, {"Imp", Rarity::Normal, 12}}, cat);
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->size(), 32u);
    EXPECT_EQ((*deck)[0].ty, "Footman");
    EXPECT_EQ((*deck)[0].rarity, Rarity::Rare);
    EXPECT_EQ((*deck)[31].ty, "Imp");

    EXPECT_FALSE(match::battle_deck(Stock{{"Footman", Rarity::Normal, 31}}, cat));
    EXPECT_FALSE(match::battle_deck(Stock{{"Footman", Rarity::Normal, 33}}, cat));
    EXPECT_FALSE(match::battle_deck(Stock{}, cat));
    EXPECT_FALSE(match::battle_deck(Stock{{"Footman", Rarity::Normal, 31}, {"Gone", Rarity::Normal, 1}}, cat));
}

// Fifty seeded draws per rarity: never Penalty or the unlisted Sheep, every card at the asked
// rarity, and exactly one hero.
TEST(DecksTest, RandomDeckDrawsListedCardsAndOneHeroAtTheAskedRarity) {
    std::mt19937_64 rng(7);
    for (Rarity rarity : {Rarity::Normal, Rarity::Legendary}) {
        for (int round = 0; round < 50; ++round) {
            auto deck = match::random_deck(catalogue(), rarity, rng);
            ASSERT_EQ(deck.size(), 32u);
            int heroes = 0;
            for (const Card& c : deck) {
                EXPECT_NE(c.ty, "Penalty");
                EXPECT_NE(c.ty, "Sheep");
                EXPECT_EQ(c.rarity, rarity);
                heroes += c.kinds.contains(CardKind::Hero);
            }
            EXPECT_EQ(heroes, 1);
        }
    }
    // Without any hero in the catalogue the deck still has 32 cards.
    auto no_hero = match::random_deck(catalogue(false), Rarity::Normal, rng);
    EXPECT_EQ(no_hero.size(), 32u);

    // A catalogue holding only the Penalty card leaves nothing to draw from, and random_deck
    // throws.
    content::Catalogue empty;
    empty.cards = {card("Penalty", {CardKind::Special})};
    empty.index();
    EXPECT_THROW(match::random_deck(empty, Rarity::Normal, rng), std::runtime_error);
}

// ---- rewards ---------------------------------------------------------------------

TEST(RewardsTest, EloChanges) {
    struct Case {
        int64_t rating, opponent;
        Standing standing;
        int64_t k, change;
    };
    // The numbers follow the Elo expectation 1/(1+10^((opponent−rating)/400)), times k, rounded to
    // the nearest whole number. 1000 against 1400 gives about 0.091, so a win is 32·0.909 ≈ 29 and
    // a draw 32·0.409 ≈ 13; 1000 against 1500 with k 16 gives a loss of −0.85, which becomes −1. A
    // loss of 16 from a rating of 5 is cut to −5.
    const Case cases[] = {
        {1000, 1000, Standing::Won, 32, 16},   {1000, 1000, Standing::Lost, 32, -16},
        {1000, 1000, Standing::Drew, 32, 0},   {1000, 1400, Standing::Won, 32, 29},
        {1400, 1000, Standing::Lost, 32, -29}, {1400, 1000, Standing::Won, 32, 3},
        {1000, 1400, Standing::Drew, 32, 13},  {1000, 800, Standing::Won, 16, 4},
        {1000, 1500, Standing::Won, 16, 15},   {1000, 1500, Standing::Lost, 16, -1},
        {5, 1000, Standing::Won, 32, 32},      {5, 5, Standing::Lost, 32, -5},  // no rating drops under 0
        {0, 0, Standing::Lost, 32, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match::elo_change(c.rating, c.opponent, c.standing, c.k), c.change)
            << c.rating << " vs " << c.opponent << " standing " << static_cast<int>(c.standing);
}

TEST(RewardsTest, ItemCountsByStanding) {
    std::mt19937_64 rng(3);
    std::map<std::pair<int, bool>, std::set<size_t>> seen;
    // 300 seeded draws per combination of standing and played_out collect every count seen, and
    // each set is compared with the full range expected.
    for (int i = 0; i < 300; ++i)
        for (Standing s : {Standing::Won, Standing::Lost, Standing::Drew})
            for (bool played_out : {true, false})
                seen[{static_cast<int>(s), played_out}].insert(match::items_to_draw(s, played_out, rng));
    using Set = std::set<size_t>;
    EXPECT_EQ((seen[{0, true}]), (Set{1, 2, 3}));
    EXPECT_EQ((seen[{0, false}]), (Set{1, 2, 3}));
    EXPECT_EQ((seen[{1, true}]), (Set{0, 1}));
    EXPECT_EQ((seen[{1, false}]), (Set{0}));
    EXPECT_EQ((seen[{2, true}]), (Set{1}));
}

// The tier is the last character of the test item names built by catalogue().
int tier_of(const std::string& ty) { return ty.back() - '0'; }

// Sums the stack sizes per tier and checks that the stacks together hold exactly n items.
std::map<int, size_t> tiers_drawn(const content::Catalogue& cat, int shift, size_t n) {
    std::mt19937_64 rng(11);
    std::map<int, size_t> tiers;
    size_t total = 0;
    for (const auto& stack : match::draw_items(cat, n, shift, rng)) {
        tiers[tier_of(stack.item.ty)] += stack.num;
        total += stack.num;
    }
    EXPECT_EQ(total, n);
    return tiers;
}

TEST(RewardsTest, ItemTiersFollowTheWeightsShiftedUpAgainstStrongBots) {
    // The catalogue has no tier 3: its draws fall to tier 2.
    const auto cat = catalogue();
    const size_t n = 20'000;
    // Unshifted weights are about 70 % tier 1, 28 % tier 2 (tier 3's share included) and 2 % tier
    // 4.
    auto plain = tiers_drawn(cat, 0, n);
    EXPECT_NEAR(static_cast<double>(plain[1]) / n, 0.70, 0.02);
    EXPECT_NEAR(static_cast<double>(plain[2]) / n, 0.28, 0.02);
    EXPECT_NEAR(static_cast<double>(plain[4]) / n, 0.02, 0.01);

    // A shift of 1 leaves no tier 1 draws: about 90 % tier 2 and 10 % tier 4.
    auto shifted = tiers_drawn(cat, 1, n);
    EXPECT_EQ(shifted[1], 0u);
    EXPECT_NEAR(static_cast<double>(shifted[2]) / n, 0.90, 0.02);
    EXPECT_NEAR(static_cast<double>(shifted[4]) / n, 0.10, 0.02);

    std::mt19937_64 rng(1);
    // Fifty items come back merged into one stack per type, and an empty catalogue yields no
    // stacks.
    auto stacks = match::draw_items(cat, 50, 0, rng);
    std::set<std::string> types;
    for (const auto& s : stacks) EXPECT_TRUE(types.insert(s.item.ty).second) << "one stack per type";
    EXPECT_TRUE(match::draw_items(content::Catalogue{}, 3, 0, rng).empty());
}

TEST(TimerTest, RunsTasksInTimeOrderAndDropsWhatIsLeftAtTheStop) {
    match::Timer timer;
    // order is shared with the timer's thread, since the test thread blocks on done while the
    // tasks run; mu guards it.
    std::mutex mu;
    std::vector<int> order;
    std::promise<void> done;
    const int64_t now = common::now_ms();
    auto note = [&](int n) {
        return [&, n] {
            std::lock_guard lock(mu);
            order.push_back(n);
        };
    };
    // The task already due runs first, then the one at +20; the two at +40 run in the order they
    // were added. The task at +60 s is still pending at the stop and is dropped.
    timer.at(now + 40, note(3));
    timer.at(now + 20, note(2));
    timer.at(now - 1'000, note(1));  // already due
    timer.at(now + 40, note(4));     // equal times keep their order
    timer.at(now + 60, [&] { done.set_value(); });
    timer.at(now + 60'000, note(99));
    done.get_future().wait();
    timer.stop();
    // A task scheduled after stop() never runs, even though it is due at once.
    timer.at(now, note(100));  // after the stop: never runs
    EXPECT_TRUE(timer.stopped());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace server::testing
