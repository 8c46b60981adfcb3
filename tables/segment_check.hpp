// segment_check.hpp: what the table job does with a buffer before anyone may write it: the trial
// division's entries against the check sieve's list of the same candidates and, when the two differ,
// the portable reference as the third voice, whose majority decides.
#pragma once

#include <cstdint>
#include <memory>

#include "tables/check_sieve.hpp"
#include "tables/divides32.hpp"

namespace vorpane::tables {

// The part of a buffer not checked yet: the odd candidates above `above` up to `last`, and what trial
// division stored for them, in room for `room` entries.
struct Piece {
    uint32_t above;
    uint32_t last;
    uint32_t* entries;
    uint32_t stored;
    uint32_t room;
};

enum class Verdict {
    agrees,         // the check finds the entries trial division stored
    division_kept,  // the check differs, the reference sides with trial division
    check_kept,     // the reference sides with the check: its list replaced the entries
    undecided,      // no two of the three agree
};

struct Review {
    Verdict verdict;
    uint32_t division_count;  // entries trial division stored
    uint32_t check_count;     // entries the check sieve finds among the same candidates
    uint32_t kept;            // entries the piece holds now
    // The candidate trial division goes on with: after `last`, or, when the kept list holds more than
    // the room, right after the entry that filled it, as an honest division would have stopped there.
    uint32_t resume;
};

// One worker's check; all its memory is taken at construction, before the workers start.
class SegmentCheck {
  public:
    SegmentCheck();

    // `d` and `blocks` are what trial division used, for the reference.
    Review review(CheckList list, const Divisors32& d, uint32_t blocks, const Piece& piece);

  private:
    Review decide(const Divisors32& d, uint32_t blocks, const Piece& piece, uint32_t count);

    CheckSieve sieve_;
    std::unique_ptr<uint32_t[]> reference_;  // the reference's entries, a slice at a time
};

}  // namespace vorpane::tables
