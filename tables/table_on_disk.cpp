// table_on_disk.cpp: the file's entry where a prime belongs, and its digest, read afresh from the disk.
#include "tables/table_on_disk.hpp"

#include "framework/platform/file.hpp"
#include "tables/table_integrity.hpp"

namespace vorpane::tables {

namespace {
// The index of the first entry of the file not below p, by positioned reads (the file is ascending,
// as its checks at start proved); false when a read fails.
bool place_of(platform::File& file, uint64_t entries, uint32_t p, uint64_t& place) {
    uint64_t low = 0;
    uint64_t high = entries;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        uint32_t entry = 0;
        if (!file.read_at(static_cast<int64_t>(middle * 4u), &entry, sizeof entry)) return false;
        if (entry < p) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    place = low;
    return true;
}

template <const TableLayout& layout>
TableFileState check_file_of(uint32_t p) {
    return check_table_file(layout, p);
}
}  // namespace

TableFileState check_table_file(const TableLayout& layout, uint32_t p) {
    platform::File file;
    if (!file.open(layout.data_file, platform::OpenMode::read) || file.size() != static_cast<int64_t>(layout.bytes())) {
        return TableFileState::damaged;
    }
    uint64_t place = 0;
    uint32_t entry = 0;
    if (!place_of(file, layout.entries, p, place) || place == layout.entries ||
        !file.read_at(static_cast<int64_t>(place * 4u), &entry, sizeof entry) || entry != p) {
        return TableFileState::damaged;
    }
    // The entry is in its place; the rest of the file must still be what its digest says. Without a
    // readable digest file nothing says otherwise.
    Fletcher4 digest;
    if (!read_and_scan(layout, file, nullptr, digest, nullptr, nullptr)) return TableFileState::damaged;
    return compare_with_digest_file(layout, digest) == DigestCheck::differs ? TableFileState::damaged
                                                                            : TableFileState::sound;
}

TableFileState (*file_check_of(const TableLayout& layout))(uint32_t p) {
    return layout.primes_only ? check_file_of<kPrimeTable> : check_file_of<kFactorTable>;
}

}  // namespace vorpane::tables
