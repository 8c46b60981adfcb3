// divisor_table.hpp: the in-memory divisor table of the full-memory calculators (small primes first,
// then the table file) and what a divisor index of a break-point record means against it.
#pragma once

#include <cstdint>

namespace vorpane::standard {

// Filled by the driver before the workers start and read-only afterwards; tests hand the worker a
// small table of their own here.
struct DivisorTable {
    const uint32_t* entries = nullptr;  // ascending, entries[0] = 3
    uint32_t size = 0;
};

DivisorTable& divisor_table();

// Whether the table holds the prime p, by binary search: it is ascending, as its load checked. One table
// serves every thread k.
bool table_holds(unsigned k, uint32_t p);

// A saved divisor index must name an entry of the table in use.
bool index_acceptable(uint32_t n);
// The square of the entry at index n.
uint64_t index_square(uint32_t n);

}  // namespace vorpane::standard
