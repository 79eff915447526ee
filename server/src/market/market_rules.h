// The market's fixed terms.
#pragma once

#include <array>
#include <cstdint>

namespace server::market {

// Lots per page; the client pages on only after a full one.
inline constexpr uint64_t kPageSize = 100;
inline constexpr int64_t kMinPrice = 1;
inline constexpr int64_t kMaxPrice = 999'999;
inline constexpr std::array<uint64_t, 3> kListingHours = {6, 12, 24};
inline constexpr uint64_t kMaxLotsPerSeller = 50;
// Kept from what the seller receives, rounded down.
inline constexpr int64_t kFeePercent = 5;
// No good's name is longer: a longer search cannot match anything.
inline constexpr size_t kMaxSearchBytes = 64;
// Pages beyond this hold nothing: nobody lists ten million lots.
inline constexpr uint64_t kMaxPage = 100'000;

inline bool is_listing_interval(uint64_t hours) {
    for (uint64_t h : kListingHours)
        if (h == hours) return true;
    return false;
}

inline int64_t fee_of(int64_t price) { return price * kFeePercent / 100; }

}  // namespace server::market
