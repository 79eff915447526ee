// The command line and the credential rules it shares with the sign-in.
#include "game/credentials.h"
#include "options.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// Converts braced lists of literals into the vector<string_view> that parse_options takes. The
// result holds either the parsed Options or an error message.
std::variant<Options, std::string> parse(std::vector<std::string_view> args) { return parse_options(args); }

// First checks the defaults with no arguments, then sets every option. Both the "--name value" and
// "--name=value" spellings are used.
TEST(OptionsTest, DefaultsAndEveryOption) {
    auto none = parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(none));
    const auto& d = std::get<Options>(none).config;
    EXPECT_EQ(d.listen, "127.0.0.1:63444");
    EXPECT_EQ(d.data_dir, "var/server");
    EXPECT_TRUE(d.admins.empty());
    EXPECT_EQ(d.sign_ups.per_address, 3);
    EXPECT_EQ(d.market_upkeep, std::chrono::seconds(60));
    EXPECT_EQ(d.house_lots, 30u);
    EXPECT_EQ(d.matches.rules.move_ms, 30'000);
    EXPECT_EQ(d.matches.rules.bid_seconds, 20);
    // bot_delay_ms is unset by default, which is a different state from an explicit 0 (checked
    // below).
    EXPECT_FALSE(d.matches.bot_delay_ms);
    EXPECT_EQ(d.matches.rules.away_ms_to_lose, 120'000);

    auto all = parse({"--listen",
                      "[::1]:0",
                      "--data=/tmp/x",
                      "--assets",
                      "/a",
                      "--admin",
                      "root",
                      "--admin=boss",
                      "--port-file",
                      "/tmp/p",
                      "--sign-ups-per-minute=500",
                      "--market-upkeep-ms",
                      "25",
                      "--house-lots=0",
                      "--move-seconds",
                      "5",
                      "--bid-seconds=3",
                      "--bot-delay-ms",
                      "0",
                      "--away-seconds",
                      "7"});
    // If parsing failed, prints the parser's message so the failure explains itself.
    ASSERT_TRUE(std::holds_alternative<Options>(all)) << std::get<std::string>(all);
    const auto& o = std::get<Options>(all);
    EXPECT_EQ(o.config.listen, "[::1]:0");
    EXPECT_EQ(o.config.data_dir, "/tmp/x");
    EXPECT_EQ(o.config.assets_dir, "/a");
    // --admin may be repeated. The ids go into an ordered set, so they compare as {"boss", "root"}
    // whatever order they were given in.
    EXPECT_EQ(o.config.admins, (std::set<std::string, std::less<>>{"boss", "root"}));
    EXPECT_EQ(o.port_file, std::filesystem::path("/tmp/p"));
    // --sign-ups-per-minute fills sign_ups.per_address.
    EXPECT_EQ(o.config.sign_ups.per_address, 500);
    // The upkeep is given in milliseconds, so 25 becomes 25 ms. The default is 60 s.
    EXPECT_EQ(o.config.market_upkeep, std::chrono::milliseconds(25));
    // Zero house lots is accepted.
    EXPECT_EQ(o.config.house_lots, 0u);
    // Move and away times are given in seconds but stored in milliseconds: 5 becomes 5'000 and 7
    // becomes 7'000.
    EXPECT_EQ(o.config.matches.rules.move_ms, 5'000);
    EXPECT_EQ(o.config.matches.rules.bid_seconds, 3);
    EXPECT_EQ(o.config.matches.bot_delay_ms, 0);
    EXPECT_EQ(o.config.matches.rules.away_ms_to_lose, 7'000);
}

// Each bad argument must produce an error message. The test only checks that the message contains
// the expected fragment, so the wording after that fragment may change.
TEST(OptionsTest, MistakesAreNamed) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // A listen address must be numeric and carry a port from 0 to 65535, with IPv6 in brackets. An
    // empty "--data=" counts as missing. Limits: sign-ups and upkeep above 0, house lots 0 to
    // 1000, move and away times 1 to 3600, bot delay 0 to 60000. An overflowing number is reported
    // as not a whole number.
    const Case cases[] = {
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "localhost:63444"}, "numeric address"},
        {{"--listen", "127.0.0.1"}, "numeric address"},
        {{"--listen", "127.0.0.1:65536"}, "numeric address"},
        {{"--listen", "::1:63444"}, "numeric address"},
        {{"--admin", "bad id"}, "--admin bad id: The player id may only hold"},
        {{"--data="}, "--data needs a value"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"--sign-ups-per-minute", "0"}, "--sign-ups-per-minute 0: expected a number"},
        {{"--sign-ups-per-minute", "3x"}, "--sign-ups-per-minute 3x: expected a number"},
        {{"--sign-ups-per-minute", "-1"}, "--sign-ups-per-minute -1: expected a number"},
        {{"--market-upkeep-ms", "0"}, "--market-upkeep-ms 0: expected milliseconds"},
        {{"--market-upkeep-ms", "5s"}, "--market-upkeep-ms 5s: expected milliseconds"},
        {{"--house-lots", "-1"}, "--house-lots -1: expected a number"},
        {{"--house-lots", "1001"}, "--house-lots 1001: expected a number"},
        {{"--move-seconds", "0"}, "--move-seconds 0: expected a whole number from 1 to 3600"},
        {{"--away-seconds", "3601"}, "--away-seconds 3601: expected a whole number from 1 to 3600"},
        {{"--bid-seconds", "2.5"}, "--bid-seconds 2.5: expected a whole number"},
        {{"--bot-delay-ms", "-1"}, "--bot-delay-ms -1: expected a whole number from 0 to 60000"},
        {{"--bot-delay-ms", "9999999999999999999999"}, "expected a whole number"},
    };
    for (const Case& c : cases) {
        auto r = parse(c.args);
        // Asserting first keeps std::get<std::string> from throwing on an Options result.
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.error;
        EXPECT_NE(std::get<std::string>(r).find(c.error), std::string::npos) << std::get<std::string>(r);
    }
}

// Both checks return something truthy for a refused value and falsy for an accepted one. Lengths
// are counted in characters. "Ω" is one character in two bytes and is refused as too short. "ключ"
// is four characters in eight bytes and is refused as a key, while "ключик", six characters,
// passes. A byte count would accept both refused values.
TEST(CredentialsTest, LengthsCountCharactersNotBytes) {
    using game::check_key;
    using game::check_name;
    EXPECT_FALSE(check_name("Ωμ"));  // 2 characters, 4 bytes
    EXPECT_TRUE(check_name("Ω"));    // 1 character
    // 24 ASCII letters is still an accepted length.
    EXPECT_FALSE(check_name(std::string(24, 'n')));
    EXPECT_FALSE(check_key("ключик"));  // 6 characters
    EXPECT_TRUE(check_key("ключ"));
    // A broken UTF-8 sequence is refused even though its length would pass.
    EXPECT_TRUE(check_key("\xc3\x28xxxxx"));  // not UTF-8
    EXPECT_TRUE(check_name("Bad\x7f"));       // DEL
    EXPECT_FALSE(check_name("Zoë Ünal"));     // inner spaces and letters beyond ASCII are fine
}

}  // namespace
}  // namespace server
