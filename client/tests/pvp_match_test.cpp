// A whole match against a scripted server on 127.0.0.1: the client connects
// for real, the server sends the match packet by packet (found, bids,
// started, rounds with every kind of table mutation, passes, chat, round
// ends, the result), and after each packet one frame of the match screen
// takes it in and the test checks what the screen now holds. The client's
// own packets (a card played with a double click) come back to the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "log/log.h"
#include "log_capture.h"
#include "network/network_manager.h"
#include "render/renderer.h"
#include "scene/pvp/pvp_scene.h"
#include "scratch_dir.h"
#include "scripted_peer.h"
#include "util/clock.h"
#include "whole_run_container.h"

namespace pvp_match_test {
namespace {

using namespace std::chrono_literals;
using client::scene::pvp::GamePhase;
using client::scene::pvp::MatchState;
using client::scene::pvp::PvpScene;
using client::scene::pvp::TurnInput;
using client::testing::PeerConnection;
using client::testing::ScriptedPeer;
using common::model::Card;
using common::model::Id;
using common::model::Location;
using common::protocol::Packet;
namespace packet = common::protocol::packet;
namespace mutation = common::protocol::mutation;
namespace change = common::protocol::change;
namespace location = common::model::location;

// One sixtieth of a second, the time step handed to every update_turn call; twenty such frames
// advance the screen by about a third of a second.
constexpr float kFrame = 1.0f / 60;

// Polls the condition every millisecond and returns true as soon as it holds, or false once the
// deadline has passed without it holding. The condition is tested before the deadline on each
// pass, so a condition that turns true late is still reported as met. The default waits up to
// three seconds.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Only type, attack and debuff are set; every other card field keeps its default, so the scores
// checked later depend on these three numbers alone.
Card card_of(std::string ty, std::int64_t attack, std::int64_t debuff = 0) {
    Card card;
    card.ty = std::move(ty);
    card.attack = attack;
    card.debuff = debuff;
    return card;
}

// Every profile built here has rating 1000, so no check can tell two players apart by rating.
common::model::PlayerPublicProfile profile(std::string id, std::string name) {
    common::model::PlayerPublicProfile p;
    p.id = Id{std::move(id)};
    p.name = std::move(name);
    p.rating = 1000;
    return p;
}

// Sorted, so a zone can be compared with an expected list whatever order the table keeps its cards
// in.
std::vector<std::string> ids(const client::table::ClientCardCollection& zone) {
    std::vector<std::string> out;
    for (const auto& card : zone) out.push_back(card.id);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns a pointer into the given zone, or nullptr when no card has the id; the pointer is only
// good while that zone, usually a copied MatchState, is alive.
const client::card::RenderCard* find(const client::table::ClientCardCollection& zone, std::string_view id) {
    for (const auto& card : zone) {
        if (card.id == id) return &card;
    }
    return nullptr;
}

// Keeps the notices in the order the app holds them, so back() is the newest.
std::vector<std::string> notices(const client::app::App& app) {
    std::vector<std::string> out;
    for (const auto& notice : app.pending_notices()) out.push_back(notice.text);
    return out;
}

class PvpMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh scratch directory serves as the assets directory, so the run reads no shared
        // files.
        scratch_.emplace("bw-pvp-match");
        // Debug level routes the scene's warnings and errors into the captured stream that
        // logged() searches.
        common::log::init(log_stream_, common::log::Level::Debug);
        client::renderer::bind_rl_thread();
        // The screen size matches the one idle() reports, so positions computed by the scene agree
        // with the input given to it.
        client::renderer::create_rl(1600, 900);

        // The server address in these arguments points the client at the scripted peer on the
        // local machine.
        container_ = whole_run_container(std::vector<std::string>{"brasswick", "server_addr=127.0.0.1"});
        client::app::register_services(container_);
        app_ = client::app::register_with_startup(container_);
        app_->set_assets_dir(scratch_->path());
        pvp_ = container_->get<PvpScene>();
        network_ = container_->get<client::network::NetworkManager>();

        client::network::ListenParams params;
        params.player_id = "me";
        params.key = "k";
        // The client dials the scripted peer's own port, so the real network code runs end to end.
        params.port = peer_.port();
        params.timing = client::network::NetworkTiming{500ms, 50ms, 10s, 1};
        network_->start_listening(std::move(params));
        // If the client never connects, setup fails here and the body does not run.
        server_ = peer_.accept();
        ASSERT_TRUE(server_);
        ASSERT_TRUE(server_->receive());  // InitRequest
        ASSERT_TRUE(server_->receive());  // HandshakeRequest
        // As after a handshake answered: this client signs in as "me".
        app_->alter_state([](client::app::GlobalState& global) { global.player_id = "me"; });
    }

