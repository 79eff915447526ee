// The sign-in handshake: which answer a HandshakeRequest gets.
//
//   no id or no key, no name         → sign-in window (AuthRequired)
//   id and key of an account         → signed in
//   id, key and name                 → signed in, creating the account if new
//   a wrong key with a name          → an error text for the window
//   unknown id or wrong key, no name → sign-in window (the saved credentials
//                                      are stale)
//   a new account past the limits    → an error text for the window (see
//                                      SignUpLimits: per address, per connection)
#pragma once

#include "game/context.h"
#include "protocol/packet.h"

#include <string>

namespace server::game {

struct SignInResult {
    enum class Kind { AuthRequired, Error, SignedIn } kind = Kind::AuthRequired;
    std::string error;       // Error: the text for the sign-in window
    store::Account account;  // SignedIn
    bool created = false;    // SignedIn: the account was made just now
};

// Who asks: the connection's peer ("ADDR:PORT", for the log and the address
// limit) and the new accounts it has asked for so far (raised on each).
struct Caller {
    std::string_view peer;
    int& sign_ups;
};

// Runs on a worker: it hashes (tens of milliseconds) and writes the store.
SignInResult sign_in(ServerContext& ctx, const common::protocol::HandshakeMessage& m, Caller caller);

}  // namespace server::game
