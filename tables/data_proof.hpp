// data_proof.hpp: how much of a table file stands as its break point counts it, after a power failure
// that may have kept the record but not all of the data: every entry read must rise strictly and stay
// odd and in range (a write that never reached the disk reads as zeros), and the last stretch must be
// exactly what the check sieve lists for its candidates.
#pragma once

#include <cstdint>

#include "framework/platform/file.hpp"
#include "tables/layout.hpp"

namespace vorpane::tables {

// Entries of the last stretch that the sieve checks again: one record buffer of the job.
inline constexpr uint32_t kProvenStretch = 65536;

struct ProvenData {
    uint32_t entries;  // the entries the job keeps
    uint32_t start;    // the head start it resumes from: every candidate up to it is done
};

// `claimed_entries` and `claimed_start` are the record's "c=" and "i="; the entries before `read_from`
// are on the disk (a sync put them there) and only the last stretch is read of them.
ProvenData prove_table_data(platform::File& data, const TableLayout& layout, uint32_t claimed_entries,
                            uint32_t claimed_start, uint32_t read_from);

}  // namespace vorpane::tables
