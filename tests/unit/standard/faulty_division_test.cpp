// faulty_division_test.cpp: the table workers over a damaged table, and they and the small-data
// worker over kernels that compute wrongly every time: a composite trial division lets through is never listed; when the table lacks
// its least prime factor the run ends naming the file, its break point kept; otherwise the run lists
// exactly the primes and fails the test of the machine.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/kernel/variants.hpp"
#include "framework/platform/file.hpp"
#include "framework/small_primes.hpp"
#include "framework/verdicts.hpp"
#include "standard/divisor_table.hpp"
#include "standard/lowmem_worker.hpp"
#include "standard/profile.hpp"
#include "smalldata/profile.hpp"
#include "smalldata/worker.hpp"
#include "standard/worker.hpp"
#include "tests/unit/standard/worker_harness.hpp"

namespace vorpane::standard::test {
namespace {

constexpr uint64_t kTarget = 1000036000099ull;  // 1000003 x 1000033
constexpr uint32_t kFactor = 1000003;
// Two threads, group 1, 300 on each side of the target, so kTarget lies inside the interval.
const Interval kAround{kTarget - 300, kTarget + 300, 2, 1};

// Odd primes up to 1000099 (past the square root of the target), and the same with 1000003 turned
// into 1000001 (101 x 9901: still odd and in order, so only a digest would tell).
const std::vector<uint32_t>& sound_table() {
    // Built once on first use and shared by every test in this file.
    static const std::vector<uint32_t> table = odd_primes_up_to(1000099);
    return table;
}
const std::vector<uint32_t>& damaged_table() {
    static const std::vector<uint32_t> table = [] {
        // 1000003 is prime and at most 1000099, so find always reaches it; 1000001 does not divide
        // the target, so this table has no entry that gives its least factor.
        std::vector<uint32_t> t = sound_table();
        *std::find(t.begin(), t.end(), kFactor) = 1000001;
        return t;
    }();
    return table;
}

// Only the full-memory and low-memory workers take a table; the small-data worker runs with
// neither a table nor a file.
enum class Worker { full_memory, low_memory, small_data };

// initial_n is a table index here, set in run_over to the last entry's index, while the low-memory
// profile starts from kLargestPrime32 as a bound.
const RunProfile kFullProfile{.program_name = "calvor.exe",
                              .breakpoint_name = "calvor.chk",
                              .announcement = {"", ""},
                              .initial_n = 0,  // set from the table
                              .n_acceptable = index_acceptable,
                              .n_square = index_square};
const RunProfile kLowProfile{.program_name = "calvor_f.exe",
                             .breakpoint_name = "calvorl.chk",
                             .announcement = {"", ""},
                             .initial_n = kLargestPrime32,
                             .n_acceptable = bound_acceptable,
                             .n_square = bound_square};

class FaultyDivision : public WorkerTest {
protected:
    void TearDown() override {
        kernel::use_variant(kernel::active_variant());
        // The table source is reset so the next test does not run against this one's table.
        divisor_source() = {};
        file_.close();
        WorkerTest::TearDown();
    }
    // Hands `worker` the table, as the drivers do; returns the exit value of one run.
    int run_over(Worker worker, const std::vector<uint32_t>& table, Interval interval) {
        settings().language = 2;
        if (worker == Worker::full_memory) {
            // The full-memory worker reads the table in memory, and table_holds judges a divisor
            // by it under the name "prime32.dat".
            divisor_table() = {table.data(), static_cast<uint32_t>(table.size())};
            divisor_source() = {"prime32.dat", table_holds};
            full_profile_ = kFullProfile;
            // initial_n is the last valid index: the 78 000-odd entries of the table minus one.
            full_profile_.initial_n = static_cast<uint32_t>(table.size() - 1);
            return run_interval(interval, full_profile_, worker_thread);
        }
        // Small data needs no table, so the `table` argument is ignored.
        if (worker == Worker::small_data) return run_interval(interval, smalldata::kSmallDataProfile, smalldata::worker_thread);
        // Closes the previous run's handle before tiny.dat is rewritten below.
        file_.close();
        // The file holds the raw 4-byte entries after the first kSmallPrimeCount, so the table
        // must begin with the small primes.
        e2e::write_file(dir / "tiny.dat", std::string(reinterpret_cast<const char*>(table.data() + kSmallPrimeCount),
                                                      (table.size() - kSmallPrimeCount) * 4));
        EXPECT_TRUE(file_.open("tiny.dat", platform::OpenMode::read));
        // There is one window of 500 entries per possible thread.
        windows_.assign(uint64_t{kMaxThreads} * 500, 0);
        // The fields, in order: file, name, entry count, 2000-entry slices, 500-entry windows and
        // the window buffer.
        streamed_table() = {&file_, "tiny.dat", static_cast<uint32_t>(table.size() - kSmallPrimeCount), 2000, 500,
                            windows_.data()};
        divisor_source() = {"tiny.dat", streamed_table_holds};
        return run_interval(interval, kLowProfile, lowmem_worker_thread);
    }
    std::string breakpoint_name(Worker worker) const {
        return worker == Worker::full_memory ? "calvor.chk" : "calvorl.chk";
    }