    void TearDown() override {
        if (server_) server_->close();
        // Closing the server side lets the listen thread end; the test then waits up to ten
        // seconds for both the listener and every pinger to stop.
        if (!wait_until([&] { return !network_->listening() && network_->pingers() == 0; }, 10s)) {
            ADD_FAILURE() << "the listen thread is still running";
            capture_.release();  // the thread keeps its log for good
        }
        // When the capture was released above, the log is left open, because the running thread
        // may still write to that stream.
        if (capture_) common::log::shutdown();
        scratch_.reset();
    }

    // This frame's input with the mouse away from every card.
    static TurnInput idle() {
        TurnInput input;
        input.mouse = {-500, -500};
        input.screen = {1600, 900};
        return input;
    }

    // The server sends one packet; the next frame of the match screen takes it in.
    void deliver(const Packet& p) {
        // The send must succeed, and the network thread must hand the packet to the scene's queue
        // within three seconds; the packet's name is shown when it does not.
        ASSERT_TRUE(server_->send(p));
        ASSERT_TRUE(wait_until([&] { return pvp_->incoming_size() > 0; })) << common::protocol::packet_name(p);
        // One frame is enough to take in the whole queue, as the check on the next line requires.
        pvp_->update_turn(kFrame, idle());
        ASSERT_EQ(pvp_->incoming_size(), 0u);
    }

    // Every frame receives the same input, so a held press stays held for all n frames.
    void frames(int n, const TurnInput& input = idle()) {
        for (int i = 0; i < n; ++i) pvp_->update_turn(kFrame, input);
    }

    // Searches the whole log captured since setup, not just the lines written by the last step.
    bool logged(const std::string& fragment) { return log_.text().find(fragment) != std::string::npos; }

