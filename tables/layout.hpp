// layout.hpp: the two table files of 32-bit divisors, as profiles: flat little-endian unsigned 32-bit
// entries in ascending order from 65537 to 4294967291, no header, no padding.
#pragma once

#include <cstdint>

#include "framework/small_primes.hpp"

namespace vorpane::tables {

struct TableLayout {
    const char* data_file;        // the table file in the working folder
    const char* breakpoint_file;  // the table job's break-point file
    uint32_t entries;             // entries in the file
    bool primes_only;             // prime variant: true primality test; factor variant: no factor up to 251
    // Index in the in-memory table (small primes first) of the last entry, 4294967291.
    constexpr uint32_t last_index() const { return kSmallPrimeCount + entries - 1; }
    // Entries of the in-memory table: the small primes followed by the file.
    constexpr uint32_t memory_entries() const { return kSmallPrimeCount + entries; }
    constexpr uint64_t bytes() const { return uint64_t{entries} * 4u; }
};

// Every odd prime from 65537 to 4294967291.
inline constexpr TableLayout kPrimeTable{
    .data_file = "prime32.dat", .breakpoint_file = "prime32.chk", .entries = 203273679, .primes_only = true};

// Every odd number from 65537 to 4294967291 that no prime up to 251 divides.
inline constexpr TableLayout kFactorTable{
    .data_file = "prim32h.dat", .breakpoint_file = "prim32h.chk", .entries = 430893184, .primes_only = false};

static_assert(kPrimeTable.bytes() == 813094716u);
static_assert(kFactorTable.bytes() == 1723572736u);
static_assert(kPrimeTable.memory_entries() == 203280220u);
static_assert(kFactorTable.memory_entries() == 430899725u);

// The first divisor tried after the small primes, and the factor variant's 53 divisors (3 .. 251).
inline constexpr uint32_t kFirstTableEntry = 65537;
inline constexpr uint32_t kFactorDivisorCount = 53;

}  // namespace vorpane::tables
