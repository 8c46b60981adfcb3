// check_survivors_v3.cpp: the portable comparison built for x86-64-v3 (POPCNT, TZCNT, BLSR); run
// only on a CPU that has it (check_survivors.cpp).
#include "tables/check_survivors_slices.hpp"

namespace vorpane::tables {

bool survivors_match_v3(const uint64_t* bits, uint32_t words, uint32_t base, const uint32_t* entries, uint32_t n,
                        uint32_t* scratch) {
    return match_by_slices(bits, words, base, entries, n, scratch);
}

}  // namespace vorpane::tables
