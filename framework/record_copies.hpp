// record_copies.hpp: the second file of a job's break point, the break-point file's name with ".ch_"
// for ".chk" ("calvor.ch_"): the latest records whose counted data was on the disk when they were
// written, in two slots used in turn, so that a power failure while one slot is written leaves the
// other whole. A job falls back on them when its break-point file is damaged, or counts data that did
// not reach the disk before the power failed.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/platform/file.hpp"

namespace vorpane {

class RecordCopies;
// Whether either loaded slot holds a record whose seal matches: the job was run by a version that
// seals its records.
bool holds_a_sealed_copy(const RecordCopies& copies);

class RecordCopies {
public:
    static constexpr unsigned kSlots = 2;
    // Slot k lies at k x 4096: each in a page of its own, so writing one never rewrites the other's bytes.
    // A job whose records may be longer (a run of more than about a hundred workers) takes slots of as
    // many whole pages as its longest record needs, up to kMaxSlotBytes.
    static constexpr std::size_t kSlotBytes = 4096;
    static constexpr std::size_t kMaxSlotBytes = 65536;

    // The slots for records of at most `record_bytes`: one page each, or as many pages as they need.
    // Set before the file is loaded or written; the same records give the same slots on every start.
    void fit_records_of(std::size_t record_bytes) {
        const std::size_t pages = (record_bytes + kSlotBytes - 1) / kSlotBytes;
        slot_stride_ = pages <= 1 ? kSlotBytes : pages * kSlotBytes;
        if (slot_stride_ > kMaxSlotBytes) slot_stride_ = kMaxSlotBytes;
    }

    // The copies of break-point file `breakpoint_name` (which ends in ".chk").
    void name_after(const char* breakpoint_name);
    const char* name() const { return name_; }

    // Reads both slots when the file exists; a slot the file does not reach is empty.
    void load();
    std::string_view slot(unsigned k) const { return {slots_[k], slot_bytes_[k]}; }

    // A fresh job: the next write starts the file anew, so no copy of an earlier job stays beside it.
    void start_afresh() {
        fresh_ = true;
        next_slot_ = 0;
    }
    // The slot the next write goes to: never the one that holds the newest good copy.
    void write_next_to(unsigned slot) { next_slot_ = slot % kSlots; }
    // Writes a sealed record's bytes into the next slot and waits until they are on the disk; then the
    // slot after it is next. The file is created on the first write, its name made durable with it.
    [[nodiscard]] bool write(const char* bytes, std::size_t length);

    // Deletes the file; true when it is gone.
    bool remove();

private:
    platform::File file_;
    char name_[256] = "";
    std::size_t slot_stride_ = kSlotBytes;
    char slots_[kSlots][kMaxSlotBytes] = {};
    std::size_t slot_bytes_[kSlots] = {};
    unsigned next_slot_ = 0;
    bool fresh_ = false;
};

}  // namespace vorpane