    // Kept in the fixture because its initial_n depends on the table in use and run_interval takes
    // the profile by reference.
    RunProfile full_profile_{};
    platform::File file_;
    std::vector<uint32_t> windows_;
};

struct Case {
    const char* what;
    Worker worker;
    uint32_t group;
};
const Case kCases[] = {
    {"full memory, single", Worker::full_memory, 1},
    {"full memory, group", Worker::full_memory, 4},
    {"low memory, single", Worker::low_memory, 1},
    {"low memory, group", Worker::low_memory, 5},
};

// The small-data worker appears only here because it uses no table, so the damaged-table test
// cannot cover it.
const Case kCasesWithSmallData[] = {
    {"full memory, single", Worker::full_memory, 1},
    {"full memory, group", Worker::full_memory, 4},
    {"low memory, single", Worker::low_memory, 1},
    {"low memory, group", Worker::low_memory, 5},
    {"small data, single", Worker::small_data, 1},
    {"small data, group", Worker::small_data, 6},
};

bool lists(const std::vector<e2e::PrimeLine>& lines, uint64_t value) {
    return std::any_of(lines.begin(), lines.end(), [&](const e2e::PrimeLine& l) { return l.prime == value; });
}

// Each iteration first removes the results, log and break point, so what it checks comes from its
// own run.
TEST_F(FaultyDivision, DamagedTableEndsTheRunNamingTheFileAndListsNoComposite) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "calvor.txt");
        std::filesystem::remove(dir / "Vorpane.log");
        std::filesystem::remove(dir / breakpoint_name(c.worker));
        Interval interval = kAround;
        interval.group = c.group;
        // The run happens in a child process that must exit with 1; its files land in the shared
        // folder, so the parent reads them afterwards.
        EXPECT_EXIT(std::ignore = run_over(c.worker, damaged_table(), interval), ::testing::ExitedWithCode(1), "");
        const std::string file = c.worker == Worker::full_memory ? "prime32.dat" : "tiny.dat";
        const std::string message = "Table file '" + file +
                                    "' is damaged: 1000036000099 = 1000003 × 1000033, but the table gave no "
                                    "divisor. Delete '" + file + "' and start again to rebuild it.";
        EXPECT_NE(e2e::read_file(dir / "Vorpane.log").find(message), std::string::npos)
            << e2e::read_file(dir / "Vorpane.log");
        EXPECT_FALSE(lists(prime_lines(), kTarget));
        // Ending on a damaged table must leave the break point on disk for a later restart.
        EXPECT_TRUE(std::filesystem::exists(dir / breakpoint_name(c.worker)));
    }
}

