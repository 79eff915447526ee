/*
 * Hashes and checks keys with libsodium's string-form password hashing. A counting semaphore lets
 * at most the configured number of these calls run at once.
 */
#include "store/key_hash.h"

#include <sodium.h>

#include <stdexcept>

namespace server::store {

namespace {

struct SlotGuard {
    explicit SlotGuard(std::counting_semaphore<1024>& s) : s(s) { s.acquire(); }
    ~SlotGuard() { s.release(); }
    std::counting_semaphore<1024>& s;
};

}  // namespace

// The semaphore's maximum is 1024, so parallel is clamped into 1..1024: 0 becomes 1, and 4096
// becomes 1024.
KeyHasher::KeyHasher(KeyHashCost cost, ptrdiff_t parallel)
    : cost_(cost), slots_(parallel < 1 ? 1 : (parallel > 1024 ? 1024 : parallel)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::string KeyHasher::hash(std::string_view key) {
    char out[crypto_pwhash_STRBYTES];
    // The slot is held only for the hashing call and is released when the guard leaves scope, also
    // on throw.
    SlotGuard slot(slots_);
    if (crypto_pwhash_str(out, key.data(), key.size(), cost_.passes, cost_.memory_bytes) != 0)
        throw std::runtime_error("out of memory while hashing a key");
    return std::string(out);
}

bool KeyHasher::verify(std::string_view stored_hash, std::string_view key) {
    std::string h(stored_hash);  // crypto_pwhash_str_verify wants a terminated string
    SlotGuard slot(slots_);
    return crypto_pwhash_str_verify(h.c_str(), key.data(), key.size()) == 0;
}

}  // namespace server::store
