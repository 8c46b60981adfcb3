// worker_test.cpp: the full-memory worker over a small table of odd primes up to 1000003, on intervals
// where a fault shows directly: the table's own range, squares of its first and last entries, small
// numbers and 2; checked against coreutils factor.
#include <gtest/gtest.h>

#include "standard/divisor_table.hpp"
#include "standard/worker.hpp"
#include "tests/unit/standard/worker_harness.hpp"

namespace vorpane::standard::test {
namespace {

constexpr uint32_t kLastEntry = 1000003;  // a prime; candidates up to its square are covered

class FullMemoryWorker : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        static const std::vector<uint32_t> table = odd_primes_up_to(kLastEntry);
        divisor_table() = {table.data(), static_cast<uint32_t>(table.size())};
        profile_ = {.program_name = "calvor.exe",
                    .breakpoint_name = "calvor.chk",
                    .announcement = {"", ""},
                    .initial_n = static_cast<uint32_t>(table.size() - 1),
                    .n_acceptable = index_acceptable,
                    .n_square = index_square};
    }
    RunProfile profile_{};
};

struct Case {
    const char* what;
    Interval interval;
};

// Squares of table entries: 65521 is the last small prime, 65537 the first file entry.
constexpr uint64_t kLastSquare = uint64_t{kLastEntry} * kLastEntry;
const Case kCases[] = {
    {"small numbers and 2, single", {0, 3000, 2, 1}},
    {"small numbers and 2, one thread", {0, 600, 1, 0}},
    {"small numbers and 2, group", {0, 3000, 4, 7}},
    {"exchanged bounds, even maximum", {2000, 1000, 2, 1}},
    {"square of the last small prime", {4293001441ull - 300, 4293001441ull + 300, 2, 1}},
    {"square of the first file entry", {4295098369ull - 300, 4295098369ull + 300, 4, 1}},
    {"square of the first file entry, group", {4295098369ull - 300, 4295098369ull + 300, 2, 5}},
    {"around the largest prime below 2^32", {4294967291ull - 400, 4294967291ull + 400, 2, 3}},
    {"up to the square of the last entry", {kLastSquare - 600, kLastSquare, 2, 1}},
    {"up to the square of the last entry, group", {kLastSquare - 600, kLastSquare, 4, 16}},
    {"fewer odd numbers than threads", {97, 99, 4, 1}},
};

TEST_F(FullMemoryWorker, ListsExactlyThePrimesOfEveryInterval) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "calvor.txt");
        EXPECT_EQ(run_interval(c.interval, profile_, worker_thread), 0);
        expect_primes_of(c.interval, prime_lines());
        EXPECT_FALSE(std::filesystem::exists(dir / "calvor.chk"));
    }
}

// A cut "n=" line reads as 0; trusting it would prove every number without a factor 3 prime.
TEST_F(FullMemoryWorker, ResumedIndexTooSmallForItsPositionIsRaised) {
    e2e::write_file(dir / "calvor.chk", "file=calvor.txt\r\nth=1\r\nt=5\r\ni=\r\n1001\r\nn=\r\n\r\n");
    const Interval interval{0, 2000, 1, 1};
    EXPECT_EQ(run_interval(interval, profile_, worker_thread), 0);
    expect_primes_of({0, 1001, 1, 1}, prime_lines());
}

}  // namespace
}  // namespace vorpane::standard::test
