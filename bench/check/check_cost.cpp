// check_cost.cpp: the CPU time the second opinion adds to a run, replayed outside the run. Reads the
// lines of coreutils factor for every number of an interval ("n: f1 f2 ..."), so each candidate's
// verdict and the divisor trial division finds (its least prime factor) are known, then settles every
// odd candidate exactly as the workers do and times only that:
//   single: each candidate by settle_single, with its divisor or none;
//   group G: candidates with a factor below 65536 by settle_single at gathering, the others gathered
//            in groups of G and settled by settle_group with the primes as survivors.
// Usage: seq LOW HIGH | factor | check_cost single|G
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "framework/candidates.hpp"
#include "framework/verdicts.hpp"

namespace {
using vorpane::GroupSpace;

struct Candidate {
    uint64_t c;
    uint32_t divisor;  // least prime factor; 0 for a prime
};

// Never called on an honest replay: every verdict agrees with the check.
uint32_t no_reference(unsigned, uint64_t) {
    std::fprintf(stderr, "check_cost: the check disagreed with coreutils factor\n");
    std::exit(1);
}

std::vector<Candidate> read_factor_lines() {
    std::vector<Candidate> candidates;
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned long long n = 0, f = 0;
        if (std::sscanf(line, "%llu: %llu", &n, &f) != 2 || n % 2 == 0 || n < 3) continue;
        candidates.push_back({n, n == f ? 0u : static_cast<uint32_t>(f)});
    }
    // The workers examine their candidates downwards.
    std::reverse(candidates.begin(), candidates.end());
    return candidates;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seq LOW HIGH | factor | check_cost single|GROUP\n");
        return 1;
    }
    const std::vector<Candidate> candidates = read_factor_lines();
    const bool single = std::strcmp(argv[1], "single") == 0;
    const uint32_t group = single ? 1 : static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    std::vector<uint64_t> slots(group), gathered(group), settled(group), scratch(group);
    std::vector<uint8_t> listed(group);
    const GroupSpace space{slots.data(), gathered.data(), settled.data(), scratch.data(), listed.data()};

    // The least of a few replays: the machine's other load only ever adds time.
    constexpr int kReplays = 5;
    uint32_t primes = 0;
    double spent = 0;
    for (int replay = 0; replay < kReplays; ++replay) {
        primes = 0;
        const auto start = std::chrono::steady_clock::now();
        if (single) {
            for (const Candidate& c : candidates) primes += vorpane::settle_single(0, c.c, c.divisor, no_reference);
        } else {
            uint32_t count = 0;
            uint32_t survivors = 0;
            const auto settle = [&] {
                // Trial division leaves the primes of the group; the slots hold them in gathering order.
                primes += vorpane::settle_group(0, space, count, survivors, 0, no_reference);
                count = survivors = 0;
            };
            for (const Candidate& c : candidates) {
                if (c.divisor != 0 && c.divisor < 65536) {
                    std::ignore = vorpane::settle_single(0, c.c, c.divisor, no_reference);
                    continue;
                }
                gathered[count++] = c.c;
                if (c.divisor == 0) slots[survivors++] = c.c;
                if (count == group) settle();
            }
            if (count > 0) settle();
        }
        const double seconds = seconds_since(start);
        spent = replay == 0 ? seconds : std::min(spent, seconds);
    }
    std::printf("%u candidates, %u primes, check %.6f s\n", static_cast<unsigned>(candidates.size()), primes, spent);
    return 0;
}
