#include "pvp_driver.h"

#include <cmath>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace e2e::pvp {
namespace {

// Main menu rows: Battle is the first entry, its title from x 360; sub-menus
// draw bare titles from x 250, a row with a description 90 pixels tall.
constexpr int kBattleY = 285;
constexpr int kSubTitleX = 280;
constexpr int kVersusBotY = 430 + 35;
constexpr int kOwnDeckY = 250 + 35;

// The bid window, 0.65 W x 0.55 H in the middle: its first button (10 gold)
// starts 40 pixels in, 40 below the middle line.
constexpr int kFirstBidX = kScreenW / 2 - static_cast<int>(0.65 * kScreenW / 2) + 40 + 36;
constexpr int kFirstBidY = kScreenH / 2 + 40 + 18;

// The row's drop zone is centred 100 pixels right of the screen's middle.
constexpr int kDropX = kScreenW / 2 + 100;
constexpr int kDropY = kScreenH / 2;

// The final window, 1000 x 600 in the middle: the title along its top, the
// buttons (faces #1a54ab) 480 pixels down.
constexpr Rect kFinalTitle{kScreenW / 2 - 500, kScreenH / 2 - 300, 1000, 140};
constexpr int kFinalButtonsY = kScreenH / 2 - 300 + 480 + 12;
constexpr std::uint32_t kButtonFace = 0x1a54ab;

// A slow client moves its cards by at most a sixtieth of a second a frame: at
// a few frames a second the bot's last card needs seconds to reach the row.
constexpr auto kFlightsLand = 5s;

// Whose move it is (the first of the match comes with its start), the
// round's deal and the ends, as the client's debug records announce them.
const std::string kMatchRecord =
    R"(DEBUG client::scene::pvp\] (?:Move of (\S+) \((\d+) in hand\)|Round \d+: (\d+) in hand|)"
    R"(Applied (GameRoundEnd|GameFinished))\n)";

// Where the fan puts card `i` of `n` in the local hand: on an arc of radius
// 1400 about (W/2, H + 1200), spread by W/5000 of a quarter turn either side.
std::pair<int, int> fan_slot(int i, int n) {
    constexpr double pi = std::numbers::pi;
    const double spread = (kScreenW / 5000.0) * pi / 4;
    const double t = n == 1 ? 0.5 : static_cast<double>(i) / (n - 1);
    const double angle = -3 * pi / 4 + (pi / 4 - spread) + 2 * spread * t;
    return {static_cast<int>(kScreenW / 2 + 1400 * std::cos(angle)),
            static_cast<int>(kScreenH + 1200 + 1400 * std::sin(angle))};
}

int count_records(const std::string& log, const std::string& what, std::size_t from) {
    int n = 0;
    for (std::size_t at = log.find(what, from); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

bool Driver::search_bot(const std::string& level, int level_row_y) {
    const std::size_t mark = client_.log().size();
    client_.click(kMenuTitleX, kBattleY);
    auto step = client_.wait_for_state("PvpSelect", 10s, mark);
    if (!step) return false;
    client_.click(kSubTitleX, kVersusBotY);
    step = client_.wait_for_state("BotDifficultySelect", 10s, step.end);
    if (!step) return false;
    client_.click(kSubTitleX, level_row_y + 35);
    step = client_.wait_for_state("BotDeckTypeSelect(" + level + ")", 10s, step.end);
    if (!step) return false;
    client_.click(kSubTitleX, kOwnDeckY);
    step = client_.wait_for_state("Pvp", 20s, step.end);
    if (!step) return false;
    at_ = step.end;
    client_.move(kScreenW - 40, 40);
    std::this_thread::sleep_for(kSettle);  // the bid window bubbles open
    return true;
}

bool Driver::bid_lowest() {
    client_.click(kFirstBidX, kFirstBidY);
    const auto started = client_.wait_for(R"(DEBUG client::scene::pvp\] First move: (\S+)\n)", 30s, at_);
    if (!started) return false;
    first_mover_ = started.groups[1];
    at_ = started.end;
    return true;
}

bool Driver::play_from_hand(int hand_size) {
    // A card dealt at the round's start may still be flying to its place in
    // the fan on a slow client: the drag is tried again until a card goes.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::size_t mark = client_.log().size();
        const auto [x, y] = fan_slot(hand_size / 2, hand_size);
        client_.drag(x, y, kDropX, kDropY);
        client_.move(kScreenW - 40, 40);  // off the fan, so that no card stays raised
        // The frame that saw the release played the card, and the drag waited for it.
        if (client_.wait_for(R"(DEBUG client::scene::pvp\] Playing a card\n)", 500ms, mark)) return true;
        if (client_.wait_for(kMatchRecord, 0ms, at_)) return false;  // the move ran out meanwhile
    }
    return false;
}

Played Driver::play_to_the_end(int cards_a_round, const Shots& shots) {
    Played played;
    const std::size_t from = at_;
    int cards_this_round = 0;
    bool table_shown = false;
    const auto my_move = [&](int hand) {
        ++played.my_moves;
        if (cards_this_round < cards_a_round && hand > 0) {
            ++cards_this_round;
            if (play_from_hand(hand)) ++played.cards_played;
            return;
        }
        if (!table_shown && played.rounds == 1 && cards_this_round > 0 && shots.mid_round) {
            std::this_thread::sleep_for(kFlightsLand);
            shots.mid_round();
            table_shown = true;
        }
        client_.key("space");
    };
    for (;;) {
        const std::size_t before = at_;
        const auto next = client_.wait_for(kMatchRecord, 90s, at_);
        if (!next) break;
        at_ = next.end;
        const std::string& event = next.groups[4];
        if (event == "GameFinished") {
            before_finish_ = before;
            played.finished = true;
            break;
        }
        if (event == "GameRoundEnd") {
            if (played.rounds == 1 && shots.round_results) {
                std::this_thread::sleep_for(kSettle);  // the next round starts 3 s after this one's end
                shots.round_results();
            }
            continue;
        }
        if (!next.groups[3].empty()) {  // a round dealt; the match's first move came with its start
            ++played.rounds;
            cards_this_round = 0;
            if (played.rounds == 1 && first_mover_ == player_id_) my_move(std::stoi(next.groups[3]));
            continue;
        }
        if (next.groups[1] == player_id_) my_move(std::stoi(next.groups[2]));
    }
    played.cards_sent = count_records(client_.log(), "] Playing a card", from);
    return played;
}

bool Driver::play_cards_then_stop(int cards) {
    int played = 0;
    for (;;) {
        const auto next = client_.wait_for(kMatchRecord, 90s, at_);
        if (!next || !next.groups[4].empty()) return false;
        at_ = next.end;
        int hand = 0;
        if (!next.groups[3].empty()) {  // the deal; the match's first move came with its start
            if (first_mover_ != player_id_) continue;
            hand = std::stoi(next.groups[3]);
        } else if (next.groups[1] == player_id_) {
            hand = std::stoi(next.groups[2]);
        } else {
            continue;
        }
        if (played == cards) return true;
        if (!play_from_hand(hand)) return false;
        ++played;
    }
}

// The outcome's notice is posted before the end is applied, and shown at the
// next frame; the others still flying go with it.
::testing::AssertionResult Driver::let_notices_pass() {
    if (!client_.wait_for(R"(\] Notice gone: (YOU WON !|Draw!|You lost ;\())", 20s, before_finish_)) {
        return ::testing::AssertionFailure() << "the outcome's notice never went";
    }
    return client_.wait_notices_gone(before_finish_);
}

int Driver::final_title_pixels() {
    const Picture picture = client_.grab();
    return picture.count_colour(kFinalTitle, 0x0e9622, 30) + picture.count_colour(kFinalTitle, 0xc23f10, 30) +
           picture.count_colour(kFinalTitle, 0x393942, 30);
}

bool Driver::leave_by_main_menu_button() {
    // The third run of the buttons' face colour along their row.
    const Picture picture = client_.grab();
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width; ++x) {
        if (picture.count_colour({x, kFinalButtonsY, 1, 1}, kButtonFace, 16) == 0) continue;
        if (!runs.empty() && runs.back().second >= x - 3) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    std::erase_if(runs, [](const auto& r) { return r.second - r.first < 40; });
    if (runs.size() != 3) {
        ADD_FAILURE() << "the final window shows " << runs.size() << " buttons, not 3";
        return false;
    }
    client_.click((runs[2].first + runs[2].second) / 2, kFinalButtonsY);
    const auto back = client_.wait_for_state("MainMenu", 10s, at_);
    if (back) at_ = back.end;
    return static_cast<bool>(back);
}

bool Driver::leave_by_escape() {
    client_.key("Escape");
    const auto back = client_.wait_for_state("MainMenu", 10s, at_);
    if (back) at_ = back.end;
    return static_cast<bool>(back);
}

}  // namespace e2e::pvp
