// pending_data.cpp: the change list stays in memory (16 bytes a change); only the bytes go to the log,
// so a 1.7 GB file written in 4 KiB pieces costs about 7 MB here.
#include "tests/tools/powercut/pending_data.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/tools/powercut/file_io.hpp"

namespace powercut {

PendingData::~PendingData() {
    if (log_fd_ >= 0) close(log_fd_);
}

bool PendingData::add_write(uint64_t offset, const char* bytes, uint32_t length) {
    if (keep_bytes_) {
        if (log_fd_ < 0 && (log_fd_ = make_scratch_file(work_dir_fd_)) < 0) return false;
        if (!write_all_at(log_fd_, bytes, length, log_size_)) return false;
        log_size_ += length;
    }
    changes_.push_back({offset, length, true});
    return true;
}

void PendingData::add_resize(uint64_t size) {
    changes_.push_back({size, 0, false});
    ++resizes_;
}

bool PendingData::replay_all(int disk_fd, int content_fd) const {
    for (const Change& change : changes_) {
        if (!change.is_write) {
            if (ftruncate(disk_fd, static_cast<off_t>(change.offset_or_size)) != 0) return false;
        } else if (copy_range(content_fd, change.offset_or_size, disk_fd, change.offset_or_size, change.length) < 0) {
            return false;
        }
    }
    return true;
}

PartialReplay PendingData::replay_some(int disk_fd, std::mt19937_64& random) const {
    PartialReplay result;
    result.writes = writes();
    result.resizes = resizes_;
    result.size_before = static_cast<uint64_t>(std::max<int64_t>(file_size(disk_fd), 0));
    // Every survival is drawn before any tearing, so that one seed decides the same survivals whatever
    // the writes' lengths.
    std::vector<bool> kept(changes_.size());
    for (size_t i = 0; i < changes_.size(); ++i) kept[i] = (random() & 1) != 0;
    size_t last_kept_write = changes_.size();
    for (size_t i = 0; i < changes_.size(); ++i) {
        if (kept[i] && changes_[i].is_write) last_kept_write = i;
    }
    std::vector<char> bytes;
    uint64_t log_offset = 0;
    for (size_t i = 0; i < changes_.size(); ++i) {
        const Change& change = changes_[i];
        const uint64_t this_log_offset = log_offset;
        if (change.is_write) log_offset += change.length;
        if (!kept[i]) continue;
        if (!change.is_write) {
            ++result.resizes_kept;
            if (ftruncate(disk_fd, static_cast<off_t>(change.offset_or_size)) != 0) std::perror("powercut_fs: resize");
            continue;
        }
        ++result.writes_kept;
        uint32_t length = change.length;
        const bool torn = i == last_kept_write;
        if (torn) {
            length = change.length == 0 ? 0 : static_cast<uint32_t>(random() % change.length);
            result.torn_to = length;
            result.torn_length = change.length;
        }
        bytes.resize(length);
        if (pread(log_fd_, bytes.data(), length, static_cast<off_t>(this_log_offset)) != static_cast<ssize_t>(length) ||
            !write_all_at(disk_fd, bytes.data(), length, change.offset_or_size)) {
            std::perror("powercut_fs: replaying a write");
        }
        // The disk kept the size the write gave the file but not all of its data: the rest reads as zeros.
        const uint64_t full_end = change.offset_or_size + change.length;
        if (torn && (random() & 1) != 0 && static_cast<int64_t>(full_end) > file_size(disk_fd)) {
            if (ftruncate(disk_fd, static_cast<off_t>(full_end)) != 0) std::perror("powercut_fs: growing a torn write");
        }
    }
    result.size_after = static_cast<uint64_t>(std::max<int64_t>(file_size(disk_fd), 0));
    return result;
}

void PendingData::clear() {
    changes_.clear();
    resizes_ = 0;
    log_size_ = 0;
    if (log_fd_ >= 0 && ftruncate(log_fd_, 0) != 0) std::perror("powercut_fs: emptying a log");
}

}  // namespace powercut
