// breakpoint.hpp: the break-point file of a job: opened (resumed or created) by the driver before the
// workers start and held under an exclusive lock for the whole job, rewritten in place by the workers
// under the job lock, deleted when the job completes; with its copies file (record_copies.hpp), which
// holds the records whose counted data was on the disk, for a start after a power failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/platform/file.hpp"
#include "framework/record_copies.hpp"
#include "framework/record_text.hpp"

namespace vorpane {

// What the break-point file held when it was opened.
enum class BreakpointContent {
    empty,     // no line at all: a fresh job (a new file, or at most 3 bytes, or only line ends)
    unsealed,  // a record without a seal: written by hand or by an earlier version, taken as it reads
    sealed,    // a record whose seal matches its bytes
    damaged,   // a broken seal, zero bytes where a record's bytes never reached the disk, or too long
};

class BreakpointFile {
public:
    // The most a break-point file may hold to be read as a record.
    static constexpr std::size_t kContentCapacity = 65536;

    // Opens `name` for update ("r+") when it exists (a resumed job), else creates it empty ("w+").
    // Fails with "Fail creating file '%s'" when neither works, and with the in-use pair when another
    // running job holds the file. Reads what the file holds. Returns true for a resumed job.
    bool open_for_resume(const char* name);

    BreakpointContent content() const { return content_; }
    // The record's lines: what its seal covers, or the whole content when it has none.
    RecordText record_text() const { return RecordText(std::string_view(bytes_, record_bytes_)); }

    // The lines of the record, one after another (see RecordText).
    bool next_line(char* buffer, bool* whole = nullptr) { return reader_.next_line(buffer, whole); }
    bool block_line(char* buffer) { return reader_.block_line(buffer); }

    // Replaces the content by `record` (text, "\n" written as CR LF) and cuts the file to its length.
    // Cut off in between, the file holds the record followed by line ends, which readers skip.
    [[nodiscard]] bool write_record(std::string_view record);
    // The same with a record's on-disk bytes, sealed by the caller.
    [[nodiscard]] bool write_bytes(const char* bytes, std::size_t length);
    // write_bytes for a running job: a record that cannot be written ends the job with "Fail writing
    // file '%s'", since going on would leave a break point lagging ever further behind the job's
    // output; the record last written still covers all the work not yet saved.
    void save_bytes(const char* bytes, std::size_t length);

    // The copies file beside it.
    RecordCopies& copies() { return copies_; }

    // Closes the file, keeping its content.
    void close() { file_.close(); }
    // Deletes the file (durably) and closes it, then deletes the copies: 0 when the file is deleted,
    // -1 when not. The job's final record must be in the copies first.
    int finish();

    const char* name() const { return name_; }

private:
    void read_content();

    platform::File file_;
    RecordCopies copies_;
    const char* name_ = "";
    std::size_t written_ = 0;  // bytes of the file the last write left, record and padding
    char bytes_[kContentCapacity];
    char on_disk_[RecordCopies::kMaxSlotBytes];  // the record being written, padded
    std::size_t record_bytes_ = 0;
    BreakpointContent content_ = BreakpointContent::empty;
    RecordText reader_;
};

}  // namespace vorpane
