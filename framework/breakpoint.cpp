// breakpoint.cpp: open, read, rewrite and delete a break-point file. The file holds a whole record at
// every moment, whenever the process is killed.
#include "framework/breakpoint.hpp"

#include "framework/messages.hpp"
#include "framework/texts.hpp"

namespace vorpane {

bool BreakpointFile::open_for_resume(const char* name) {
    name_ = name;
    bool resumed = file_.open(name, platform::OpenMode::update);
    if (!resumed && !file_.open(name, platform::OpenMode::create_rw)) fail(texts::kFailCreatingFile, name);
    // Two jobs sharing one break-point file would overwrite each other's records and delete the file
    // under each other; the second one stops before it reads or writes anything.
    if (!file_.try_lock_exclusive()) fail(texts::kBreakpointInUse, name);
    size_ = file_.size();
    written_ = size_ > 0 ? static_cast<size_t>(size_) : 0;
    return resumed;
}

bool BreakpointFile::next_line(char* buffer) {
    if (file_.position() >= size_ - 3) return false;
    // Line ends that run up to the end of the file hold no line: a record written over a longer one
    // leaves them until the file is cut (write_record).
    const LineResult line = read_line(file_, buffer);
    return line.length > 0 || line.terminated;
}

bool BreakpointFile::block_line(char* buffer) { return read_line(file_, buffer).terminated; }

bool BreakpointFile::write_record(std::string_view record) {
    // One page at most, written by one write at offset 0, which a kill cannot tear.
    char on_disk[4096];
    const size_t length = platform::to_crlf(record, on_disk, sizeof on_disk);
    // A record shorter than the one before it is padded with line ends up to the old length, so a kill
    // between the write and the cut leaves this record followed by line ends, never by the old
    // record's last lines, which the next start would refuse as unknown.
    size_t padded = length;
    while (padded < written_ && padded < sizeof on_disk) on_disk[padded++] = '\n';
    if (!file_.rewind() || !file_.write(on_disk, padded)) return false;
    written_ = padded;
    if (!file_.seek(static_cast<int64_t>(length)) || !file_.truncate_here()) return false;
    written_ = length;
    return true;
}

int BreakpointFile::finish() {
    // Deleted while still locked, so no other job can take the file over between the two steps.
    const int result = platform::remove_file(name_) ? 0 : -1;
    file_.close();
    return result;
}

}  // namespace vorpane
