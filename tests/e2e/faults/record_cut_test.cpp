// record_cut_test.cpp: cuts at the moments a timed kill almost never hits: just before a break-point
// record is written, with the lines it covers already appended. strace kills the run as it enters a
// chosen pwrite64 of the working thread, and the next start must resume from what the files then hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

class RecordCut : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        if (!syscall_cuts_available()) GTEST_SKIP() << "strace cannot trace programs here";
    }
};

// One thread writes two records per prime, each one pwrite64 of its own: first the record that still
// covers the prime, then the one that moves past it. The interval begins at its smallest prime, so the
// last record saves position 0 and is 14 bytes shorter than the one before it (the file is then cut).
// The run's other threads write less often than the working one, and strace counts per thread.
TEST_F(RecordCut, EveryCutBeforeARecordResumesWithoutALossOrARepeat) {
    const uint64_t low = 1000000000000000ull - 300, high = 1000000000000000ull + 300;
    const std::vector<uint64_t> want = oracle_primes(low, high);  // from coreutils factor
    ASSERT_FALSE(want.empty());
    const std::string config = "language=2\nthreads=1\ngroup=1\nminimal=" + std::to_string(want.front()) +
                               "\nmaximum=" + std::to_string(high) + "\n";
    const std::vector<std::string> argv{program_path("calvorl"), "-f", "c.ini"};
    for (unsigned cut = 1; cut <= 2 * want.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at pwrite64 " << cut << " of " << 2 * want.size());
        for (const char* name : {"calvor.txt", "calvorl.chk", "Vorpane.log"}) std::filesystem::remove(dir / name);
        write_file(dir / "c.ini", config);
        const RunResult cut_run = run_until_syscall(dir, argv, "pwrite64", cut);
        ASSERT_TRUE(cut_run.killed) << cut_run.output;
        const RunResult resumed = run_program(dir, argv);
        ASSERT_EQ(resumed.status, 0) << "record left by the cut:\n"
                                     << read_file(dir / "calvorl.chk") << "\n"
                                     << resumed.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
        int malformed = 0;
        const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
        EXPECT_EQ(malformed, 0);
        EXPECT_EQ(distinct_primes(lines), want);
        // Each cut falls between whole records: no prime is lost, none comes again.
        EXPECT_EQ(lines.size(), want.size());
    }
}

}  // namespace
}  // namespace vorpane::e2e
