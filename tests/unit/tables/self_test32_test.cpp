// self_test32_test.cpp: the start-up self-test of the table job's trial division passes every sieve
// variant this CPU runs, and refuses sieves that lie in the ways vector code goes wrong: at a block,
// a lane, a capacity or the top of 2^32.
#include "tables/self_test32.hpp"

#include <gtest/gtest.h>

#include "tests/unit/tables/sieve32_variants.hpp"

namespace vorpane::tables {
namespace {

TEST(Sieve32SelfTest, PassesEveryVariantThisCpuRuns) {
    for (const Sieve32Variant& v : runnable_sieve32_variants()) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(sieve32_passes_self_test(v.sieve));
    }
}

// Each liar is the reference with one fault.
uint32_t stores_every_candidate(uint32_t first, uint32_t count, const Divisors32&, uint32_t, uint32_t* out,
                                uint32_t capacity, uint32_t* consumed) {
    uint32_t i = 0;
    for (; i < count && i < capacity; ++i) out[i] = first + 2 * i;
    *consumed = i;
    return i;
}

uint32_t skips_last_block(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                          uint32_t capacity, uint32_t* consumed) {
    return sieve32_portable(first, count, d, blocks > 1 ? blocks - 1 : 1, out, capacity, consumed);
}

// Loses the candidates of a last vector that is not full.
uint32_t skips_partial_vector(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks,
                              uint32_t* out, uint32_t capacity, uint32_t* consumed) {
    const uint32_t whole = count >= 16 ? count - count % 16 : count;
    return sieve32_portable(first, whole, d, blocks, out, capacity, consumed);
}

// Reports one candidate more than it examined once the buffer fills.
uint32_t consumes_one_late(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks,
                           uint32_t* out, uint32_t capacity, uint32_t* consumed) {
    const uint32_t stored = sieve32_portable(first, count, d, blocks, out, capacity, consumed);
    if (stored == capacity && *consumed < count) ++*consumed;
    return stored;
}

// Lanes that would pass 2^32 knocked out with a wrong mask: the top candidates are lost.
uint32_t loses_the_top(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks, uint32_t* out,
                       uint32_t capacity, uint32_t* consumed) {
    const uint32_t stored = sieve32_portable(first, count, d, blocks, out, capacity, consumed);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < stored; ++i) {
        if (out[i] < UINT32_MAX - 32) out[kept++] = out[i];
    }
    return kept;
}

// Takes the padding lanes of the factor table for divisors.
uint32_t divides_by_padding(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks,
                            uint32_t* out, uint32_t capacity, uint32_t* consumed) {
    const Divisors32& used = &d == &factor_divisors32() ? prime_divisors32() : d;
    return sieve32_portable(first, count, used, blocks, out, capacity, consumed);
}

// Writes one entry behind the ones it reports.
uint32_t writes_past_its_entries(uint32_t first, uint32_t count, const Divisors32& d, uint32_t blocks,
                                 uint32_t* out, uint32_t capacity, uint32_t* consumed) {
    const uint32_t stored = sieve32_portable(first, count, d, blocks, out, capacity, consumed);
    out[stored] = 1;
    return stored;
}

TEST(Sieve32SelfTest, RefusesALyingSieve) {
    const Sieve32Variant liars[] = {
        {"stores every candidate", stores_every_candidate},
        {"skips the last block", skips_last_block},
        {"skips a partial vector", skips_partial_vector},
        {"consumes one late", consumes_one_late},
        {"loses the top", loses_the_top},
        {"divides by padding", divides_by_padding},
        {"writes past its entries", writes_past_its_entries},
    };
    for (const Sieve32Variant& liar : liars) {
        SCOPED_TRACE(liar.name);
        EXPECT_FALSE(sieve32_passes_self_test(liar.sieve));
    }
}

}  // namespace
}  // namespace vorpane::tables
