// progress_lines.cpp: fixed arrays only, since the lines arrive while the workers run.
#include "framework/progress_lines.hpp"

#include <cstring>

namespace vorpane {

bool ProgressLines::keep(unsigned slot, const char* line, uint32_t now) {
    if (slot >= kMaxWorkers) slot = kMaxWorkers - 1;
    std::strncpy(line_[slot], line, kLineBytes - 1);
    line_[slot][kLineBytes - 1] = '\0';
    if (!kept_[slot]) {
        kept_[slot] = true;
        queue_[queued_++] = slot;
    }
    newest_ = slot;
    // Unsigned differences, so a tick that wraps still measures the interval.
    return !shown_once_ || now - last_shown_ >= kIntervalMs;
}

std::size_t ProgressLines::take(char* out, std::size_t capacity, uint32_t now) {
    std::size_t used = 0;
    const auto append = [&](uint32_t slot) {
        const std::size_t length = std::strlen(line_[slot]);
        if (used + length <= capacity) {
            std::memcpy(out + used, line_[slot], length);
            used += length;
        }
        kept_[slot] = false;
    };
    if (queued_ == 0) return 0;
    // The newest last: it is the one a console keeps in view, the same as without holding back.
    for (uint32_t i = 0; i < queued_; ++i) {
        if (queue_[i] != newest_) append(queue_[i]);
    }
    append(newest_);
    queued_ = 0;
    shown_once_ = true;
    last_shown_ = now;
    return used;
}

}  // namespace vorpane
