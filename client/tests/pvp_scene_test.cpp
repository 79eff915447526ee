// The match screen's rules without a window: what its packet queue keeps,
// the chat's length, the result notices, and the guards of the turn input
// (modal windows, one-pixel drops, drops outside the window, the hero out of
// turn, space and the chat, resizing, the round ability's ten seconds).
// Input is given as a TurnInput value; packets sent are read back from the
// network manager's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_test_env.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_scene.h"
#include "util/clock.h"

namespace pvp_scene_test {
namespace {

using client::renderer::Point;
using client::renderer::Rect;
using client::scene::pvp::GamePhase;
using client::scene::pvp::MatchState;
using client::scene::pvp::PvpScene;
using client::scene::pvp::TurnInput;
using common::model::Id;
using common::protocol::Packet;
namespace packet = common::protocol::packet;

// The same time step of one sixtieth of a second that every frame in these tests uses.
constexpr float kFrame = 1.0f / 60;
// Every input reports this size, and the renderer is created at it, so layout helpers such as
// drop_zone and hand_slots give the same rectangles the scene uses.
constexpr Point kScreen{1600, 900};

// A plain knight with attack 4; every hand card and the hero in these tests is one.
common::model::Card knight() {
    common::model::Card card;
    card.ty = "knight";
    card.attack = 4;
    return card;
}

// Keeps the packets whose underlying variant holds P, in the order they were sent, so a test can
// count the plays or passes among everything else.
template <typename P> std::vector<P> only(const std::vector<Packet>& packets) {
    std::vector<P> out;
    for (const Packet& p : packets) {
        if (const auto* hit = std::get_if<P>(&p.base())) out.push_back(*hit);
    }
    return out;
}

class PvpSceneTest : public app_test::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        client::renderer::bind_rl_thread();
        client::renderer::create_rl(kScreen.x, kScreen.y);
        // With the player id set to "me", the scene treats "me" as the local side and "bot" as the
        // opponent.
        app_->alter_state([](client::app::GlobalState& global) { global.player_id = "me"; });
    }

    // Only the mouse and the screen are set; every button and key flag keeps its default of not
    // pressed.
    static TurnInput input_at(Point mouse) {
        TurnInput input;
        input.mouse = mouse;
        input.screen = kScreen;
        return input;
    }
    // The mouse is parked far off screen, so nothing is hovered.
    static TurnInput idle() { return input_at({-500, -500}); }

