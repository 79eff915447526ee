// Player keys are kept only as Argon2id hashes (libsodium's crypto_pwhash_str).
//
// Cost: 2 passes over 19 MiB, the first of the Argon2id settings OWASP
// recommends (m=19 MiB, t=2, p=1). libsodium's "interactive" preset (64 MiB)
// costs about three times as much per sign-in; at 19 MiB one hash takes
// some 20-30 ms on one core here, so 200 players signing in together are
// through in a few seconds on two cores, while a guess still costs an
// attacker the same memory-hard work. At most `parallel` hashes run at once,
// which also caps their memory (parallel x 19 MiB).
//
// The parameters live in each stored hash, so they can be raised later;
// verify() keeps accepting older hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <semaphore>
#include <string>
#include <string_view>

namespace server::store {

struct KeyHashCost {
    uint64_t passes = 2;
    size_t memory_bytes = 19u << 20;
};

class KeyHasher {
  public:
    KeyHasher(KeyHashCost cost, ptrdiff_t parallel);

    // Throws std::runtime_error when out of memory.
    std::string hash(std::string_view key);
    bool verify(std::string_view stored_hash, std::string_view key);

  private:
    KeyHashCost cost_;
    std::counting_semaphore<1024> slots_;
};

}  // namespace server::store
