/*
 * Turns command-line arguments into server Options and produces the usage text. Each argument is
 * -h/--help or one of the known long options, whose value comes either after '=' in the same
 * argument or as the next argument. Each value is checked by its own rule, and the first bad
 * argument ends parsing with an error message in place of Options. Single-value options overwrite
 * earlier occurrences.
 */
#include "options.h"

#include "game/credentials.h"
#include "net/address.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace server {

namespace {

// A whole number from 1 to 1,000,000, digits only.
std::optional<int> parse_count(std::string_view text) {
    int value = 0;
    // from_chars takes no leading whitespace or '+'; "-5" parses to -5 and is then refused by the
    // range check.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "12x"; a value too big for int fails with
    // result_out_of_range.
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > 1'000'000) return std::nullopt;
    return value;
}

// Any whole number, digits only.
std::optional<uint64_t> parse_number(std::string_view text) {
    uint64_t n = 0;
    // For an unsigned type from_chars refuses a leading '-' outright.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Upper bounds that keep a typo from stalling the server.
constexpr uint64_t kMaxUpkeepMs = 24ull * 3600 * 1000;
constexpr uint64_t kMaxHouseLots = 1000;

// A whole number within [low, high], or nothing.
std::optional<int64_t> parse_within(std::string_view text, int64_t low, int64_t high) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) return std::nullopt;
    return n;
}

// Longest move or bid time an operator may set: an hour.
constexpr int64_t kMaxSeconds = 3600;
// Longest bot delay: a minute, well inside any move time.
constexpr int64_t kMaxBotDelayMs = 60'000;

}  // namespace

std::string usage() {
    return "usage: brasswick-server [--listen ADDR:PORT] [--data DIR] [--assets DIR] [--admin PID]...\n"
           "                        [--port-file FILE] [--sign-ups-per-minute N] [--market-upkeep-ms MS]\n"
           "                        [--house-lots N] [--move-seconds N] [--bid-seconds N] [--bot-delay-ms N]\n"
           "                        [--away-seconds N]\n"
           "  --listen ADDR:PORT  address to serve (default 127.0.0.1:63444; port 0 picks a free one)\n"
           "  --data DIR          accounts, inventories and server.log (default ./var/server)\n"
           "  --assets DIR        catalogue and bundle sources (default: " +
           default_assets_dir().string() +
           ")\n"
           "  --admin PID         player id allowed the admin actions; repeatable\n"
           "  --port-file FILE    write the bound port there once listening\n"
           "  --sign-ups-per-minute N\n"
           "                      new accounts one address may make in a minute (default 3)\n"
           "  --market-upkeep-ms MS  how often expired market lots go back to their sellers (default 60000)\n"
           "  --house-lots N      lots the Guild Merchant keeps on offer (default 30; 0: none)\n"
           "  --move-seconds N    time for one move in a match (default 30)\n"
           "  --bid-seconds N     time for the bids of a match (default 20)\n"
           "  --bot-delay-ms N    how long a bot waits before it acts (default: 600 to 1500 at random)\n"
           "  --away-seconds N    away from a match longer than this in total loses it (default 120)\n";
}

std::variant<Options, std::string> parse_options(std::span<const std::string_view> args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        std::string_view name = arg, value;
        bool inline_value = false;
        // '=' splits only arguments starting with "--": "--house-lots=5" gives name "--house-lots"
        // and value "5", while "--help=1" keeps name "--help" and is refused as unknown.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        // -h/--help does not end parsing, so "--help --bogus" still returns an error.
        if (name != "--listen" && name != "--data" && name != "--assets" && name != "--admin" &&
            name != "--port-file" && name != "--sign-ups-per-minute" && name != "--market-upkeep-ms" &&
            name != "--house-lots" && name != "--move-seconds" && name != "--bid-seconds" && name != "--bot-delay-ms" &&
            name != "--away-seconds")
            return fmt::format("unknown option {}", arg);
        if (!inline_value) {
            if (i + 1 >= args.size()) return fmt::format("{} needs a value", name);
            // The next argument is taken even if it looks like an option: "--data --listen" sets
            // the data directory to "--listen".
            value = args[++i];
        }
        // Refuses an empty value in either form, such as "--data=".
        if (value.empty()) return fmt::format("{} needs a value", name);

        if (name == "--listen") {
            if (!net::parse_listen_address(value))
                return fmt::format("--listen {}: expected a numeric address and port such as 127.0.0.1:63444", value);
            // The parsed address is only checked; the text itself is stored.
            o.config.listen = value;
        } else if (name == "--data") {
            o.config.data_dir = value;
        } else if (name == "--assets") {
            o.config.assets_dir = value;
        } else if (name == "--admin") {
            if (auto why = game::check_player_id(value)) return fmt::format("--admin {}: {}", value, *why);
            // Each --admin adds another id instead of replacing the last one.
            o.config.admins.emplace(value);
        } else if (name == "--sign-ups-per-minute") {
            auto count = parse_count(value);
            if (!count) return fmt::format("--sign-ups-per-minute {}: expected a number from 1 to 1000000", value);
            o.config.sign_ups.per_address = *count;
        } else if (name == "--market-upkeep-ms") {
            auto ms = parse_number(value);
            if (!ms || *ms == 0 || *ms > kMaxUpkeepMs)
                return fmt::format("--market-upkeep-ms {}: expected milliseconds from 1 to {}", value, kMaxUpkeepMs);
            o.config.market_upkeep = std::chrono::milliseconds(*ms);
        } else if (name == "--house-lots") {
            auto n = parse_number(value);
            if (!n || *n > kMaxHouseLots)
                return fmt::format("--house-lots {}: expected a number from 0 to {}", value, kMaxHouseLots);
            o.config.house_lots = *n;
        } else if (name == "--move-seconds" || name == "--bid-seconds" || name == "--away-seconds") {
            // Example: --move-seconds 45 stores move_ms 45000; --bid-seconds keeps plain seconds.
            auto n = parse_within(value, 1, kMaxSeconds);
            if (!n) return fmt::format("{} {}: expected a whole number from 1 to {}", name, value, kMaxSeconds);
            if (name == "--move-seconds")
                o.config.matches.rules.move_ms = *n * 1000;
            else if (name == "--away-seconds")
                o.config.matches.rules.away_ms_to_lose = *n * 1000;
            else
                o.config.matches.rules.bid_seconds = *n;
        } else if (name == "--bot-delay-ms") {
            auto n = parse_within(value, 0, kMaxBotDelayMs);
            if (!n) return fmt::format("{} {}: expected a whole number from 0 to {}", name, value, kMaxBotDelayMs);
            o.config.matches.bot_delay_ms = *n;
        } else {
            // Only --port-file reaches this branch, since every other accepted name is handled
            // above.
            o.port_file = std::filesystem::path(value);
        }
    }
    return o;
}

}  // namespace server
