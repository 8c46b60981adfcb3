// checkpointer.hpp: makes a job's progress durable in the background, about once a second: first the
// data file is synced, then the newest record that counts no more than that data is written to the
// break point's copies and synced. The workers never wait on the disk, and a power failure leaves a
// copy that is never ahead of the data on the disk and at most about a second behind the job.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "framework/platform/event.hpp"
#include "framework/platform/file.hpp"
#include "framework/record_copies.hpp"

namespace vorpane {

class Checkpointer {
public:
    // Formats the sealed on-disk bytes of a copy from a job's record, with `synced` as the data it
    // counts on the disk; returns the length.
    template <typename Record>
    using Format = std::size_t (*)(const Record& record, uint64_t synced, char* out, std::size_t capacity);
    // The largest record a job may hand over: a 64-bit run's with a position and a bound for each of
    // its workers. A larger record type does not compile.
    static constexpr std::size_t kFieldsCapacity = 16384;
    // Time between two syncs: each costs 0.5 to 4 ms of a disk's time, which a second hides.
    static constexpr uint32_t kIntervalMs = 1000;

    // Starts the background thread before the workers do. `data` is the file the records count (its
    // length in bytes or entries: `synced_so_far` is what is known to be on the disk now); `lock` is
    // the job lock, taken before a failure is reported. Every record offered is a `Record`.
    template <typename Record>
    void start(platform::File& data, const char* data_name, RecordCopies& copies, Format<Record> format,
               uint64_t synced_so_far, platform::AutoResetEvent& lock) {
        static_assert(sizeof(Record) <= kFieldsCapacity, "a record must fit the checkpointer's copy");
        static_assert(std::is_trivially_copyable_v<Record>, "a record is copied as bytes");
        format_ = reinterpret_cast<AnyFormat>(format);
        format_bytes_ = [](AnyFormat any, const void* fields, uint64_t synced, char* out, std::size_t capacity) {
            return reinterpret_cast<Format<Record>>(any)(*static_cast<const Record*>(fields), synced, out, capacity);
        };
        start_thread(data, data_name, copies, synced_so_far, lock);
    }

    // Called under the job lock after a record is written: the newest state to copy, `covered` being
    // what of the data file it counts. The record is of the type `start` was given.
    template <typename Record>
    void offer(const Record& record, uint64_t covered) {
        static_assert(sizeof(Record) <= kFieldsCapacity, "a record must fit the checkpointer's copy");
        offer_bytes(&record, sizeof record, covered);
    }

    // The data known to be on the disk: what the records write as their "synced=" value.
    uint64_t synced() const { return synced_.load(std::memory_order_acquire); }

    // Stops the thread once the workers have ended, syncs the data file a last time and copies the
    // last record offered: afterwards everything written is on the disk, and the copies hold the
    // job's final state. Ends the process with "Fail writing file" when that fails.
    void finish();

private:
    using AnyFormat = void (*)();
    using FormatBytes = std::size_t (*)(AnyFormat format, const void* fields, uint64_t synced, char* out,
                                        std::size_t capacity);
    void start_thread(platform::File& data, const char* data_name, RecordCopies& copies, uint64_t synced_so_far,
                      platform::AutoResetEvent& lock);
    void offer_bytes(const void* fields, std::size_t size, uint64_t covered);
    static void thread_main(void* self);
    // Syncs the data and copies the newest record when one was offered since the last round; the last
    // round syncs the data even without one.
    void sync_round(bool last);
    [[noreturn]] void fail_writing(const char* name);

    platform::File* data_ = nullptr;
    const char* data_name_ = "";
    RecordCopies* copies_ = nullptr;
    AnyFormat format_ = nullptr;
    FormatBytes format_bytes_ = nullptr;
    platform::AutoResetEvent* lock_ = nullptr;

    std::mutex offered_mutex_;  // guards the offered state; held for a copy of a few hundred bytes
    alignas(8) unsigned char offered_[kFieldsCapacity] = {};
    alignas(8) unsigned char copying_[kFieldsCapacity] = {};  // the thread's own copy of the offered record
    char copy_bytes_[RecordCopies::kMaxSlotBytes] = {};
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
