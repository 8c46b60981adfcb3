// worker_harness.cpp: the in-process run of a table worker for the unit tests.
#include "tests/unit/standard/worker_harness.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "framework/settings.hpp"
#include "framework/small_primes.hpp"

namespace vorpane::standard::test {

std::vector<uint32_t> odd_primes_up_to(uint32_t last) {
    // Sized in uint64_t so that last + 1 cannot overflow when last is the largest uint32_t.
    std::vector<bool> composite(uint64_t{last} + 1, false);
    std::vector<uint32_t> primes;
    // Only odd numbers are sieved, so 2 is never listed; for last = 10 the result is 3, 5, 7.
    for (uint64_t i = 3; i <= last; i += 2) {
        if (composite[i]) continue;
        primes.push_back(static_cast<uint32_t>(i));
        // j begins at i * i in 64 bits, and the 2 * i step skips even multiples, which are never
        // read.
        for (uint64_t j = i * i; j <= last; j += 2 * i) composite[j] = true;
    }
    return primes;
}

void WorkerTest::SetUp() {
    e2e::WorkFolder::SetUp();
    previous_ = std::filesystem::current_path();
    // Relative file names such as "calvor.txt" and "tiny.dat" then land in the work folder.
    std::filesystem::current_path(dir);
}

void WorkerTest::TearDown() {
    // The old directory is restored before the base TearDown so the folder is not removed while it
    // is the current directory.
    std::filesystem::current_path(previous_);
    e2e::WorkFolder::TearDown();
}

// Fills the global settings from the interval, then runs the driver steps in order and returns
// finish_run's exit value.
int WorkerTest::run_interval(const Interval& interval, const RunProfile& profile, void (*entry)(void*)) {
    Settings& s = settings();
    s.threads = interval.threads;
    s.group = interval.group;
    // A checkpoint value of 1 is set for every run.
    s.checkpoint = 1;
    s.minimal = interval.minimal;
    s.maximum = interval.maximum;
    percent_scale() = 1.0;
    run().two_listed = false;  // one process runs many intervals here
    std::ignore = small_primes();
    prepare_range(profile);
    resume_or_create();
    open_results();
    run_workers(entry);
    return finish_run();
}

std::vector<e2e::PrimeLine> WorkerTest::prime_lines() const {
    int malformed = 0;
    auto lines = e2e::parse_prime_lines(e2e::read_file(dir / "calvor.txt"), &malformed);
    // Any line the parser cannot read fails the calling test.
    EXPECT_EQ(malformed, 0);
    return lines;
}

void expect_primes_of(const Interval& interval, const std::vector<e2e::PrimeLine>& lines) {
    // min and max let an interval give its bounds in either order.
    const uint64_t low = std::min(interval.minimal, interval.maximum);
    const uint64_t high = std::max(interval.minimal, interval.maximum);
    std::vector<uint64_t> listed;
    for (const auto& line : lines) listed.push_back(line.prime);
    std::sort(listed.begin(), listed.end());
    // The sorted list must equal the oracle's primes exactly, so a missing, extra or repeated
    // prime fails.
    EXPECT_EQ(listed, e2e::oracle_primes(low, high)) << "primes of [" << low << ", " << high << "]";
    // Thread k examines top - 2k, top - 2k - 2T, ...: the class of an odd prime names its thread.
    const uint64_t top = high % 2 == 1 ? high : high - 1;
    for (const auto& line : lines) {
        // 2 is skipped because it is even and falls outside this odd class.
        if (line.prime == 2) continue;
        EXPECT_EQ(line.thread, (top - line.prime) / 2 % interval.threads + 1) << line.prime;
    }
}

}  // namespace vorpane::standard::test
