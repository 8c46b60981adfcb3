// breakpoint.cpp: open, read, rewrite and delete a break-point file. The file holds a whole record at
// every moment, whenever the process is killed.
#include "framework/breakpoint.hpp"

#include <cerrno>
#include <cstring>

#include "framework/messages.hpp"
#include "framework/texts.hpp"

namespace vorpane {

bool BreakpointFile::open_for_resume(const char* name) {
    name_ = name;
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
        size_ = file_.size();
        written_ = size_ > 0 ? static_cast<size_t>(size_) : 0;
        return resumed;
    }
    // Jobs without end creating and deleting the file under this one.
    fail(texts::kBreakpointInUse, name);
}

namespace {
bool read_whole_line(platform::File& file, char* buffer) {
    const LineResult line = read_line(file, buffer);
    return line.terminated && std::strlen(buffer) == line.length;
}
}  // namespace

bool BreakpointFile::next_line(char* buffer, bool* whole) {
    if (file_.position() >= size_ - 3) return false;
    // Line ends that run up to the end of the file hold no line: a record written over a longer one
    // leaves them until the file is cut (write_record).
    const LineResult line = read_line(file_, buffer);
    if (line.length == 0 && !line.terminated) return false;
    if (whole != nullptr) *whole = line.terminated && std::strlen(buffer) == line.length;
    return true;
}

bool BreakpointFile::block_line(char* buffer) { return read_whole_line(file_, buffer); }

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

void BreakpointFile::save_record(std::string_view record) {
    if (!write_record(record)) fail(texts::kFailWritingFile, name_);
}

int BreakpointFile::finish() {
    // Deleted while still locked, so no other job can take the file over between the two steps.
    const int result = platform::remove_file(name_) ? 0 : -1;
    file_.close();
    return result;
}

}  // namespace vorpane
