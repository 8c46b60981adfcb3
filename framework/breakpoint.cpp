// breakpoint.cpp: open, read, rewrite and delete a break-point file. The file holds a whole record at
// every moment, whenever the process is killed; a power failure may leave less, which the seal shows.
#include "framework/breakpoint.hpp"

#include <cerrno>
#include <cstring>
#include <tuple>

#include "framework/messages.hpp"
#include "framework/record_seal.hpp"
#include "framework/texts.hpp"

namespace vorpane {

bool BreakpointFile::open_for_resume(const char* name) {
    name_ = name;
    copies_.name_after(name);
    // Another job may create, hold or delete the file at any moment between the steps below: a file
    // that appears is never truncated (it may hold that job's record), and a lock taken on a file that
    // its holder deleted meanwhile counts for nothing, so the file is taken again.
    constexpr int kAttempts = 1000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool resumed = file_.open(name, platform::OpenMode::update);
        if (!resumed) {
            if (errno != ENOENT) fail(texts::kFailCreatingFile, name);
            if (!file_.open(name, platform::OpenMode::create_new)) {
                if (errno == EEXIST) continue;  // created by another job in between: open that one
                fail(texts::kFailCreatingFile, name);
            }
        }
        // Two jobs sharing one break-point file would overwrite each other's records and delete the
        // file under each other; the second one stops before it reads or writes anything.
        if (!file_.try_lock_exclusive()) fail(texts::kBreakpointInUse, name);
        if (!file_.is_at(name)) {
            file_.close();
            continue;
        }
        read_content();
        return resumed;
    }
    // Jobs without end creating and deleting the file under this one.
    fail(texts::kBreakpointInUse, name);
}

void BreakpointFile::read_content() {
    const int64_t size = file_.size();
    written_ = size > 0 ? static_cast<std::size_t>(size) : 0;
    record_bytes_ = 0;
    content_ = BreakpointContent::empty;
    if (size <= 0) return;
    if (static_cast<uint64_t>(size) > kContentCapacity) {
        content_ = BreakpointContent::damaged;  // no record of a job is this long
        return;
    }
    const auto length = static_cast<std::size_t>(size);
    if (!file_.read_at(0, bytes_, length)) fail(texts::kErrorReadingFile, name_);
    const Seal seal = check_seal(bytes_, length);
    record_bytes_ = seal.record_bytes;
    reader_ = RecordText(std::string_view(bytes_, record_bytes_));
    switch (seal.state) {
        case SealState::sealed: content_ = BreakpointContent::sealed; return;
        case SealState::broken: content_ = BreakpointContent::damaged; return;
        case SealState::none: break;
    }
    // Zeros stand where the bytes of a record never reached the disk, though its length did.
    if (std::memchr(bytes_, '\0', length) != nullptr) {
        content_ = BreakpointContent::damaged;
        return;
    }
    char line[kLineBuffer];
    RecordText probe = record_text();
    content_ = probe.next_line(line) ? BreakpointContent::unsealed : BreakpointContent::empty;
}

bool BreakpointFile::write_record(std::string_view record) {
    char on_disk[4096];
    const size_t length = platform::to_crlf(record, on_disk, sizeof on_disk);
    return write_bytes(on_disk, length);
}

bool BreakpointFile::write_bytes(const char* bytes, std::size_t length) {
    // One write at offset 0, which a kill cannot tear while the record is one page (every run of up to
    // about a hundred workers); a longer record torn by a kill fails its seal, and the start takes the
    // copy instead.
    char* const on_disk = on_disk_;
    if (length > sizeof on_disk_) return false;
    std::memcpy(on_disk, bytes, length);
    // A record shorter than the one before it is padded with line ends up to the old length, so a kill
    // between the write and the cut leaves this record followed by line ends, never by the old
    // record's last lines, which the next start would take for a damaged or unknown record.
    size_t padded = length;
    while (padded < written_ && padded < sizeof on_disk_) on_disk[padded++] = '\n';
    if (!file_.write_at(0, on_disk, padded)) return false;
    written_ = padded;
    // The file is cut only when the record got shorter: a record of the same length needs one write.
    if (padded > length) {
        if (!file_.truncate_at(static_cast<int64_t>(length))) return false;
        written_ = length;
    }
    return true;
}

void BreakpointFile::save_bytes(const char* bytes, std::size_t length) {
    if (!write_bytes(bytes, length)) fail(texts::kFailWritingFile, name_);
}

int BreakpointFile::finish() {
    // The break-point file goes first, and its removal is made durable before the copies go: until
    // then the copies hold the job's final record (the caller finished the checkpointer), so a power
    // failure in between finds the job finished, not a damaged break point with nothing behind it.
    // Copies left without their break-point file are ignored: they belong to an earlier job.
    // Deleted while still locked, so no other job can take the file over between the two steps.
    const int result = platform::remove_file(name_) ? 0 : -1;
    file_.close();
    // The copies' removal is made durable too, so a power cut right after a clean end leaves no stray
    // copy (a stray one would be ignored, but it is a file the user did not expect).
    if (result == 0 && platform::sync_folder_of(name_) && copies_.remove()) std::ignore = platform::sync_folder_of(name_);
    return result;
}

}  // namespace vorpane
