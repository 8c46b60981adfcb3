// check_sieve.hpp: the table job's second opinion on a run of candidates: a sieve of Eratosthenes over
// the odd numbers, one bit each, that shares nothing with the trial division (sieve32_*) but the table
// of small primes, so a fault of the one is not repeated by the other.
#pragma once

#include <cstdint>
#include <memory>

#include "tables/check_survivors.hpp"

namespace vorpane::tables {

// The list a table file holds: the primes, or the numbers with no prime factor up to 251.
enum class CheckList { primes, no_factor_to_251 };

class CheckSieve {
  public:
    // A whole segment of the table job: 4194304 numbers, half of them odd.
    static constexpr uint32_t kMaxCandidates = 2097152;

    // Takes all the memory the sieve uses (320 KiB, and the shared patterns on the first call), so
    // that the workers of the job allocate nothing.
    CheckSieve();

    // Sieves the odd candidates first, first + 2, ... (`count` of them, at most kMaxCandidates). The
    // candidates must lie above the largest small prime (first > 65521, odd, and the last below 2^32),
    // as the table job's do: no candidate is then itself one of the primes it is sieved by.
    void sieve(CheckList list, uint32_t first, uint32_t count);

    // The candidates of the last sieve that belong to the list.
    uint32_t survivors() const;
    // Whether `entries` (ascending, `n` of them) are exactly the survivors of the last sieve.
    bool holds_exactly(const uint32_t* entries, uint32_t n) const;

    // The survivors of the last sieve in ascending order; next() gives 0 after the last one.
    class Reader {
      public:
        explicit Reader(const CheckSieve& sieve) : sieve_(sieve) {}
        uint32_t next();

      private:
        const CheckSieve& sieve_;
        uint32_t word_ = 0;  // the next word to read
        uint64_t left_ = 0;  // survivors of the word before it not yet given, one bit each
    };

  private:
    void mark_by_patterns(uint32_t bytes);
    void cross_off_primes_from_257();

    std::unique_ptr<uint64_t[]> bits_;     // bit i set: first + 2i is not in the list
    std::unique_ptr<uint32_t[]> scratch_;  // for holds_exactly
    SurvivorsMatch match_;                 // the version this CPU runs
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    uint32_t words_ = 0;
};

}  // namespace vorpane::tables
