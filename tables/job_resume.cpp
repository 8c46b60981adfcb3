// job_resume.cpp: the table job's start after a cut-off: the break-point record, its copies, the data.
#include "tables/job_resume.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/messages.hpp"
#include "framework/record_seal.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "tables/data_proof.hpp"
#include "tables/texts.hpp"

namespace vorpane::tables {

namespace {
std::optional<JobRecord> read_record(RecordText text, const TableLayout& layout) {
    JobRecord record;
    if (read_job_record(text, layout, record) == RecordReading::damaged) return std::nullopt;
    return record;
}
}  // namespace

JobRecord resume_table_job(const TableLayout& layout, BreakpointFile& file) {
    RecordCopies& copies = file.copies();
    copies.load();
    std::optional<JobRecord> own;
    bool own_damaged = false;
    switch (file.content()) {
        case BreakpointContent::empty: break;
        case BreakpointContent::damaged: own_damaged = true; break;
        case BreakpointContent::unsealed:
            // Beside a sealed copy, a record without a seal is one a cut-off tore: see the 64-bit runs.
            if (holds_a_sealed_copy(copies)) {
                own_damaged = true;
                break;
            }
            [[fallthrough]];
        case BreakpointContent::sealed:
            own = read_record(file.record_text(), layout);
            own_damaged = !own || (file.content() == BreakpointContent::sealed && !own->tracked);
            if (own_damaged) own.reset();
            break;
    }
    std::optional<JobRecord> newest_copy;
    int newest_slot = -1;
    for (unsigned k = 0; k < RecordCopies::kSlots; ++k) {
        const std::string_view bytes = copies.slot(k);
        const Seal seal = check_seal(bytes.data(), bytes.size());
        if (seal.state != SealState::sealed) continue;
        const std::optional<JobRecord> record = read_record(RecordText(bytes.substr(0, seal.record_bytes)), layout);
        if (!record || !record->tracked) continue;
        if (!newest_copy || record->seq > newest_copy->seq) {
            newest_copy = record;
            newest_slot = static_cast<int>(k);
        }
    }
    copies.write_next_to(newest_slot >= 0 ? static_cast<unsigned>(newest_slot) + 1 : 0);

    // The newest record wins. Its entries are then read back: whatever it counts beyond what a sync
    // put on the disk may be missing, and the job goes on from what the file proves.
    JobRecord record;
    uint32_t read_from = 0;
    bool checks_whole_file = false;
    const uint64_t own_seq = own && own->tracked ? own->seq : 0;
    if (own && (!newest_copy || !own->tracked || own_seq >= newest_copy->seq)) {
        record = *own;
        // An earlier version's record says nothing of the disk: its last stretch is checked.
        read_from = own->tracked ? own->synced : own->written;
    } else if (newest_copy) {
        if (own_damaged)
            say(Route::log_and_print, vorpane::texts::kBreakpointDamagedUsingCopy, file.name(), copies.name());
        record = *newest_copy;
        read_from = newest_copy->synced;
    } else if (own_damaged) {
        // No record at all: the data file is its own record, read from its first entry.
        say(Route::log_and_print, texts::kBreakpointDamagedCheckingData, file.name(), layout.data_file);
        record.written = layout.entries;
        record.start = kLargestPrime32 - 2;
        checks_whole_file = true;
    }
    record.seq = std::max(own_seq, newest_copy ? newest_copy->seq : 0);

    platform::File data;
    if (record.written > 0 && data.open(layout.data_file, platform::OpenMode::read)) {
        const uint32_t claimed = record.written;
        const ProvenData proven = prove_table_data(data, layout, claimed, record.start, read_from);
        if (proven.entries < claimed && !checks_whole_file) {
            say(Route::log_and_print, texts::kGoingBack, layout.data_file, proven.entries, claimed);
        }
        record.written = proven.entries;
        record.start = proven.entries == 0 ? kFirstStart : proven.start;
    } else if (checks_whole_file) {
        record.written = 0;
        record.start = kFirstStart;
    }
    // A record counting entries of a data file that is gone keeps its count: opening the file then
    // fails as it always did, and deleting the break-point file starts the job afresh.
    return record;
}

bool breakpoint_doubts_data(const TableLayout& layout) {
    platform::File file;
    if (!file.open(layout.breakpoint_file, platform::OpenMode::read)) return false;
    char bytes[4096];
    const int64_t size = file.size();
    if (size <= 3) return false;
    if (size > static_cast<int64_t>(sizeof bytes)) return true;
    if (!file.read_at(0, bytes, static_cast<size_t>(size))) return true;
    const Seal seal = check_seal(bytes, static_cast<size_t>(size));
    return seal.state != SealState::none || std::memchr(bytes, '\0', static_cast<size_t>(size)) != nullptr;
}

}  // namespace vorpane::tables