    std::optional<test_support::ScratchDir> scratch_;
    // The buffer and the stream live together on the heap, so TearDown can release them and leave
    // them alive for a thread that is still writing.
    struct Capture {
        LogCapture buffer;
        std::ostream stream{&buffer};
    };
    std::unique_ptr<Capture> capture_ = std::make_unique<Capture>();
    // These references point into capture_ and are declared after it, so they bind only once the
    // capture exists.
    LogCapture& log_ = capture_->buffer;
    std::ostream& log_stream_ = capture_->stream;
    std::shared_ptr<common::ServiceContainer> container_;
    std::shared_ptr<client::app::App> app_;
    std::shared_ptr<PvpScene> pvp_;
    std::shared_ptr<client::network::NetworkManager> network_;
    ScriptedPeer peer_;
    // Empty until a connection is accepted; TearDown closes it only if it was set.
    std::optional<PeerConnection> server_;
};

TEST_F(PvpMatch, ScriptedMatchFromFoundToFinished) {
    // What an earlier match left behind.
    pvp_->with_state([](MatchState& s) {
        // Leftovers of an earlier match; the GameFound packet below must reset each of them.
        s.enemy_bid_placed = true;
        s.bid = 50;
        s.chat.push_back({Id{"x"}, 1, "old"});
        s.round_results.push_back(common::model::result::Draw{});
        s.round = 3;
    });
    // A searching loader is shown so the test can check that a found match removes it.
    app_->set_loading(std::string("Searching"), true);
    common::model::PlayerInventory inventory;
    // Five Iron already owned; the two won at the end should bring the count to 7.
    inventory.items.add({common::model::CraftItem{"Iron", {1}, std::nullopt}, 5});
    app_->set_inventory(inventory);

    // ---- Found and bids
    packet::GameFound found;
    found.msg.id = Id{"m1"};
    found.msg.profiles = {{Id{"me"}, profile("me", "Ada")}, {Id{"bot"}, profile("bot", "Novice Duellist")}};
    // Given in seconds; the state keeps it in milliseconds, so 20 becomes 20'000.
    found.msg.bid_timeout = 20;
    deliver(found);
    {
        const MatchState s = pvp_->state();
        EXPECT_EQ(app_->get_state().state.kind, client::app::AppStateKind::Pvp);
        EXPECT_EQ(s.phase, GamePhase::GameBidPhase);
        EXPECT_EQ(s.game_id, "m1");
        EXPECT_EQ(s.table.local().owner_id, "me");
        EXPECT_EQ(s.table.local().profile->name, "Ada");
        EXPECT_EQ(s.table.opponent().profile->name, "Novice Duellist");
        EXPECT_EQ(s.bid_timeout_ms, 20'000);
        // found_at must be a current timestamp, allowing two seconds of slack.
        EXPECT_NEAR(static_cast<double>(s.found_at), static_cast<double>(common::now_ms()), 2'000);
        EXPECT_FALSE(s.enemy_bid_placed) << "the last match's opponent bid is forgotten";
        EXPECT_EQ(s.bid, 0);
        EXPECT_EQ(s.round, 0u);
        EXPECT_TRUE(s.chat.empty());
        EXPECT_TRUE(s.round_results.empty());
        EXPECT_FALSE(app_->has_loader()) << "the searching loader ends";
    }
    deliver(packet::GameEnemyPlacedBid{});
    EXPECT_TRUE(pvp_->state().enemy_bid_placed);

    // ---- Started
    client::renderer::rl().gui_create_window("pvp_bid", {}, {0, 0, 10, 10}, false, false, false, std::nullopt, false,
                                             false);
    // The bid window opened just above lets the test check that a started match closes it.
    packet::GameStarted started;
    started.msg.id = Id{"m1"};
    // The first move goes to the opponent, with a deadline thirty seconds ahead.
    started.msg.turn = {Id{"bot"}, common::now_ms() + 30'000};
    started.msg.bank = 40;
    started.msg.enemy_id = Id{"bot"};
    started.msg.player_id = Id{"me"};
    started.msg.round_ability = common::model::ability::MultiplyBank{2.0f};
    Card hero = card_of("archmage", 6);
    hero.kinds = {common::model::CardKind::Hero};
    started.msg.player_hero = std::pair{Id{"h1"}, hero};
    deliver(started);
    {
        const MatchState s = pvp_->state();
        EXPECT_EQ(s.phase, GamePhase::GameInProgress);
        EXPECT_EQ(s.bank, 40);
        EXPECT_EQ(s.table.opponent().owner_id, "bot");
        ASSERT_TRUE(s.table.local().hero);
        EXPECT_EQ(s.table.local().hero->id, "h1");
        EXPECT_EQ(s.current_move.pid, "bot");
        EXPECT_FALSE(s.my_turn());
        EXPECT_TRUE(s.round_ability);
        EXPECT_FALSE(client::renderer::rl().windows.contains("pvp_bid"));
        EXPECT_EQ(pvp_->coins().size(), PvpScene::kCoins);
        EXPECT_TRUE(notices(*app_).empty()) << "the first move is announced by no notice";
    }

    // ---- Round 1
    packet::GameRoundStart round;
    // Three knights of attack 4 for the hand, two pixies with debuff 1 for the deck; the
    // opponent's cards come as ids only.
    for (const char* id : {"c1", "c2", "c3"}) round.msg.player_hand.add(Id{id}, card_of("knight", 4));
    for (const char* id : {"d1", "d2"}) round.msg.player_deck.add(Id{id}, card_of("pixie", 2, 1));
    round.msg.enemy_hand = {Id{"e1"}, Id{"e2"}};
    round.msg.enemy_deck = {Id{"f1"}};
    round.msg.round_ability = common::model::ability::DrawCardsToHands{1};
    deliver(round);
    {
        const MatchState s = pvp_->state();
        EXPECT_EQ(s.round, 1u);
        EXPECT_TRUE(s.show_round_ability);
        EXPECT_EQ(ids(s.table.local().hand), (std::vector<std::string>{"c1", "c2", "c3"}));
        EXPECT_EQ(ids(s.table.opponent().hand), (std::vector<std::string>{"e1", "e2"}));
        EXPECT_EQ(ids(s.table.local().deck), (std::vector<std::string>{"d1", "d2"}));
        EXPECT_EQ(ids(s.table.opponent().deck), (std::vector<std::string>{"f1"}));
        for (const auto& card : s.table.local().deck) EXPECT_EQ(card.visible, 0) << "decks are drawn as one back";
        for (const auto& card : s.table.opponent().hand) EXPECT_TRUE(card.tex_name.empty()) << "placeholders";
        EXPECT_EQ(find(s.table.local().hand, "c1")->tex_name, "knight");
        const auto& path = std::get<client::anim::motion::Path>(s.table.local().hero->animation.kind);
        // The hero's path ends at x = 1600 - 204.8 - 32 = 1363.2 on a 1600-wide screen, at y =
        // 600.
        EXPECT_EQ(path.waypoints.back().way.position(), (client::renderer::Point{1600 - 204.8f - 32, 600}));
    }

    // A move given to the opponent raises no notice; a move given to the local player raises
    // exactly "Your turn".
    deliver(packet::GameNextTurn{{Id{"bot"}, common::now_ms() + 30'000}});
    EXPECT_TRUE(notices(*app_).empty());
    deliver(packet::GameNextTurn{{Id{"me"}, common::now_ms() + 30'000}});
    EXPECT_EQ(notices(*app_), std::vector<std::string>{"Your turn"});

    // ---- The player double-clicks the top card of the fan, once the cards have landed.
    frames(20);
    // The last card of the hand is the one drawn on top of the fan. It must not be c1, because the
    // mutations below still expect c1 in the hand.
    const std::string top = pvp_->state().table.local().hand.back().id;
    ASSERT_NE(top, "c1");
    TurnInput double_click = idle();
    // Aiming at the card's current position works only because the twenty frames above let it land
    // there.
    double_click.mouse = pvp_->state().table.local().hand.back().position;
    double_click.double_click = true;
    double_click.left_pressed = true;
    pvp_->update_turn(kFrame, double_click);
    const auto play =
        server_->receive_if([](const Packet& p) { return std::holds_alternative<packet::GamePlayCard>(p); });
    ASSERT_TRUE(play);
    EXPECT_EQ(std::get<packet::GamePlayCard>(*play),
              (packet::GamePlayCard{Id{"m1"}, common::protocol::incoming::Card{Id{top}}}));
    EXPECT_FALSE(pvp_->state().show_round_ability) << "playing a card hides the round ability";

    // ---- Every kind of mutation in one list
    const std::size_t effects_before = app_->effects().size();
    packet::GameStateMutation table_change;
    // Traced in order: top goes into the local row; e1 is revealed as a goblin (attack 3, debuff
    // 2) in the bot's row and gains +3; d1 is drawn; c1 is set to 7 with bonus 1; the sheep s1 is
    // spawned into the local row and then swapped with e1; e2 is destroyed; the bank becomes 80;
    // "nowhere" fails; e1 turns Rare; f1 is drawn by the bot.
    table_change.mutations = {
        mutation::MoveCardReveal{Id{top}, card_of("knight", 4), Location{location::Row{Id{"me"}}}},
        mutation::MoveCardReveal{Id{"e1"}, card_of("goblin", 3, 2), Location{location::Row{Id{"bot"}}}},
        mutation::ChangePlayedCard{Id{"e1"}, change::ModifyAttack{3}},
        mutation::ApplyEffectNext{},
        mutation::MoveCard{Id{"d1"}, Location{location::Hand{Id{"me"}}}},
        mutation::ChangeHandCard{Id{"c1"}, change::SetAttack{7, 1}},
        mutation::SpawnCard{Id{"s1"}, card_of("sheep", 1), Location{location::Row{Id{"me"}}},
                            Location{location::Void{}}},
        mutation::SwapPlayedCard{Id{"s1"}, Id{"e1"}},
        mutation::DestroyCard{Id{"e2"}},
        mutation::NewBank{80},
        mutation::MoveCard{Id{"nowhere"}, Location{location::Hand{Id{"me"}}}},
        mutation::ChangePlayedCard{Id{"e1"}, change::ChangeRarity{common::model::Rarity::Rare}},
        mutation::MoveCard{Id{"f1"}, Location{location::Hand{Id{"bot"}}}},
    };
    deliver(table_change);
    {
        const MatchState s = pvp_->state();
        const auto& me = s.table.local();
        const auto& bot = s.table.opponent();
        // The swap put the goblin into the local row beside the played card.
        std::vector<std::string> row{"e1", top};
        std::sort(row.begin(), row.end());
        EXPECT_EQ(ids(me.row), row) << "the goblin came over in the swap";
        EXPECT_EQ(ids(bot.row), (std::vector<std::string>{"s1"}));
        const auto* goblin = find(me.row, "e1");
        EXPECT_EQ(goblin->tex_name, "goblin") << "the placeholder shows the revealed face";
        EXPECT_EQ(goblin->name, "Goblin");
        EXPECT_EQ(goblin->card.attack_bonus, 3);
        EXPECT_EQ(goblin->card.rarity, common::model::Rarity::Rare);
        EXPECT_EQ(find(me.hand, "c1")->card.attack, 7);
        EXPECT_EQ(find(me.hand, "c1")->card.attack_bonus, 1);
        const auto* drawn = find(me.hand, "d1");
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->visible, 1);
        EXPECT_EQ(ids(me.deck), std::vector<std::string>{"d2"});
        EXPECT_EQ(ids(bot.hand), std::vector<std::string>{"f1"}) << "e2 destroyed, f1 drawn";
        EXPECT_TRUE(bot.deck.empty());
        EXPECT_EQ(s.bank, 80);
        // Scores: own row's attack less the other row's debuff.
        EXPECT_EQ(goblin->card.get_quality_attack(), 2 * 3 + 3) << "a Rare doubles its attack, not its bonus";
        // The local row holds the Rare goblin (2 * 3 + 3 = 9) and the knight (4), and the bot's
        // row has no debuff, so the score is 13.
        EXPECT_EQ(me.score, 9 + 4);
        // The bot's row holds the sheep (1), less the Rare goblin's debuff doubled to 4, giving
        // -3.
        EXPECT_EQ(bot.score, 1 - 2 * 2);
        // Two coloured changes, two fireballs; the set numbers fly nothing.
        const auto effects = app_->effects();
        ASSERT_EQ(effects.size() - effects_before, 2u);
        EXPECT_EQ(effects.back().texture, "fireball");
        // Only the newest effect's colour is checked: red channel 192.
        EXPECT_EQ(std::get<Color>(effects.back().shader->uniforms.at("u_color")).r, 192);
    }
    // The empty ApplyEffectNext and the unknown card are logged rather than stopping the list;
    // every other mutation in it still applied.
    EXPECT_TRUE(logged("ERROR client::scene::pvp] ApplyEffectNext invalid effect received"));
    EXPECT_TRUE(logged("WARN  client::scene::pvp] Unable to move card nowhere, unable to remove"));

    // ---- Passes, chat, the round's end
    deliver(packet::GamePlayerPassed{Id{"me"}});
    // Still only the earlier "Your turn": the local player's own pass adds no notice.
    EXPECT_EQ(notices(*app_), std::vector<std::string>{"Your turn"}) << "the player's own pass says nothing";
    deliver(packet::GamePlayerPassed{Id{"bot"}});
    EXPECT_EQ(notices(*app_).back(), "Opponent passed");
    deliver(packet::Chat{Id{"m1"}, {Id{"sys"}, 5, "Round 1 is over"}});
    EXPECT_EQ(pvp_->state().chat.back().text, "Round 1 is over");
    // One result, not two: the Draw left over from the earlier match was cleared when the match
    // was found.
    deliver(packet::GameRoundEnd{common::model::result::Winner{Id{"me"}, 10, 3}});
    EXPECT_TRUE(pvp_->state().show_round_results);
    EXPECT_EQ(pvp_->state().round_results.size(), 1u);

    // ---- Round 2 starts clean
    round.msg.player_hand = {};
    round.msg.player_hand.add(Id{"g1"}, card_of("knight", 4));
    deliver(round);
    {
        const MatchState s = pvp_->state();
        EXPECT_EQ(s.round, 2u);
        EXPECT_FALSE(s.show_round_results);
        EXPECT_TRUE(s.table.local().row.empty());
        EXPECT_TRUE(s.table.opponent().row.empty());
        EXPECT_EQ(ids(s.table.local().hand), std::vector<std::string>{"g1"});
    }

    // ---- Finished
    packet::GameFinished finished;
    finished.msg.winner = profile("me", "Ada");
    finished.msg.result = common::model::result::Winner{Id{"me"}, 2, 0};
    // Two Iron are won on top of the five set before the match, giving 7.
    finished.msg.items = {{common::model::CraftItem{"Iron", {1}, std::nullopt}, 2}};
    finished.msg.rating_change = 15;
    // The gold becomes the reward shown in the state.
    finished.msg.gold = 80;
    deliver(finished);
    {
        const MatchState s = pvp_->state();
        EXPECT_EQ(s.phase, GamePhase::GameFinished);
        EXPECT_EQ(s.winner->name, "Ada");
        EXPECT_EQ(s.rating_change, 15);
        EXPECT_EQ(s.reward, 80);
        EXPECT_EQ(notices(*app_).back(), "YOU WON !");
        app_->with_inventory([](client::app::PlayerLocalInventory* inv) {
            ASSERT_NE(inv, nullptr);
            EXPECT_EQ(inv->items.quantity("Iron"), 7u) << "the won items join the inventory";
        });
    }
}

}  // namespace
}  // namespace pvp_match_test
