/*
 * Decides what a handshake gets back. sign_in sends a request with no name to saved_credentials,
 * which only ever signs in or shows the sign-in window. A request with a name goes to
 * sign_in_window, which returns text for the window when it refuses. Both paths check the shared
 * throttle before the store look-up and the key hash, count a wrong key against the id, and clear
 * the id's record on success. sign_in_window makes an account from the catalogue's starter kit
 * when the id is unknown. Its name checks and the sign-up ration come first, and the store's
 * create outcome is the final word on ids and names taken.
 */
#include "game/sign_in.h"

#include "game/credentials.h"
#include "log/log.h"
#include "log_targets.h"
#include "market/house.h"
#include "net/address.h"
#include "store/market_store.h"

#include <chrono>
#include <optional>

namespace server::game {

namespace {

// Everyone starts here on the leader board.
constexpr int64_t kStartingRating = 1000;

using Kind = SignInResult::Kind;

// A default SignInResult already has Kind::AuthRequired, no text and no account.
SignInResult auth_required() { return {}; }
SignInResult error(std::string text) { return {Kind::Error, std::move(text), {}, false}; }
SignInResult signed_in(store::Account a, bool created) { return {Kind::SignedIn, {}, std::move(a), created}; }

store::NewAccount new_account(const content::StarterKit& kit, std::string id, std::string name, std::string hash,
                              int64_t now) {
    // Starts with the kit's gold and kStartingRating; the three empty lists are filled from the
    // kit's deck, backpack and items below.
    store::NewAccount a{std::move(id), std::move(name), std::move(hash), now, kit.gold, kStartingRating, {}, {}, {}};
    for (const auto& [ty, rarity, count] : kit.deck) a.deck.push_back({ty, rarity, count});
    for (const auto& [ty, rarity, count] : kit.backpack) a.backpack.push_back({ty, rarity, count});
    for (const auto& [ty, count] : kit.items) a.items.push_back({ty, count});
    return a;
}

// Saved credentials from the client's configuration: anything wrong just
// brings up the sign-in window.
SignInResult saved_credentials(ServerContext& ctx, const std::string& pid, const std::string& key,
                               std::string_view peer) {
    // check_player_id and check_key return a reason when the value is malformed, but here any
    // reason just shows the window, with no text.
    if (check_player_id(pid) || check_key(key)) return auth_required();
    auto now = SignInThrottle::Clock::now();
    // The throttle comes before the store look-up and the hash check, so an id that is held back
    // costs no hashing.
    if (!ctx.throttle.allowed(pid, now)) {
        common::log::warn(kTarget, "{}: sign-in as {} held back after repeated wrong keys", peer, pid);
        return auth_required();
    }
    auto account = ctx.store.find_account(pid);
    // An unknown id gets the same answer as a wrong key.
    if (!account) return auth_required();
    if (!ctx.hasher.verify(account->key_hash, key)) {
        ctx.throttle.failed(pid, now);
        common::log::warn(kTarget, "{}: wrong saved key for {}", peer, pid);
        return auth_required();
    }
    // Erasing the record means earlier wrong keys no longer count towards the hold.
    ctx.throttle.succeeded(pid);
    return signed_in(std::move(*account), false);
}

// Whether one more new account may be made for `caller`; counts it if so.
std::optional<std::string> refuse_sign_up(ServerContext& ctx, Caller caller) {
    // admit checks this connection's count before the shared per-address record. Only an admitted
    // sign-up raises caller.sign_ups through the reference and records its time.
    const auto refusal = ctx.sign_ups.admit(net::host_of(caller.peer), caller.sign_ups, SignUpLimit::Clock::now());
    if (!refusal) return std::nullopt;
    if (*refusal == SignUpRefusal::Connection) {
        common::log::warn(kTarget, "{}: sign-up refused: {} already asked for on this connection", caller.peer,
                          caller.sign_ups);
        return "No more new accounts on this connection: reconnect to try again";
    }
    common::log::warn(kTarget, "{}: sign-up refused: too many from this address", caller.peer);
    return "Too many new accounts from your address: wait a minute and try again";
}

// An existing id signs in once its key verifies, whatever name was sent. The name checks only
// matter for a new account.
SignInResult sign_in_window(ServerContext& ctx, const std::string& pid, const std::string& key, const std::string& name,
                            Caller caller) {
    const std::string_view peer = caller.peer;
    if (auto why = check_player_id(pid)) return error(*why);
    if (auto why = check_key(key)) return error(*why);
    if (auto why = check_name(name)) return error(*why);
    auto now = SignInThrottle::Clock::now();
    if (!ctx.throttle.allowed(pid, now)) {
        common::log::warn(kTarget, "{}: sign-in as {} held back after repeated wrong keys", peer, pid);
        return error("Too many wrong keys for this player id: wait a minute and try again");
    }
    if (auto account = ctx.store.find_account(pid)) {
        if (!ctx.hasher.verify(account->key_hash, key)) {
            ctx.throttle.failed(pid, now);
            common::log::warn(kTarget, "{}: wrong key for {}", peer, pid);
            return error("Wrong key for player id " + pid);
        }
        ctx.throttle.succeeded(pid);
        return signed_in(std::move(*account), false);
    }
    // Nobody may pass for the house merchant on the market.
    if (ctx.store.name_taken(name) || store::fold_name(name) == store::fold_name(market::kHouseName))
        return error("The name " + name + " is taken: choose another");
    // The ration is asked last, so a request refused for a bad field, a wrong key or a taken name
    // uses none of it.
    if (auto why = refuse_sign_up(ctx, caller)) return error(*why);

    // The key is hashed only now, once the account is really about to be made.
    auto fresh = new_account(ctx.content.catalogue.starter, pid, name, ctx.hasher.hash(key), ctx.clock_ms());
    // create_account checks the id and the name again, because another request may have taken
    // either since the look-ups above.
    switch (ctx.store.create_account(fresh)) {
    case store::CreateOutcome::Created: break;
    case store::CreateOutcome::NameTaken: return error("The name " + name + " is taken: choose another");
    case store::CreateOutcome::IdTaken:
        // Someone created it between the look-up and now.
        return error("The player id " + pid + " is taken: choose another");
    }
    common::log::info(kTarget, "{}: new player {} ({})", peer, pid, name);
    // true marks the account as created just now.
    return signed_in({fresh.id, fresh.name, fresh.key_hash, fresh.now}, true);
}

}  // namespace

// A field counts as present only when it is set and non-empty. For example, a name with no key
// gets error text, while no name and no key gets the plain window.
SignInResult sign_in(ServerContext& ctx, const common::protocol::HandshakeMessage& m, Caller caller) {
    bool has_pid = m.pid && !m.pid->empty();
    bool has_key = m.key && !m.key->empty();
    bool has_name = m.name && !m.name->empty();
    if (!has_name) {
        if (!has_pid || !has_key) return auth_required();
        return saved_credentials(ctx, *m.pid, m.key->reveal(), caller.peer);
    }
    if (!has_pid || !has_key) return error("Enter a player id, a key and a name");
    return sign_in_window(ctx, *m.pid, m.key->reveal(), *m.name, caller);
}

}  // namespace server::game