    // A match in progress, "me" against "bot", with a hand of `hand` knights
    // that have landed in the fan, and the move given to `mover`.
    void start_match(int hand, const std::string& mover = "me") {
        packet::GameFound found;
        found.msg.id = Id{"m1"};
        found.msg.bid_timeout = 20;
        // The packets go straight into the scene's queue, with no network involved, and are taken
        // in by the frames below.
        pvp_->push_incoming(found);
        packet::GameStarted started;
        started.msg.id = Id{"m1"};
        started.msg.turn = {Id{mover}, common::now_ms() + 30'000};
        started.msg.player_id = Id{"me"};
        started.msg.enemy_id = Id{"bot"};
        started.msg.player_hero = std::pair{Id{"hero"}, knight()};
        pvp_->push_incoming(started);
        packet::GameRoundStart round;
        for (int i = 0; i < hand; ++i) round.msg.player_hand.add(Id{"c" + std::to_string(i)}, knight());
        pvp_->push_incoming(round);
        // After the frames, the packets sent so far are read and thrown away, so each test sees
        // only what its own input sends.
        for (int i = 0; i < 90; ++i) pvp_->update_turn(kFrame, idle());  // a second and a half: everything lands
        (void)sent();
    }

    // A copy of the last hand card, the one drawn on top of the fan; later frames do not change
    // it.
    client::card::RenderCard top_card() { return pvp_->state().table.local().hand.back(); }
};

// ---- The incoming queue -------------------------------------------------------------------

TEST_F(PvpSceneTest, QueueKeepsOnlyMatchPacketsAndCapsTheBacklog) {
    // Trace level is needed to see the message about dropped packets.
    common::log::init(log_, common::log::Level::Trace);
    // Outside a match nothing drains the queue: a seller's confirmations and
    // stray searches pile up there for as long as the client runs.
    for (int i = 0; i < 3000; ++i) {
        // Six thousand packets that no match uses; none of them may enter the queue, or it would
        // grow while no match drains it.
        network_->on_server_message(packet::MarketSellOk{Id{"lot"}});
        network_->on_server_message(packet::GameSearching{});
    }
    EXPECT_EQ(pvp_->incoming_size(), 0u);
    EXPECT_TRUE(logged("TRACE client::scene::pvp] Dropped MarketSellOk: no match uses it"));

    const std::size_t extra = 5;
    // Five more than the limit, so the five oldest must be dropped: the first kept text is "5",
    // and the last is the limit plus four.
    for (std::size_t i = 0; i < PvpScene::kIncomingLimit + extra; ++i) {
        pvp_->push_incoming(packet::Chat{Id{"m0"}, {Id{"sys"}, 0, std::to_string(i)}});
    }
    const auto kept = pvp_->take_incoming();
    ASSERT_EQ(kept.size(), PvpScene::kIncomingLimit);
    EXPECT_EQ(std::get<packet::Chat>(kept.front()).message.text, std::to_string(extra)) << "the oldest give way";
    EXPECT_EQ(std::get<packet::Chat>(kept.back()).message.text, std::to_string(PvpScene::kIncomingLimit + extra - 1));
    EXPECT_TRUE(logged("WARN  client::scene::pvp] Match packet queue full: dropped Chat"));
}

// ---- Chat and results ------------------------------------------------------------------------

TEST_F(PvpSceneTest, ChatKeepsTheNewest500AndScrollsToThem) {
    start_match(0);
    // A content height of 820 lets the test read the scroll offset the scene sets after new chat
    // arrives.
    client::renderer::rl().scroll_panels["pvp_chat_panel"].content.h = 820;
    // 501 messages against a cap of 500, so only "1" is dropped and the first kept text is "2".
    for (int i = 1; i <= 501; ++i) pvp_->push_incoming(packet::Chat{Id{"m1"}, {Id{"bot"}, i, std::to_string(i)}});
    pvp_->consume_net();
    const MatchState s = pvp_->state();
    ASSERT_EQ(s.chat.size(), 500u);
    EXPECT_EQ(s.chat.front().text, "2");
    EXPECT_EQ(s.chat.back().text, "501");
    // Scrolled to the bottom: the offset is minus the content height.
    EXPECT_EQ(client::renderer::rl().scroll_panels["pvp_chat_panel"].scroll.y, -820);
}

TEST_F(PvpSceneTest, ResultNoticeFollowsTheWinnerNotTheScore) {
    // The notice depends only on the winner's id. A missing winner is a draw even with a higher
    // local score, and the id is compared case by case, so "Me" counts as a loss.
    const struct {
        const char* name;
        std::optional<std::string> winner;
        const char* notice;
        common::model::ServerMessageType kind;
    } cases[] = {
        {"no winner, though the local score is higher", std::nullopt, "Draw!", common::model::ServerMessageType::Info},
        {"the opponent", "bot", "You lost ;(", common::model::ServerMessageType::Danger},
        {"an id differing in case", "Me", "You lost ;(", common::model::ServerMessageType::Danger},
        {"the local player", "me", "YOU WON !", common::model::ServerMessageType::Info},
    };
    start_match(1);
    // A local score of 30 would look like a win if the score decided the result.
    pvp_->with_state([](MatchState& s) { s.table.local().score = 30; });
    for (const auto& c : cases) {
        packet::GameFinished finished;
        // Only the id in this profile matters to the notice; the other fields are filler.
        if (c.winner) finished.msg.winner = common::model::PlayerPublicProfile{Id{*c.winner}, "W", 0, 0, 0, 0};
        // Items are won, but no inventory was ever set, so there is nowhere to add them.
        finished.msg.items = {{common::model::CraftItem{"Iron", {1}, std::nullopt}, 1}};
        pvp_->push_incoming(finished);
        pvp_->consume_net();
        const auto notices = app_->pending_notices();
        ASSERT_FALSE(notices.empty()) << c.name;
        EXPECT_EQ(notices.back().text, c.notice) << c.name;
        EXPECT_EQ(notices.back().kind, c.kind) << c.name;
        EXPECT_EQ(pvp_->state().phase, GamePhase::GameFinished) << c.name;
    }
    EXPECT_FALSE(app_->has_inventory()) << "won items wait for no inventory";
}

TEST_F(PvpSceneTest, RoundResultsWindowLeftOpenEndsWithTheMatch) {
    // The last round's results arrive, their window opens, and the result follows.
    start_match(1);
    auto& rl = client::renderer::rl();
    // Creating this window raises the gui layer to 1, as the assert below requires before the
    // result arrives.
    rl.gui_create_window("pvp_round", {}, {0, 0, 800, 250}, true, false, false, std::nullopt, false, true);
    ASSERT_EQ(rl.gui_layer, 1);
    pvp_->push_incoming(packet::GameFinished{});
    pvp_->consume_net();
    // The finished packet closes the round window and returns the gui layer to 0.
    EXPECT_FALSE(rl.windows.contains("pvp_round"));
    EXPECT_EQ(rl.gui_layer, 0) << "the final window's buttons are then first seen at the layer they will be used in";
}

// ---- Turn input -------------------------------------------------------------------------------

TEST_F(PvpSceneTest, ModalWindowLightsCardsButHoldsThemDown) {
    start_match(3);
    // A press on the top card while the gui layer is 1, as when a modal window is open.
    TurnInput press = input_at(top_card().position);
    press.left_pressed = press.left_down = true;
    press.gui_layer = 1;
    pvp_->update_turn(kFrame, press);
    const MatchState s = pvp_->state();
    // The card is still lit at hover level 2, but it is neither picked up nor dragged.
    EXPECT_TRUE(s.table.local().hand.back().hovered);
    EXPECT_EQ(s.table.local().hand.back().hover_level, 2);
    EXPECT_FALSE(s.dragging);
    for (const auto& card : s.table.local().hand) EXPECT_FALSE(card.dragged);

    TurnInput on_hero = input_at(s.table.local().hero->position);
    on_hero.gui_layer = 1;
    pvp_->update_turn(kFrame, on_hero);
    // Under the same layer the hero is not even hovered.
    EXPECT_FALSE(pvp_->state().table.local().hero->hovered);
}

TEST_F(PvpSceneTest, DoubleClickPlaysTheTopCardOfAPile) {
    start_match(3);
    pvp_->with_state([](MatchState& s) {
        // All three cards are stacked on one point, so the double click hits each of them.
        for (auto& card : s.table.local().hand) card.position = {800, 700};
    });
    TurnInput twice = input_at({800, 700});
    twice.left_pressed = twice.left_down = twice.double_click = true;
    pvp_->update_turn(kFrame, twice);
    const auto plays = only<packet::GamePlayCard>(sent());
    ASSERT_EQ(plays.size(), 1u);
    // Exactly one play is sent, for c2, the last card in the hand and so the top of the pile.
    EXPECT_EQ(plays[0], (packet::GamePlayCard{Id{"m1"}, common::protocol::incoming::Card{Id{"c2"}}}));
}

TEST_F(PvpSceneTest, DropPlaysWhenOnePixelOfTheCardIsOnTheRow) {
    // The cases differ by one pixel: a card whose bottom edge is inside the zone is played, and a
    // card whose bottom only touches its top edge is not.
    const Rect zone = client::scene::pvp::drop_zone(kScreen);
    const struct {
        const char* name;
        float bottom;  // of the card when let go
        bool played;
    } cases[] = {{"one pixel in", zone.y + 1, true}, {"touching its top edge", zone.y, false}};
    for (const auto& c : cases) {
        start_match(3);
        // Picked up: the card grows by a fifth, upright, and follows the mouse.
        TurnInput press = input_at(top_card().position);
        press.left_pressed = press.left_down = true;
        pvp_->update_turn(kFrame, press);
        // Half the card's drawn height: 392 pixels times its scale once picked up.
        const float half_h = 392 * pvp_->state().table.local().hand.back().scale / 2;
        ASSERT_TRUE(pvp_->state().dragging) << c.name;
        // The mouse holds the card's centre, so releasing half a height above c.bottom puts the
        // card's bottom edge exactly there.
        TurnInput release = input_at({800, c.bottom - half_h});
        release.left_released = true;
        pvp_->update_turn(kFrame, release);
        const auto plays = only<packet::GamePlayCard>(sent());
        EXPECT_EQ(plays.size(), c.played ? 1u : 0u) << c.name;
        const auto dropped = pvp_->state().table.local().hand;
        // Played or not, c2 stays in the hand; only a server mutation moves it.
        const auto it = std::find_if(dropped.begin(), dropped.end(), [](const auto& card) { return card.id == "c2"; });
        ASSERT_NE(it, dropped.end()) << c.name << ": the card stays in the hand until the server moves it";
        EXPECT_FALSE(it->dragged);
        if (!c.played) {
            EXPECT_TRUE(it->animation.is<client::anim::motion::Wander>()) << c.name << ": it rests where it was let go";
            // An unplayed drop leaves the card wandering at the point where it was let go.
            EXPECT_EQ(it->animation.get_final_pos(), (Point{800, c.bottom - half_h}));
        }
    }
}

TEST_F(PvpSceneTest, DropOutsideTheWindowSendsTheCardBackIntoTheFan) {
    start_match(3);
    // The third of three slots is where the top card belongs in the fan.
    const client::anim::Way slot = client::table::hand_slots(kScreen, 3, false)[2];
    TurnInput press = input_at(top_card().position);
    press.left_pressed = press.left_down = true;
    pvp_->update_turn(kFrame, press);
    // y = 950 is below the 900-pixel screen, so the release is outside the window.
    TurnInput release = input_at({800, 950});
    release.left_released = true;
    pvp_->update_turn(kFrame, release);
    EXPECT_TRUE(only<packet::GamePlayCard>(sent()).empty());
    // Thirty frames give the card time to fly back to its slot.
    for (int i = 0; i < 30; ++i) pvp_->update_turn(kFrame, idle());
    const auto card = top_card();
    EXPECT_EQ(card.id, "c2");
    EXPECT_EQ(card.position, slot.position());
    EXPECT_EQ(card.rotation, slot.rotation);
}

TEST_F(PvpSceneTest, HeroIsPlayedOnlyOnTheLocalPlayersTurn) {
    for (const bool mine : {false, true}) {
        // Each pass starts a new match: first with the opponent to move, then with the local
        // player.
        start_match(1, mine ? "me" : "bot");
        const Point rest = pvp_->state().table.local().hero->position;
        TurnInput press = input_at(rest);
        press.left_pressed = press.left_down = true;
        pvp_->update_turn(kFrame, press);
        // The hero can be picked up in both cases; only the release depends on whose turn it is.
        ASSERT_TRUE(pvp_->state().table.local().hero->dragged);
        TurnInput release = input_at({800, 450});
        release.left_released = true;
        pvp_->update_turn(kFrame, release);
        const auto plays = only<packet::GamePlayCard>(sent());
        if (mine) {
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_EQ(plays[0].card,
                      (common::protocol::IncomingCard{common::protocol::incoming::HeroCard{Id{"hero"}}}));
            // After a play, the local hero is removed at once, and no hero is drawn until the
            // server places it.
            EXPECT_FALSE(pvp_->state().table.local().hero) << "the server places the played hero";
        } else {
            EXPECT_TRUE(plays.empty());
            // After forty frames, the hero dropped out of turn is back within six pixels of where
            // it rested.
            for (int i = 0; i < 40; ++i) pvp_->update_turn(kFrame, idle());
            const auto hero = pvp_->state().table.local().hero;
            ASSERT_TRUE(hero);
            EXPECT_NEAR(hero->position.x, rest.x, 6);
            EXPECT_NEAR(hero->position.y, rest.y, 6);
        }
    }
}

TEST_F(PvpSceneTest, SpacePassesOnlyOnTheLocalTurnWithTheChatFolded) {
    const struct {
        const char* name;
        bool chat_exists;
        bool folded;
        const char* mover;
        bool passes;
    } cases[] = {
        {"folded chat, own turn", true, true, "me", true},
        {"chat open for typing", true, false, "me", false},
        {"opponent's turn", true, true, "bot", false},
        {"no chat window yet", false, true, "me", false},
    };
    for (const auto& c : cases) {
        auto& rl = client::renderer::rl();
        // The chat window is removed first, so each case starts without one unless it creates it.
        rl.gui_remove_window("pvp_chat");
        start_match(1, c.mover);
        if (c.chat_exists) {
            rl.gui_create_window("pvp_chat", {}, {1500, 100, 700, 400}, false, true, true, "Chat", c.folded, false);
        }
        TurnInput space = idle();
        space.space_pressed = true;
        pvp_->update_turn(kFrame, space);
        EXPECT_EQ(only<packet::GamePlayPass>(sent()).size(), c.passes ? 1u : 0u) << c.name;
    }
}

TEST_F(PvpSceneTest, ResizeLaysTheTableOutOnlyDuringTheMatch) {
    start_match(2);
    // The phase is set back to bidding so the test can check that a resize moves nothing then.
    pvp_->with_state([](MatchState& s) { s.phase = GamePhase::GameBidPhase; });
    TurnInput resized = idle();
    resized.resized = true;
    pvp_->update_turn(kFrame, resized);
    EXPECT_TRUE(top_card().animation.is<client::anim::motion::Wander>()) << "the bid phase keeps the table still";

    pvp_->with_state([](MatchState& s) { s.phase = GamePhase::GameInProgress; });
    pvp_->update_turn(kFrame, resized);
    // During the match, the same resize lays the table out again, and the top card now follows a
    // path.
    EXPECT_TRUE(top_card().animation.is<client::anim::motion::Path>());
}

TEST_F(PvpSceneTest, RoundAbilityWindowEndsTenSecondsIntoTheRound) {
    start_match(1);
    const std::int64_t now = common::now_ms();
    // Nine seconds into the round the ability is still shown; 10'001 ms in, it is gone, so the cut
    // lies in between.
    for (const auto& [started, shown] : {std::pair{now - 9'000, true}, std::pair{now - 10'001, false}}) {
        // The init-capture copies the structured binding into the lambda, because a C++17 lambda
        // cannot capture a binding itself.
        pvp_->with_state([&, started = started](MatchState& s) {
            s.round_started_at = started;
            s.show_round_ability = true;
        });
        pvp_->update_turn(kFrame, idle());
        EXPECT_EQ(pvp_->state().show_round_ability, shown) << now - started;
    }
}

TEST_F(PvpSceneTest, RowCardIsHeldUpToBeReadWhileTheButtonIsDown) {
    start_match(0);
    packet::GameStateMutation played;
    played.mutations = {common::protocol::mutation::SpawnCard{
        Id{"r1"}, knight(), common::model::Location{common::model::location::Row{Id{"bot"}}},
        common::model::Location{common::model::location::Void{}}}};
    pvp_->push_incoming(played);
    // Sixty frames let the spawned card land before its position is read.
    for (int i = 0; i < 60; ++i) pvp_->update_turn(kFrame, idle());
    const Point at = pvp_->state().table.opponent().row[0].position;
    TurnInput down = input_at(at);
    down.left_pressed = down.left_down = true;
    pvp_->update_turn(kFrame, down);
    // A second frame with the button held shows the card still up while the button stays down.
    pvp_->update_turn(kFrame, input_at(at));
    auto card = pvp_->state().table.opponent().row[0];
    EXPECT_TRUE(card.dragged);
    EXPECT_EQ(card.hover_level, 2);
    // Held up, the card is drawn at full scale with hover level 2.
    EXPECT_EQ(card.scale, 1.0f);
    TurnInput up = input_at(at);
    up.left_released = true;
    pvp_->update_turn(kFrame, up);
    // After the release and one more frame, the card is back at half scale with hover level 1.
    pvp_->update_turn(kFrame, idle());
    card = pvp_->state().table.opponent().row[0];
    EXPECT_FALSE(card.dragged);
    EXPECT_EQ(card.hover_level, 1);
    EXPECT_EQ(card.scale, 0.5f);
}

}  // namespace
}  // namespace pvp_scene_test
