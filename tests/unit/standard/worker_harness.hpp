// worker_harness.hpp: runs a table worker in this process over a small table of the test's own making,
// in a fresh folder, and reads back the prime lines it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/run.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::standard::test {

// Every odd prime from 3 to `last` by a plain sieve: the small primes followed by table-file entries.
std::vector<uint32_t> odd_primes_up_to(uint32_t last);

struct Interval {
    uint64_t minimal;
    uint64_t maximum;
    uint32_t threads;
    uint32_t group;
};

// A fresh working folder made current for the test, the previous one restored afterwards.
class WorkerTest : public e2e::WorkFolder {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the configured interval with `entry` and the profile; returns the run's exit value.
    int run_interval(const Interval& interval, const RunProfile& profile, void (*entry)(void*));
    std::vector<e2e::PrimeLine> prime_lines() const;

private:
    std::filesystem::path previous_;
};

// Expects exactly the primes of the interval (by coreutils factor), each named with the thread whose
// class holds it.
void expect_primes_of(const Interval& interval, const std::vector<e2e::PrimeLine>& lines);

}  // namespace vorpane::standard::test
