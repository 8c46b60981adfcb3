// data_proof.cpp: reading a table file back before the job writes on: its order first, then its last
// stretch against the check sieve, which shares nothing with the trial division that wrote it.
#include "tables/data_proof.hpp"

#include <algorithm>
#include <memory>

#include "framework/small_primes.hpp"
#include "tables/job_record.hpp"
#include "tables/list_proof.hpp"

namespace vorpane::tables {

namespace {
constexpr uint32_t kChunkEntries = 1u << 20;

// The index of the first entry from `from` on that does not rise strictly above the one before it
// (`previous`), or is even, or lies outside the table's range; `to` when all of them do.
uint32_t first_out_of_order(platform::File& data, uint32_t from, uint32_t to, uint32_t previous, uint32_t* chunk) {
    for (uint32_t at = from; at < to;) {
        const uint32_t take = std::min(kChunkEntries, to - at);
        if (!data.read_at(int64_t{at} * 4, chunk, size_t{take} * 4)) return at;
        for (uint32_t i = 0; i < take; ++i) {
            const uint32_t e = chunk[i];
            if (e <= previous || e % 2 == 0 || e < kFirstTableEntry || e > kLargestPrime32) return at + i;
            previous = e;
        }
        at += take;
    }
    return to;
}

}  // namespace

ProvenData prove_table_data(platform::File& data, const TableLayout& layout, uint32_t claimed_entries,
                            uint32_t claimed_start, uint32_t read_from) {
    const int64_t size = data.size();
    const auto available = static_cast<uint32_t>(std::min<int64_t>(size > 0 ? size / 4 : 0, layout.entries));
    uint32_t entries = std::min(claimed_entries, available);
    const std::unique_ptr<uint32_t[]> chunk(new uint32_t[kChunkEntries]);
    uint32_t from = std::min(read_from, entries);
    uint32_t previous = kFirstStart;
    if (from > 0 && !data.read_at(int64_t{from - 1} * 4, &previous, 4)) {
        from = 0;
        previous = kFirstStart;
    }
    entries = first_out_of_order(data, from, entries, previous, chunk.get());

    CheckSieve sieve;
    const CheckList list = check_list_of(layout);
    bool whole = entries == claimed_entries;
    for (;;) {
        if (entries == 0) return {0, kFirstStart};
        const uint32_t low = entries > kProvenStretch ? entries - kProvenStretch : 0;
        uint32_t above = kFirstStart;
        if (low > 0 && !data.read_at(int64_t{low - 1} * 4, &above, 4)) return {0, kFirstStart};
        const uint32_t count = entries - low;
        if (!data.read_at(int64_t{low} * 4, chunk.get(), size_t{count} * 4)) return {0, kFirstStart};
        // When nothing was lost, the candidates up to the saved head start are checked too: the list
        // must hold nothing between the last entry and it.
        const uint32_t last_entry = chunk[count - 1];
        const uint32_t last = whole && claimed_start > last_entry ? claimed_start : last_entry;
        const Agreement agreement = compare_with_list(sieve, list, above, last, chunk.get(), count);
        if (agreement.agreeing == count) {
            const bool start_holds = whole && !agreement.more_listed && claimed_start >= last_entry;
            return {entries, start_holds ? claimed_start : last_entry};
        }
        // A wrong entry that rises in order is no lost write; whatever made it, the job goes back to
        // the entries before it, stretch by stretch while a stretch is wrong from its first entry on.
        whole = false;
        entries = low + agreement.agreeing;
        if (agreement.agreeing == 0) entries = low;
    }
}

}  // namespace vorpane::tables
