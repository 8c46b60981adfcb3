// packed_sieve.hpp: the walk of the vector sieves, over a variant's `Ops`. Every vector of candidates
// meets the first 16 divisors without a branch (these reject about three in four odd numbers); the
// survivors are packed in order, with their numbers in the call, and taken a full vector at a time
// against the rest of the first 64 divisors the same way (together four in five), which halves those
// steps; the few left then go through the remaining blocks one candidate at a time. Entries are
// stored in candidate order and the buffer stops right after the candidate that fills it.
//
// `Ops` supplies kLanes (8 or 16), Vec, candidates(base) (base, base + 2, ... in the lanes),
// numbers(i) (i, i + 1, ...), load(p), misses(n, d, from, to) (the lanes no divisor of [from, to)
// divides, as bits), pack(dst, v, bits) (the lanes in bits stored in order from dst; it may write up
// to kLanes entries), store(dst, v, bits) (the same, writing no more than those lanes) and
// divided_later(value, d, from, blocks).
//
// Included only by the vector files, each under its own -m flags: everything here has internal
// linkage and no standard-library template is used.
#pragma once

#include <cstdint>

#include "tables/divides32.hpp"

namespace vorpane::tables {
namespace {

template <class Ops>
class PackedSieve {
  public:
    PackedSieve(const Divisors32& d, uint32_t blocks, uint32_t* out, uint32_t capacity)
        : d_(d), blocks_(blocks), out_(out), capacity_(capacity) {
        prefilter_blocks_ = blocks < kPrefilterBlocks ? blocks : kPrefilterBlocks;
        // Padding lanes divide nothing; leaving them out of the prefilter saves a fifth of its steps.
        prefilter_ = prefilter_blocks_ * kDivisorBlock;
        while (prefilter_ > 0 && d.limit[prefilter_ - 1] == 0) --prefilter_;
        first_block_end_ = prefilter_ < kDivisorBlock ? prefilter_ : kDivisorBlock;
    }

    uint32_t run(uint32_t first, uint32_t count, uint32_t* consumed) {
        uint32_t i = 0;
        for (; i < count && stored_ < capacity_ && !full_; i += Ops::kLanes) {
            const uint32_t lanes = count - i < Ops::kLanes ? count - i : Ops::kLanes;
            // Lanes past the last candidate may wrap past 2^32; they are masked off.
            const auto n = Ops::candidates(first + 2 * i);
            const uint32_t alive = Ops::misses(n, d_, 0, first_block_end_) & lane_mask(lanes);
            Ops::pack(value_ + staged_, n, alive);
            Ops::pack(index_ + staged_, Ops::numbers(i), alive);
            staged_ += static_cast<uint32_t>(__builtin_popcount(alive));
            if (staged_ >= kStaged) drain(false);
        }
        if (stored_ < capacity_ && !full_) drain(true);
        *consumed = full_ ? filled_at_ + 1 : (i < count ? i : count);
        return stored_;
    }

  private:
    static constexpr uint32_t kPrefilterBlocks = 4;
    // Survivors of the first block gathered before they are handed on, a vector at a time.
    static constexpr uint32_t kStaged = 256;

    static uint32_t lane_mask(uint32_t lanes) { return (1u << lanes) - 1; }  // lanes <= 16

    // The rest of the prefilter and the later blocks for the staged candidates [at, at + lanes),
    // then the output.
    void finish(uint32_t at, uint32_t lanes) {
        const auto n = Ops::load(value_ + at);
        uint32_t alive = Ops::misses(n, d_, first_block_end_, prefilter_) & lane_mask(lanes);
        if (blocks_ > prefilter_blocks_) {
            for (uint32_t left = alive; left != 0; left &= left - 1) {
                const auto lane = static_cast<uint32_t>(__builtin_ctz(left));
                if (Ops::divided_later(value_[at + lane], d_, prefilter_blocks_, blocks_)) {
                    alive &= ~(1u << lane);
                }
            }
        }
        const auto survivors = static_cast<uint32_t>(__builtin_popcount(alive));
        if (survivors > 0 && survivors >= capacity_ - stored_) {
            // Stop right after the candidate that fills the buffer.
            uint32_t keep = alive;
            for (uint32_t k = 1; k < capacity_ - stored_; ++k) keep &= keep - 1;
            const auto lane = static_cast<uint32_t>(__builtin_ctz(keep));
            alive &= (2u << lane) - 1;
            full_ = true;
            filled_at_ = index_[at + lane];
        }
        Ops::store(out_ + stored_, n, alive);
        stored_ += static_cast<uint32_t>(__builtin_popcount(alive));
    }

    // Finishes the staged candidates a full vector at a time, or all of them; keeps the rest in front.
    void drain(bool all) {
        uint32_t at = 0;
        for (; !full_ && at < staged_ && (all || staged_ - at >= Ops::kLanes); at += Ops::kLanes) {
            finish(at, staged_ - at < Ops::kLanes ? staged_ - at : Ops::kLanes);
        }
        const uint32_t left = full_ || at >= staged_ ? 0 : staged_ - at;
        for (uint32_t k = 0; k < left; ++k) {
            value_[k] = value_[at + k];
            index_[k] = index_[at + k];
        }
        staged_ = left;
    }

    const Divisors32& d_;
    uint32_t blocks_;
    uint32_t* out_;
    uint32_t capacity_;
    uint32_t prefilter_blocks_ = 0;
    uint32_t prefilter_ = 0;
    uint32_t first_block_end_ = 0;  // the prefilter's divisors tried before packing
    uint32_t stored_ = 0;
    bool full_ = false;
    uint32_t filled_at_ = 0;  // when full: the number of the candidate that filled the buffer
    // Room for a vector packed after kStaged - 1 entries, and for reading a whole vector from there.
    alignas(64) uint32_t value_[kStaged + 32];
    alignas(64) uint32_t index_[kStaged + 32];
    uint32_t staged_ = 0;
};

}  // namespace
}  // namespace vorpane::tables
