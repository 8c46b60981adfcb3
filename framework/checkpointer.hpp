// checkpointer.hpp: makes a job's progress durable in the background, about once a second: first the
// data file is synced, then the newest record that counts no more than that data is written to the
// break point's copies and synced. The workers never wait on the disk, and a power failure leaves a
// copy that is never ahead of the data on the disk and at most about a second behind the job.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "framework/platform/event.hpp"
#include "framework/platform/file.hpp"
#include "framework/record_copies.hpp"

namespace vorpane {

class Checkpointer {
public:
    // Formats the sealed on-disk bytes of a copy from a job's record fields, with `synced` as the
    // data it counts on the disk; returns the length.
    using Format = std::size_t (*)(const void* fields, uint64_t synced, char* out, std::size_t capacity);
    static constexpr std::size_t kFieldsCapacity = 256;
    // Time between two syncs: each costs 0.5 to 4 ms of a disk's time, which a second hides.
    static constexpr uint32_t kIntervalMs = 1000;

    // Starts the background thread before the workers do. `data` is the file the records count (its
    // length in bytes or entries: `synced_so_far` is what is known to be on the disk now); `lock` is
    // the job lock, taken before a failure is reported.
    void start(platform::File& data, const char* data_name, RecordCopies& copies, Format format, uint64_t synced_so_far,
               platform::AutoResetEvent& lock);

    // Called under the job lock after a record is written: the newest state to copy, `covered` being
    // what of the data file it counts.
    void offer(const void* fields, std::size_t size, uint64_t covered);

    // The data known to be on the disk: what the records write as their "synced=" value.
    uint64_t synced() const { return synced_.load(std::memory_order_acquire); }

    // Stops the thread once the workers have ended, syncs the data file a last time and copies the
    // last record offered: afterwards everything written is on the disk, and the copies hold the
    // job's final state. Ends the process with "Fail writing file" when that fails.
    void finish();

private:
    static void thread_main(void* self);
    // Syncs the data and copies the newest record when one was offered since the last round; the last
    // round syncs the data even without one.
    void sync_round(bool last);
    [[noreturn]] void fail_writing(const char* name);

    platform::File* data_ = nullptr;
    const char* data_name_ = "";
    RecordCopies* copies_ = nullptr;
    Format format_ = nullptr;
    platform::AutoResetEvent* lock_ = nullptr;

    std::mutex offered_mutex_;  // guards the offered state; held for a copy of a few hundred bytes
    unsigned char offered_[kFieldsCapacity] = {};
    std::size_t offered_size_ = 0;
    uint64_t offered_covered_ = 0;
    uint64_t offered_serial_ = 0;  // raised by every offer
    uint64_t copied_serial_ = 0;   // of the offer last copied; the thread's own

    std::atomic<uint64_t> synced_{0};
    std::atomic<bool> stopping_{false};
    platform::AutoResetEvent wake_{false};
    platform::AutoResetEvent stopped_{false};
    bool running_ = false;
};

}  // namespace vorpane
