// lowmem_worker_test.cpp: the low-memory worker over a table file of the test's own making (odd primes
// from 65537 to 1000003) read in slices of 1000 entries through windows of a slice, of less than a
// slice and not dividing it, and of a few entries, so every pass crosses many slices and windows and
// the divisor at a slice's or window's first entry can be the largest one needed.
#include "standard/lowmem_worker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "framework/platform/file.hpp"
#include "framework/small_primes.hpp"
#include "standard/profile.hpp"
#include "tests/unit/standard/worker_harness.hpp"

namespace vorpane::standard::test {
namespace {

constexpr uint32_t kLastEntry = 1000003;
constexpr uint32_t kSliceEntries = 1000;

const std::vector<uint32_t>& file_entries() {
    static const std::vector<uint32_t> entries = [] {
        std::vector<uint32_t> primes = odd_primes_up_to(kLastEntry);
        primes.erase(primes.begin(), primes.begin() + kSmallPrimeCount);
        return primes;
    }();
    return entries;
}

const RunProfile kProfile{.program_name = "calvor_f.exe",
                          .breakpoint_name = "calvorl.chk",
                          .announcement = {"", ""},
                          .initial_n = kLargestPrime32,
                          .n_acceptable = bound_acceptable,
                          .n_square = bound_square};

class LowMemoryWorker : public WorkerTest {
  protected:
    void SetUp() override {
        WorkerTest::SetUp();
        const auto& entries = file_entries();
        e2e::write_file(dir / "tiny.dat",
                        std::string(reinterpret_cast<const char*>(entries.data()), entries.size() * 4));
        ASSERT_TRUE(file_.open("tiny.dat", platform::OpenMode::read));
        use_windows(kSliceEntries);
    }
    void use_windows(uint32_t window_entries) {
        windows_.assign(uint64_t{kMaxThreads} * window_entries, 0);
        streamed_table() = {&file_,        "tiny.dat",     static_cast<uint32_t>(file_entries().size()),
                            kSliceEntries, window_entries, windows_.data()};
    }
    void TearDown() override {
        file_.close();
        WorkerTest::TearDown();
    }
    platform::File file_;
    std::vector<uint32_t> windows_;
};

struct Case {
    const char* what;
    Interval interval;
};

uint64_t square(uint64_t p) {
    return p * p;
}

TEST_F(LowMemoryWorker, ListsExactlyThePrimesOfEveryInterval) {
    // The first entry of slice 3 squared: the only divisor that rejects it begins a slice.
    const uint64_t slice_start_square = square(file_entries()[3 * kSliceEntries]);
    const uint64_t last_square = square(kLastEntry);
    const Case cases[] = {
        {"small numbers and 2, single", {0, 3000, 2, 1}},
        {"small numbers and 2, group", {0, 3000, 4, 7}},
        {"square of the first file entry", {4295098369ull - 300, 4295098369ull + 300, 2, 1}},
        {"around the largest prime below 2^32", {4294967291ull - 300, 4294967291ull + 300, 4, 1}},
        {"square of a slice's first entry, single",
         {slice_start_square - 200, slice_start_square + 200, 2, 1}},
        {"square of a slice's first entry, group",
         {slice_start_square - 200, slice_start_square + 200, 2, 6}},
        {"up to the square of the last entry", {last_square - 600, last_square, 1, 1}},
        {"up to the square of the last entry, group", {last_square - 600, last_square, 4, 9}},
    };
    for (const uint32_t window_entries : {kSliceEntries, 300u, 7u}) {
        use_windows(window_entries);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", window of " + std::to_string(window_entries));
            std::filesystem::remove(dir / "calvor.txt");
            EXPECT_EQ(run_interval(c.interval, kProfile, lowmem_worker_thread), 0);
            expect_primes_of(c.interval, prime_lines());
            EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
        }
    }
}

// Single mode lowers the bound by two per candidate near the table's range, so records hold odd bounds
// like this one, which every calculator sharing "calvorl.chk" accepts.
TEST_F(LowMemoryWorker, ResumesFromARecordWithALoweredBound) {
    const Interval interval{1000000, 1000400, 2, 1};
    EXPECT_EQ(run_interval(interval, kProfile, lowmem_worker_thread), 0);
    expect_primes_of(interval, prime_lines());
    e2e::write_file(dir / "calvorl.chk",
                    "file=calvor.txt\r\nth=2\r\nt=0\r\ni=\r\n1000203\r\n1000201\r\nn=\r\n"
                    "4294966991\r\n4294966991\r\n");
    std::filesystem::remove(dir / "calvor.txt");
    EXPECT_EQ(run_interval(interval, kProfile, lowmem_worker_thread), 0);
    expect_primes_of({1000000, 1000203, 2, 1}, prime_lines());
}

TEST_F(LowMemoryWorker, ShortSliceReadNamesTheTableFile) {
    // The table claims more entries than the file holds: the last window comes back short.
    use_windows(300);
    streamed_table().entries += 1;
    const Interval interval{square(kLastEntry) - 600, square(kLastEntry), 1, 1};
    EXPECT_EXIT(
        {
            dup2(2, 1);  // messages go to the console; the death test reads standard error
            std::ignore = run_interval(interval, kProfile, lowmem_worker_thread);
        },
        ::testing::ExitedWithCode(1), "Error reading file 'tiny.dat'");
}

}  // namespace
}  // namespace vorpane::standard::test
