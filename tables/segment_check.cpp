// segment_check.cpp: the review of a buffer piece. A clean piece costs one sieve and one pass over its
// entries; only a disagreement runs the reference and compares the three lists whole.
#include "tables/segment_check.hpp"

namespace vorpane::tables {

namespace {
// Entries of the reference per call: the lists are compared as streams, since a list may be longer
// than the buffer it was meant for.
constexpr uint32_t kReferenceSlice = 4096;

// Each list read in ascending order; 0, never an entry, after the last one.
class DivisionReader {
  public:
    DivisionReader(const uint32_t* entries, uint32_t n) : entries_(entries), n_(n) {}
    uint32_t next() { return at_ < n_ ? entries_[at_++] : 0; }

  private:
    const uint32_t* entries_;
    uint32_t n_;
    uint32_t at_ = 0;
};

class ReferenceReader {
  public:
    ReferenceReader(const Divisors32& d, uint32_t blocks, uint32_t first, uint32_t count, uint32_t* slice)
        : d_(d), blocks_(blocks), next_(first), left_(count), slice_(slice) {}

    uint32_t next() {
        while (at_ == size_) {
            if (left_ == 0) return 0;
            uint32_t consumed = 0;
            size_ = sieve32_portable(next_, left_, d_, blocks_, slice_, kReferenceSlice, &consumed);
            next_ += 2 * consumed;
            left_ -= consumed;
            at_ = 0;
        }
        return slice_[at_++];
    }

  private:
    const Divisors32& d_;
    uint32_t blocks_;
    uint32_t next_;
    uint32_t left_;
    uint32_t* slice_;
    uint32_t size_ = 0;
    uint32_t at_ = 0;
};
}  // namespace

SegmentCheck::SegmentCheck() : reference_(new uint32_t[kReferenceSlice]) {}

Review SegmentCheck::review(CheckList list, const Divisors32& d, uint32_t blocks, const Piece& piece) {
    const uint32_t count = piece.last > piece.above ? (piece.last - piece.above) / 2 : 0;
    sieve_.sieve(list, piece.above + 2, count);
    if (sieve_.holds_exactly(piece.entries, piece.stored)) {
        return {Verdict::agrees, piece.stored, piece.stored, piece.stored, piece.last + 2};
    }
    return decide(d, blocks, piece, count);
}

Review SegmentCheck::decide(const Divisors32& d, uint32_t blocks, const Piece& piece, uint32_t count) {
    DivisionReader division(piece.entries, piece.stored);
    CheckSieve::Reader check(sieve_);
    ReferenceReader reference(d, blocks, piece.above + 2, count, reference_.get());
    bool division_check = true;
    bool division_reference = true;
    bool check_reference = true;
    for (;;) {
        const uint32_t a = division.next();
        const uint32_t b = check.next();
        const uint32_t c = reference.next();
        division_check = division_check && a == b;
        division_reference = division_reference && a == c;
        check_reference = check_reference && b == c;
        if (a == 0 && b == 0 && c == 0) break;
    }
    Review r{Verdict::undecided, piece.stored, sieve_.survivors(), piece.stored, piece.last + 2};
    if (division_check || division_reference) {
        r.verdict = division_check ? Verdict::agrees : Verdict::division_kept;
        return r;
    }
    if (!check_reference) return r;
    r.verdict = Verdict::check_kept;
    CheckSieve::Reader again(sieve_);
    r.kept = 0;
    for (uint32_t e = 0; r.kept < piece.room && (e = again.next()) != 0;) piece.entries[r.kept++] = e;
    // The room filled: an honest division stops right after the entry that fills it.
    if (r.kept == piece.room && r.kept > 0) r.resume = piece.entries[r.kept - 1] + 2;
    return r;
}

}  // namespace vorpane::tables
