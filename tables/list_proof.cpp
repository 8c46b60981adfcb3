// list_proof.cpp: the comparison of entries with the check sieve's list, window by window, and the
// proof of a file piece by piece on top of it.
#include "tables/list_proof.hpp"

#include <algorithm>

#include "framework/messages.hpp"
#include "tables/texts.hpp"

namespace vorpane::tables {

Agreement compare_with_list(CheckSieve& sieve, CheckList list, uint32_t above, uint32_t last, const uint32_t* entries,
                            uint32_t count) {
    uint32_t index = 0;
    for (uint64_t first = uint64_t{above} + 2; first <= last;) {
        const auto candidates =
            static_cast<uint32_t>(std::min<uint64_t>(CheckSieve::kMaxCandidates, (last - first) / 2 + 1));
        sieve.sieve(list, static_cast<uint32_t>(first), candidates);
        const uint64_t end = first + uint64_t{candidates} * 2;  // the first candidate after the window
        // The entries of the window, as far as they rise: a match proves them whatever came before.
        const auto in_window =
            static_cast<uint32_t>(std::lower_bound(entries + index, entries + count, end) - (entries + index));
        if (sieve.holds_exactly(entries + index, in_window)) {
            index += in_window;
        } else {
            CheckSieve::Reader reader(sieve);
            for (uint32_t listed = reader.next(); listed != 0; listed = reader.next()) {
                if (index == count) return {count, true, 0};
                if (entries[index] != listed) return {index, false, listed < entries[index] ? listed : 0};
                ++index;
            }
        }
        first = end;
        // An entry the list did not give in this window is no entry of the table.
        if (index < count && entries[index] < end) return {index, false, 0};
    }
    return {index, false, 0};
}

ListProof::ListProof(CheckList list, uint64_t index, uint32_t previous)
    : list_(list), index_(index), previous_(previous) {}

bool ListProof::take(const uint32_t* entries, size_t count) {
    if (count == 0) return true;
    const auto n = static_cast<uint32_t>(count);
    const Agreement agreement = compare_with_list(sieve_, list_, previous_, entries[n - 1], entries, n);
    if (agreement.agreeing < n) {
        wrong_index_ = index_ + agreement.agreeing;
        wrong_entry_ = entries[agreement.agreeing];
        skipped_ = agreement.skipped;
        return false;
    }
    index_ += n;
    previous_ = entries[n - 1];
    return true;
}

void fail_unlisted_entry(const char* file_name, const ListProof& proof) {
    if (proof.skipped() != 0) {
        fail(texts::kTableEntryMissing, file_name, proof.wrong_index(), proof.wrong_entry(), proof.skipped(),
             file_name);
    }
    fail(texts::kTableEntryUnlisted, file_name, proof.wrong_index(), proof.wrong_entry(), file_name);
}

}  // namespace vorpane::tables
