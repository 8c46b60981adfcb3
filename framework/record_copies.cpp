// record_copies.cpp: the two-slot copies file of a break point.
#include "framework/record_copies.hpp"

#include "framework/record_seal.hpp"

#include <cerrno>
#include <cstring>

namespace vorpane {

void RecordCopies::name_after(const char* breakpoint_name) {
    const std::size_t length = std::strlen(breakpoint_name);
    if (length + 1 > sizeof name_ || length < 1) {
        name_[0] = '\0';
        return;
    }
    std::memcpy(name_, breakpoint_name, length + 1);
    name_[length - 1] = '_';  // "calvor.chk" -> "calvor.ch_"
}

void RecordCopies::load() {
    slot_bytes_[0] = slot_bytes_[1] = 0;
    platform::File in;
    if (name_[0] == '\0' || !in.open(name_, platform::OpenMode::read)) return;
    const int64_t size = in.size();
    for (unsigned k = 0; k < kSlots; ++k) {
        const int64_t from = static_cast<int64_t>(k * slot_stride_);
        if (size <= from) break;
        const auto stride = static_cast<int64_t>(slot_stride_);
        const auto bytes = static_cast<std::size_t>(size - from < stride ? size - from : stride);
        if (in.read_at(from, slots_[k], bytes)) slot_bytes_[k] = bytes;
    }
}

bool RecordCopies::write(const char* bytes, std::size_t length) {
    if (length > slot_stride_ || name_[0] == '\0') return false;
    if (!file_.is_open()) {
        const bool existed = !fresh_ && file_.open(name_, platform::OpenMode::update);
        if (!existed && ((!fresh_ && errno != ENOENT) || !file_.open(name_, platform::OpenMode::create_rw))) {
            return false;
        }
        fresh_ = false;
        // The name first: a copy whose file a power failure forgets would be no copy.
        if (!existed && (!file_.sync_data() || !platform::sync_folder_of(name_))) return false;
    }
    if (!file_.write_at(static_cast<int64_t>(next_slot_ * slot_stride_), bytes, length)) return false;
    // The slot is on the disk before the other one is written again: a power failure while writing
    // either slot leaves the other whole.
    if (!file_.sync_data()) return false;
    next_slot_ = (next_slot_ + 1) % kSlots;
    return true;
}

bool RecordCopies::remove() {
    file_.close();
    return name_[0] == '\0' || platform::remove_file(name_) || errno == ENOENT;
}

bool holds_a_sealed_copy(const RecordCopies& copies) {
    for (unsigned k = 0; k < RecordCopies::kSlots; ++k) {
        const std::string_view bytes = copies.slot(k);
        if (check_seal(bytes.data(), bytes.size()).state == SealState::sealed) return true;
    }
    return false;
}

}  // namespace vorpane
