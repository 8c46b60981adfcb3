// fletcher4.hpp: the digest of a table file and the check of its entries, in one pass over them.
// The digest is ZFS's Fletcher-4 over the file's 32-bit little-endian words, in 64-bit sums that wrap:
// for each word w, a += w; b += a; c += b; d += c. The check holds each entry to what both table files
// are: odd, strictly above the entry before it, at most 4294967291. Variants (portable, AVX2, AVX-512)
// give the same sums and the same first bad entry; one is chosen on first use from the CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorpane::tables {

struct Fletcher4 {
    uint64_t a = 0, b = 0, c = 0, d = 0;
    friend bool operator==(const Fletcher4&, const Fletcher4&) = default;
};

// The state of `front`'s words followed by `back_words` words whose state from zero is `back`: threads
// may digest separate stretches of a file and join their states in file order.
Fletcher4 concatenate(const Fletcher4& front, const Fletcher4& back, uint64_t back_words);

// Digests entries[0 .. count) into `state` and checks them against `previous`, the entry before the
// first (0 when there is none: any odd first entry passes). Returns `count` with `state` and `previous`
// moved past the last entry when every entry is good; else the index of the first bad one, and then
// `state` and `previous` hold nothing of use. `entries` needs no alignment.
size_t scan_entries(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state);

// The check of scan_entries alone: the index of the first bad entry, or `count`.
size_t first_disordered(const uint32_t* entries, size_t count, uint32_t previous);

using ScanEntries = size_t (*)(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state);
using FirstDisordered = size_t (*)(const uint32_t* entries, size_t count, uint32_t previous);

struct ScanVariant {
    const char* name;  // "portable", "avx2", "avx512"
    ScanEntries scan_entries;
    FirstDisordered first_disordered;
};

// The variants this CPU runs, portable first and the one in use last, for tests and benchmarks.
std::span<const ScanVariant> supported_scan_variants();
const ScanVariant& active_scan_variant();

// Each variant under its own name; use the vector ones only if supported_scan_variants() lists them.
size_t scan_entries_portable(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state);
size_t first_disordered_portable(const uint32_t* entries, size_t count, uint32_t previous);
size_t scan_entries_avx2(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state);
size_t first_disordered_avx2(const uint32_t* entries, size_t count, uint32_t previous);
size_t scan_entries_avx512(const uint32_t* entries, size_t count, uint32_t& previous, Fletcher4& state);
size_t first_disordered_avx512(const uint32_t* entries, size_t count, uint32_t previous);

}  // namespace vorpane::tables
