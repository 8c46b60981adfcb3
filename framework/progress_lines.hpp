// progress_lines.hpp: the progress lines of a job kept back between two showings, so that a console,
// slow with many small writes, never sets the pace of a run: at most one showing per interval, and
// the newest line of every thread is kept until it is shown, so none is lost, only less often seen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/settings.hpp"

namespace vorpane {

class ProgressLines {
public:
    // About ten showings a second: still a moving display, and a console takes that at any speed.
    static constexpr uint32_t kIntervalMs = 100;
    // A progress line is one short line: the longest format with the largest values is 64 bytes.
    static constexpr std::size_t kLineBytes = 128;
    // Room for every slot's line.
    static constexpr std::size_t kShownBytes = kMaxWorkers * kLineBytes;

    // Keeps `line` as the newest of `slot` (a thread; cut to kLineBytes - 1 bytes); true when the
    // kept lines are due at `now`: the first line ever, or an interval after the last showing.
    bool keep(unsigned slot, const char* line, uint32_t now);

    // Moves every kept line into `out`, the newest of all last, and counts `now` as a showing.
    // Returns the length; 0 when nothing was kept.
    std::size_t take(char* out, std::size_t capacity, uint32_t now);

    bool empty() const { return queued_ == 0; }

private:
    char line_[kMaxWorkers][kLineBytes] = {};
    bool kept_[kMaxWorkers] = {};
    // The slots with a kept line, in the order they were first kept since the last showing.
    uint32_t queue_[kMaxWorkers] = {};
    uint32_t queued_ = 0;
    uint32_t newest_ = 0;
    bool shown_once_ = false;
    uint32_t last_shown_ = 0;
};

}  // namespace vorpane
