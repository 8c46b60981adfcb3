// slow_lists.hpp: the slow obvious answer the table job's checks are held to: which odd numbers a
// table file lists, by plain remainders and nothing shared with the code under test.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/check_sieve.hpp"

namespace vorpane::tables {

// Primes: no odd divisor up to the square root. Factor list: no odd divisor from 3 to 251 (an odd
// divisor there has a prime factor there). Odd n above 251 only.
inline bool slow_in_list(CheckList list, uint32_t n) {
    if (list == CheckList::primes) {
        for (uint64_t d = 3; d * d <= n; d += 2) {
            if (n % d == 0) return false;
        }
        return true;
    }
    for (uint32_t d = 3; d <= 251; d += 2) {
        if (n % d == 0) return false;
    }
    return true;
}

// The listed odd numbers from `first` to `last`, both odd.
inline std::vector<uint32_t> slow_list(CheckList list, uint32_t first, uint32_t last) {
    std::vector<uint32_t> out;
    for (uint64_t n = first; n <= last; n += 2) {
        if (slow_in_list(list, static_cast<uint32_t>(n))) out.push_back(static_cast<uint32_t>(n));
    }
    return out;
}

}  // namespace vorpane::tables
