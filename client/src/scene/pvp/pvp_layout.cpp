/*
 * Works out the match screen's values without drawing anything. The turn and bid timers subtract
 * millisecond epoch counts with saturating arithmetic. The bid list is a prefix of the fixed
 * ascending amounts. Chat lines, round-table cells, the outcome title and the signed rating text
 * are built only from their arguments.
 */
#include "scene/pvp/pvp_layout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "card/card_texts.h"

namespace client::scene::pvp {

namespace {

using common::model::GameResult;

// A chat message from this author id is a server line and is shown as-is, without a name in front.
constexpr std::string_view kSystemAuthor = "sys";

}  // namespace

// Example: started_at 1000, move_end 31000, now 16000 gives a length of 30000 and 15000 elapsed,
// so the ratio is 0.5. The min caps it at 1 when now is earlier than the start; it is not clamped
// below, so it goes negative after the deadline.
std::optional<float> turn_timer_ratio(const CurrentMove& move, std::int64_t now_ms) {
    // The epoch counts are subtracted as integers; only the small differences
    // become floats.
    const std::int64_t length = saturating_sub(move.move_end, move.started_at);
    if (length <= 0) return std::nullopt;
    const std::int64_t elapsed = saturating_sub(now_ms, move.started_at);
    return std::min(1.0f, 1.0f - static_cast<float>(elapsed) / static_cast<float>(length));
}

// The deadline is found_at plus timeout_ms. Exactly zero remaining still returns a countdown, and
// only a negative remainder returns none.
std::optional<BidCountdown> bid_countdown(std::int64_t found_at, std::int64_t timeout_ms, std::int64_t now_ms) {
    if (timeout_ms <= 0) return std::nullopt;
    const std::int64_t remaining = saturating_sub(saturating_add(found_at, timeout_ms), now_ms);
    if (remaining < 0) return std::nullopt;
    const float fraction = static_cast<float>(remaining) / static_cast<float>(timeout_ms);
    const float seconds = std::round(static_cast<float>(remaining) / 1000.0f);
    // The font grows as time runs out. Example: with a 30000 ms timeout and 5000 left, the
    // fraction is about 0.167, which picks 50; with 2000 left it is about 0.067, which picks 60.
    const int size = fraction <= 0.1f ? 60 : fraction <= 0.2f ? 50 : fraction <= 0.5f ? 40 : 30;
    return BidCountdown{fraction, card::float_text(seconds), fmt::format("play-{}", size)};
}

std::span<const std::int64_t> affordable_bids(std::int64_t gold) {
    // kBidAmounts is ascending, so everything before the first amount above gold is affordable.
    // For example, 150 gold yields 10, 20, 50 and 100, and under 10 gold yields an empty span.
    const auto end = std::find_if(std::begin(kBidAmounts), std::end(kBidAmounts),
                                  [&](std::int64_t amount) { return amount > gold; });
    return {std::begin(kBidAmounts), end};
}

std::int64_t win_rate(const common::model::PlayerPublicProfile& profile) {
    // With no losses the rate is 100 even when there are no wins. For example, 3 games with 0 wins
    // and 0 losses gives 100, while 10 games with 7 wins gives 70.
    if (profile.loses == 0 || profile.games == 0) return 100;
    return std::llround(static_cast<double>(profile.wins) / static_cast<double>(profile.games) * 100.0);
}

ChatNames chat_names(const table::Table& table) {
    const auto& local = table.local().profile;
    const auto& other = table.opponent().profile;
    // Until both profiles are known, the defaults from ChatNames apply and local_id stays empty.
    if (!local || !other) return {};
    return {local->name, other->name, local->id.text};
}

std::string chat_line(const common::protocol::ChatMessage& message, const ChatNames& names) {
    if (message.pid.text == kSystemAuthor) return message.text;
    // Every author other than the local id, including an unknown one, gets the opponent's name.
    const std::string& name = message.pid.text == names.local_id ? names.local : names.other;
    return fmt::format("[{}]: {}", name, message.text);
}

ResultCell round_cell(const GameResult& result, const std::string& row_id) {
    // A result that is not a Winner gives a grey cell showing 0. A Winner gives the row player's
    // own score, green if they won and red otherwise.
    const auto* winner = std::get_if<common::model::result::Winner>(&result.base());
    const std::string word(common::model::game_result_text(result, common::model::Id{row_id}));
    if (winner == nullptr) return {fmt::format("[0] {}", word), kGrey};
    const bool won = winner->winner.text == row_id;
    return {fmt::format("[{}] {}", won ? winner->winner_score : winner->other_score, word), won ? kGreen : kRed};
}

Outcome match_outcome(const std::optional<common::model::PlayerPublicProfile>& winner,
                      const std::optional<std::string>& local_id) {
    if (!winner) return {"Draw", kGrey, false};
    // Without a known local id, any winner counts as a loss.
    if (local_id && winner->id.text == *local_id) return {"You won!", kGreen, true};
    return {"You lost ;(", kOrangeRed, false};
}

std::string rating_change_text(std::int64_t change) {
    // The magnitude of the most negative change does not fit its own type.
    const std::uint64_t magnitude =
        change < 0 ? 0 - static_cast<std::uint64_t>(change) : static_cast<std::uint64_t>(change);
    return fmt::format("{}{}", change < 0 ? '-' : '+', magnitude);
}

}  // namespace client::scene::pvp
