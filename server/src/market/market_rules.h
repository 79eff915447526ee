// The market's fixed terms.
#pragma once

#include <array>
#include <cstdint>

namespace server::market {

// Lots per page; the client pages on only after a full one.
inline constexpr uint64_t PAGE_SIZE = 100;
inline constexpr int64_t MIN_PRICE = 1;
inline constexpr int64_t MAX_PRICE = 999'999;
inline constexpr std::array<uint64_t, 3> LISTING_HOURS = {6, 12, 24};
inline constexpr uint64_t MAX_LOTS_PER_SELLER = 50;
// Kept from what the seller receives, rounded down.
inline constexpr int64_t FEE_PERCENT = 5;
// No good's name is longer: a longer search cannot match anything.
inline constexpr size_t MAX_SEARCH_BYTES = 64;
// Pages beyond this hold nothing: nobody lists ten million lots.
inline constexpr uint64_t MAX_PAGE = 100'000;

inline bool is_listing_interval(uint64_t hours) {
    for (uint64_t h : LISTING_HOURS)
        if (h == hours) return true;
    return false;
}

inline int64_t fee_of(int64_t price) { return price * FEE_PERCENT / 100; }

} // namespace server::market
