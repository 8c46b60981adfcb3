// result_tail.hpp: what a resumed job reads of the result file behind its break point: whether the
// lines a record counts are on the disk whole, which primes the cut-off run listed after that record
// (so that the resumed run does not list them twice), and the damage a power failure left there (a
// line cut short, zeros where a write never reached the disk), which the job removes.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/platform/file.hpp"
#include "framework/result_lines.hpp"

namespace vorpane {

// Whether the file is at least `end` bytes long and its bytes from `from` to `end` are whole lines:
// no zero byte, no blanked line, the last one ending at `end`.
bool holds_whole_lines(platform::File& results, uint64_t from, uint64_t end);

struct ByteSpan {
    uint64_t begin;
    uint64_t end;
};

struct ResultTail {
    std::vector<PrimeLineFields> listed;  // the whole prime lines from the scan's start on
    // Damaged lines followed by whole lines: their text (not their line end) is blanked, so that
    // nothing in them passes for a number while the lines after them stay where they are.
    std::vector<ByteSpan> to_blank;
    uint64_t size = 0;           // the file's length
    uint64_t keep = 0;           // its length without the damage at its end: what stays when it is cut there
    uint64_t damaged_bytes = 0;  // in the lines to blank and in the cut end
};

// Reads the file from `from` to its end.
ResultTail scan_tail(platform::File& results, uint64_t from);

// Blanks the damaged lines and cuts the damage at the end, through a handle opened for update; true
// when every change was made.
[[nodiscard]] bool repair_tail(platform::File& results, const ResultTail& tail);

}  // namespace vorpane
