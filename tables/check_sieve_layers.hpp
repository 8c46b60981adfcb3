// check_sieve_layers.hpp: the loops that lay the check sieve's patterns on its bits, the sieve's inner
// loops, as source that each x86-64 level's file builds for itself: check_sieve.cpp for any x86-64,
// check_sieve_v3.cpp and check_sieve_v4.cpp with the wider vectors of later machines; check_sieve.cpp
// picks one once from the CPU. The loops have internal linkage, so no build stands in for another.
#pragma once

#include <cstdint>

namespace vorpane::tables {

struct SieveLayers {
    // out = a | b | c | d, or out |= that when `add`.
    void (*lay_four)(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
                     const uint8_t* __restrict c, const uint8_t* __restrict d, uint32_t n, bool add);
    // out |= a.
    void (*lay_one)(uint8_t* __restrict out, const uint8_t* __restrict a, uint32_t n);
};

SieveLayers sieve_layers_v3();  // x86-64-v3: AVX2
SieveLayers sieve_layers_v4();  // x86-64-v4: AVX-512

namespace {
void lay_four(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
              const uint8_t* __restrict c, const uint8_t* __restrict d, uint32_t n, bool add) {
    if (add) {
        for (uint32_t i = 0; i < n; ++i) out[i] |= static_cast<uint8_t>(a[i] | b[i] | c[i] | d[i]);
    } else {
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] | b[i] | c[i] | d[i]);
    }
}

void lay_one(uint8_t* __restrict out, const uint8_t* __restrict a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] |= a[i];
}

[[maybe_unused]] SieveLayers these_layers() {
    return {lay_four, lay_one};
}
}  // namespace

}  // namespace vorpane::tables
