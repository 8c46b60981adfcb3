// segment_check_test.cpp: the review of a buffer piece: a clean piece passes; a piece that lost or
// gained an entry is replaced by the list the check and the reference agree on, cut to the room, with
// the division resuming where an honest one would; the check alone in error keeps the division's
// entries; three different lists decide nothing. Every wanted list comes from plain remainders.
#include "tables/segment_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/unit/tables/slow_lists.hpp"

namespace vorpane::tables {
namespace {

constexpr uint32_t kFirst = 4000000001u;  // candidates from here, so `above` is kFirst - 2
constexpr uint32_t kStretch = 6000;       // candidates of the oracle's list
constexpr uint32_t kRoom = 100;
constexpr uint32_t kAllBlocks = kPaddedDivisors / kDivisorBlock;

using List = std::vector<uint32_t>;

// What trial division stored and the last candidate it examined, made from the honest list.
struct Division {
    List entries;
    uint32_t last;
};

struct Case {
    const char* name;
    CheckList check;            // the list the check sieve is asked for
    uint32_t reference_blocks;  // blocks of small primes the reference divides by
    uint32_t room;
    std::function<Division(const List&)> division;
    Verdict want;
    std::function<List(const List&)> want_kept;  // from the honest list
    std::function<uint32_t(const List&, const Division&)> want_resume;
};

List prefix(const List& l, size_t n) {
    return List(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n));
}

// A composite between two entries: where trial division might invent one.
uint32_t composite_after(const List& l, size_t i) {
    uint32_t n = l[i] + 2;
    while (slow_in_list(CheckList::primes, n)) n += 2;
    return n;
}

TEST(SegmentCheck, ReviewsByMajority) {
    const List honest = slow_list(CheckList::primes, kFirst, kFirst + 2 * (kStretch - 1));
    ASSERT_GT(honest.size(), kRoom + 2);
    const auto after_last = [](const List&, const Division& d) { return d.last + 2; };
    const auto after_room = [](const List& h) { return h[kRoom - 1] + 2; };
    const Case cases[] = {
        {"clean full buffer", CheckList::primes, kAllBlocks, kRoom,
         [](const List& h) {
             return Division{prefix(h, kRoom), h[kRoom - 1]};
         },
         Verdict::agrees, [](const List& h) { return prefix(h, kRoom); }, after_last},
        // The buffer filled one entry late: the agreed list holds one more than the room.
        {"first entry dropped", CheckList::primes, kAllBlocks, kRoom,
         [](const List& h) {
             return Division{List(h.begin() + 1, h.begin() + kRoom + 1), h[kRoom]};
         },
         Verdict::check_kept, [](const List& h) { return prefix(h, kRoom); },
         [&](const List& h, const Division&) { return after_room(h); }},
        // The buffer filled one entry early: the agreed list leaves room for the division to go on.
        {"one entry invented", CheckList::primes, kAllBlocks, kRoom,
         [](const List& h) {
             List l = prefix(h, kRoom - 1);
             l.insert(l.begin() + 5, composite_after(h, 4));
             return Division{l, h[kRoom - 2]};
         },
         Verdict::check_kept, [](const List& h) { return prefix(h, kRoom - 1); }, after_last},
        {"entry dropped where the segment ends", CheckList::primes, kAllBlocks, kRoom,
         [](const List& h) {
             List l = prefix(h, 10);
             l.erase(l.begin() + 3);
             return Division{l, h[10] - 2};
         },
         Verdict::check_kept, [](const List& h) { return prefix(h, 10); }, after_last},
        // The check asked for the factor list, the others divide by every small prime: it alone errs.
        {"the check errs", CheckList::no_factor_to_251, kAllBlocks, kRoom,
         [](const List& h) {
             return Division{prefix(h, kRoom), h[kRoom - 1]};
         },
         Verdict::division_kept, [](const List& h) { return prefix(h, kRoom); }, after_last},
        // One block of divisors lets composites through the reference: three different lists.
        {"all three differ", CheckList::primes, 1, kRoom,
         [](const List& h) {
             return Division{List(h.begin() + 1, h.begin() + kRoom + 1), h[kRoom]};
         },
         Verdict::undecided, nullptr, nullptr},
    };
    SegmentCheck check;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Division division = c.division(honest);
        List buffer(c.room, 0);
        std::copy(division.entries.begin(), division.entries.end(), buffer.begin());
        const auto stored = static_cast<uint32_t>(division.entries.size());
        const uint32_t honest_count = static_cast<uint32_t>(
            std::count_if(honest.begin(), honest.end(), [&](uint32_t n) { return n <= division.last; }));
        const Review r = check.review(c.check, prime_divisors32(), c.reference_blocks,
                                      Piece{kFirst - 2, division.last, buffer.data(), stored, c.room});
        EXPECT_EQ(r.verdict, c.want);
        EXPECT_EQ(r.division_count, stored);
        if (c.check == CheckList::primes) {
            EXPECT_EQ(r.check_count, honest_count);
        } else {
            EXPECT_GT(r.check_count, honest_count) << "the factor list holds composites too";
        }
        if (c.want == Verdict::undecided) continue;
        const List kept = c.want_kept(honest);
        ASSERT_EQ(r.kept, kept.size());
        EXPECT_EQ(prefix(buffer, r.kept), kept);
        EXPECT_EQ(r.resume, c.want_resume(honest, division));
    }
}

// An empty piece (a record opened just as its segment ended) passes untouched.
TEST(SegmentCheck, EmptyPieceAgrees) {
    SegmentCheck check;
    uint32_t buffer[1] = {0};
    const Review r =
        check.review(CheckList::primes, prime_divisors32(), kAllBlocks, Piece{kFirst, kFirst, buffer, 0, 1});
    EXPECT_EQ(r.verdict, Verdict::agrees);
    EXPECT_EQ(r.kept, 0u);
    EXPECT_EQ(r.resume, kFirst + 2);
}

}  // namespace
}  // namespace vorpane::tables
