// pending_data.hpp: one file's data changes made since its last sync, in the order they were made, so
// that a sync replays them all onto the disk file and a power cut replays a random part of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace powercut {

// What a power cut left of one file's pending changes.
struct PartialReplay {
    size_t writes_kept = 0, writes = 0;
    size_t resizes_kept = 0, resizes = 0;
    std::optional<uint32_t> torn_to;  // bytes kept of the last kept write, when one was kept
    uint32_t torn_length = 0;         // that write's length
    uint64_t size_before = 0, size_after = 0;
};

class PendingData {
public:
    // With `keep_bytes`, every write's bytes go to a scratch log in `work_dir_fd`: a power cut that
    // keeps some writes needs the bytes each one wrote, which later writes may have overwritten.
    PendingData(int work_dir_fd, bool keep_bytes) : work_dir_fd_(work_dir_fd), keep_bytes_(keep_bytes) {}
    ~PendingData();
    PendingData(const PendingData&) = delete;
    PendingData& operator=(const PendingData&) = delete;

    // False with errno set when the log cannot take the bytes.
    bool add_write(uint64_t offset, const char* bytes, uint32_t length);
    void add_resize(uint64_t size);

    bool empty() const { return changes_.empty(); }
    size_t writes() const { return changes_.size() - resizes_; }
    size_t resizes() const { return resizes_; }

    // Replays every change onto `disk_fd`. The bytes come from `content_fd`, the file's current content:
    // each byte's last writer left it there, and later changes that hide it replay after it.
    bool replay_all(int disk_fd, int content_fd) const;

    // Replays each change with probability 1/2, in order; the last kept write is torn to a random
    // prefix, and half the time still grows the file to its full end. Needs the bytes log.
    PartialReplay replay_some(int disk_fd, std::mt19937_64& random) const;

    // Forgets every change (they were made durable, or the file left the disk).
    void clear();

private:
    struct Change {
        uint64_t offset_or_size;  // a write's offset, a resize's new size
        uint32_t length;          // a write's length
        bool is_write;
    };
    int work_dir_fd_;
    bool keep_bytes_;
    int log_fd_ = -1;
    uint64_t log_size_ = 0;
    size_t resizes_ = 0;
    std::vector<Change> changes_;
};

}  // namespace powercut
