// list_proof.hpp: table entries held to the check sieve's list of the numbers their variant holds: a
// stretch after a power failure (data_proof.cpp), and a whole file before a calculator writes the
// digest of a table it did not build. The check sieve shares nothing with the trial division that
// wrote the table, so a table it confirms is the table, not a copy of its maker's mistakes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/check_sieve.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// The list a table file of this layout holds.
inline CheckList check_list_of(const TableLayout& layout) {
    return layout.primes_only ? CheckList::primes : CheckList::no_factor_to_251;
}

struct Agreement {
    uint32_t agreeing;  // entries from the first that the list confirms
    bool more_listed;   // the list holds candidates after the last entry, up to `last`
    // The listed number that the entries skip before entries[agreeing]; 0 when entries[agreeing] is
    // itself no number of the list.
    uint32_t skipped;
};

// Compares `count` ascending entries with the list of the odd candidates above `above` up to `last`
// (above odd, at least 65535). A whole sieve window is matched by the vector comparison the table job
// uses; only a window that differs is walked to its first difference.
Agreement compare_with_list(CheckSieve& sieve, CheckList list, uint32_t above, uint32_t last, const uint32_t* entries,
                            uint32_t count);

// A table file's entries in file order, in pieces of any size, against its list. The pieces must have
// passed the order check (odd, rising, in range) already. All its memory is taken at construction.
class ListProof {
public:
    // From file index `index` on, whose entry before it is `previous` (65535 at the file's start).
    ListProof(CheckList list, uint64_t index, uint32_t previous);

    // The next `count` entries; false at the first wrong one, which the fields below then name.
    bool take(const uint32_t* entries, size_t count);

    uint64_t wrong_index() const { return wrong_index_; }
    uint32_t wrong_entry() const { return wrong_entry_; }
    uint32_t skipped() const { return skipped_; }  // as in Agreement

private:
    CheckSieve sieve_;
    CheckList list_;
    uint64_t index_;
    uint32_t previous_;
    uint64_t wrong_index_ = 0;
    uint32_t wrong_entry_ = 0;
    uint32_t skipped_ = 0;
};

// Ends the process naming the file and its first entry that differs from the list.
[[noreturn]] void fail_unlisted_entry(const char* file_name, const ListProof& proof);

}  // namespace vorpane::tables
