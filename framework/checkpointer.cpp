// checkpointer.cpp: the background thread that syncs a job's data file and then copies its record.
#include "framework/checkpointer.hpp"

#include <cstring>
#include <tuple>

#include "framework/messages.hpp"
#include "framework/platform/thread.hpp"
#include "framework/texts.hpp"

namespace vorpane {

void Checkpointer::start_thread(platform::File& data, const char* data_name, RecordCopies& copies,
                                uint64_t synced_so_far, platform::AutoResetEvent& lock) {
    data_ = &data;
    data_name_ = data_name;
    copies_ = &copies;
    lock_ = &lock;
    synced_.store(synced_so_far, std::memory_order_release);
    offered_size_ = 0;
    offered_serial_ = copied_serial_ = 0;
    stopping_ = false;
    running_ = platform::start_thread(thread_main, this);
    if (!running_) fail(texts::kFailStartingThread);
}

void Checkpointer::offer_bytes(const void* fields, std::size_t size, uint64_t covered) {
    std::lock_guard guard(offered_mutex_);
    std::memcpy(offered_, fields, size);
    offered_size_ = size;
    offered_covered_ = covered;
    ++offered_serial_;
}

void Checkpointer::thread_main(void* self) {
    auto& keeper = *static_cast<Checkpointer*>(self);
    while (!keeper.stopping_.load()) {
        std::ignore = keeper.wake_.wait_for(kIntervalMs);  // woken early only to stop
        if (!keeper.stopping_.load()) keeper.sync_round(false);
    }
    keeper.stopped_.set();
}

void Checkpointer::sync_round(bool last) {
    uint64_t covered;
    {
        std::lock_guard guard(offered_mutex_);
        if (offered_serial_ == copied_serial_) {
            // Nothing new since the last copy; the last round still syncs what was written after it.
            if (last && !data_->sync_data()) fail_writing(data_name_);
            return;
        }
        std::memcpy(copying_, offered_, offered_size_);
        covered = offered_covered_;
        copied_serial_ = offered_serial_;
    }
    // The record was written after the data it counts, so this sync puts all of that data on the disk:
    // only then may a copy that counts it reach the disk. A power failure before the copy's own sync
    // leaves the previous copy in the other slot, which counts less.
    if (!data_->sync_data()) fail_writing(data_name_);
    synced_.store(covered, std::memory_order_release);
    const std::size_t length = format_bytes_(format_, copying_, covered, copy_bytes_, sizeof copy_bytes_);
    if (length == 0 || !copies_->write(copy_bytes_, length)) fail_writing(copies_->name());
}

void Checkpointer::finish() {
    if (running_) {
        stopping_ = true;
        wake_.set();
        stopped_.wait();
        running_ = false;
    }
    // Everything the job wrote is on the disk, and the copies hold its last record, before the caller
    // reports it done or deletes its break point: a power failure from here on finds the job finished,
    // whatever became of the break-point file's own last writes.
    if (data_ != nullptr) sync_round(true);
}

void Checkpointer::fail_writing(const char* name) {
    // Reported like any other write failure, under the job lock so no prime line is cut in two.
    lock_->wait();
    fail(texts::kFailWritingFile, name);
}

}  // namespace vorpane