// Kernels that miss 1000003 in the target every time, however they are called: a persistent fault of
// the divide, with a sound table.
size_t first_divisor_missing(uint64_t c, const uint32_t* table, size_t from, size_t to) {
    const size_t found = kernel::active_variant().first_divisor(c, table, from, to);
    // Passes every result through unless the target's found divisor is 1000003; the search then
    // resumes at the next index, so 1000033 is still found if it lies in range, and `to` is
    // returned otherwise.
    if (c != kTarget || found == to || table[found] != kFactor) return found;
    return found + 1 == to ? to : first_divisor_missing(c, table, found + 1, to);
}
uint32_t first_odd_divisor_missing(uint64_t c, uint32_t from, uint32_t to) {
    const uint32_t found = kernel::active_variant().first_odd_divisor(c, from, to);
    if (c != kTarget || found != kFactor) return found;
    // This kernel reports "none" as 0: after skipping 1000003 the search resumes at 1000005, and 0
    // is returned when that is already past `to`.
    return found + 2 > to ? 0 : kernel::active_variant().first_odd_divisor(c, found + 2, to);
}
uint32_t divide_group_odd_missing(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    // Records whether the target was among the candidates before the division.
    const bool held = std::find(slots, slots + count, kTarget) != slots + count;
    uint32_t left = kernel::active_variant().divide_group_odd(slots, count, from, to);
    // When the kernel drops the target, it is appended after the survivors; the target was among
    // the count, so `left` is still below `count` and the write stays inside the group.
    if (held && std::find(slots, slots + left, kTarget) == slots + left) slots[left++] = kTarget;
    return left;
}
uint32_t divide_group_missing(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    const bool held = std::find(slots, slots + count, kTarget) != slots + count;
    uint32_t left = kernel::active_variant().divide_group(slots, count, table, from, to);
    if (held && std::find(slots, slots + left, kTarget) == slots + left) slots[left++] = kTarget;
    return left;
}
// A group count with a bit flipped upwards, in this interval only (the self-test at start would catch
// it everywhere): no more candidates than the group holds may be read or written.
bool in_interval(const uint64_t* slots, uint32_t count) {
    // True when any candidate in the group lies inside kAround, so the fault stays in this
    // interval.
    return std::any_of(slots, slots + count, [](uint64_t c) { return c >= kAround.minimal && c <= kAround.maximum; });
}
uint32_t divide_group_miscounting(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to) {
    const bool here = in_interval(slots, count);
    const uint32_t left = kernel::active_variant().divide_group(slots, count, table, from, to);
    // OR-ing 128 sets bit 7: for example 3 survivors are reported as 131.
    return here ? left | 128u : left;
}
uint32_t divide_group_odd_miscounting(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to) {
    const bool here = in_interval(slots, count);
    const uint32_t left = kernel::active_variant().divide_group_odd(slots, count, from, to);
    return here ? left | 128u : left;
}
kernel::Kernels missing_kernels() {
    // Starts from the active kernels and replaces only the four divisor kernels, so every other
    // kernel stays sound.
    kernel::Kernels k = kernel::active_variant();
    k.first_divisor = first_divisor_missing;
    k.divide_group = divide_group_missing;
    k.first_odd_divisor = first_odd_divisor_missing;
    k.divide_group_odd = divide_group_odd_missing;
    return k;
}
kernel::Kernels miscounting_kernels() {
    // Only the two group kernels are replaced; the single-candidate kernels stay sound.
    kernel::Kernels k = kernel::active_variant();
    k.divide_group = divide_group_miscounting;
    k.divide_group_odd = divide_group_odd_miscounting;
    return k;
}

TEST_F(FaultyDivision, PersistentFaultsOfTheDivideListExactlyThePrimesAndFailTheTest) {
    // Static, so each set is built once from the kernels active at first use, before this test
    // calls use_variant.
    static const kernel::Kernels missing = missing_kernels();
    static const kernel::Kernels miscounting = miscounting_kernels();
    for (const kernel::Kernels* kernels : {&missing, &miscounting}) {
        for (const Case& c : kCasesWithSmallData) {
            // The miscounting set changes only the group kernels, which a single run never meets.
            if (kernels == &miscounting && c.group == 1) continue;
            SCOPED_TRACE(std::string(c.what) + (kernels == &missing ? ", missing 1000003" : ", count too large"));
            std::filesystem::remove(dir / "calvor.txt");
            std::filesystem::remove(dir / "Vorpane.log");
            kernel::use_variant(*kernels);
            Interval interval = kAround;
            interval.group = c.group;
            // Exit value 1 with exactly the interval's primes listed: the fault fails the
            // machine's test, but no composite is listed and no prime is lost.
            EXPECT_EQ(run_over(c.worker, sound_table(), interval), 1);
            expect_primes_of(interval, prime_lines());
            const std::string log = e2e::read_file(dir / "Vorpane.log");
            EXPECT_NE(log.find("this machine failed the test"), std::string::npos) << log;
            // A sound table must not be blamed for a fault of the divide.
            EXPECT_EQ(log.find("is damaged"), std::string::npos) << log;
        }
    }
}

}  // namespace
}  // namespace vorpane::standard::test
