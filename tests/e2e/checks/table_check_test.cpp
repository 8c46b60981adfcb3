// table_check_test.cpp: the table job's own checks end to end, with the fault tree's calculators in a
// fresh folder, so that they build their table first. Trial division that loses an entry of one
// segment is reported in both languages and in the log, named by the worker's place (its CPU as "cpus="
// pins it, or the one it was seen on), and the finished table is byte for byte the one
// an honest job builds (the table_files fixture's, itself checked entry by entry); a sieve that fails
// the start-up self-test ends the job before any table file exists.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/checks/fault_tree.hpp"
#include "tests/e2e/support/machine_cpus.hpp"

namespace vorpane::e2e {
namespace {

// The job hands out segments of this many numbers, the first one starting at 65535.
constexpr uint64_t kFirstSegmentStart = 65535;
constexpr uint64_t kSegmentNumbers = 4194304;
constexpr uint64_t kLastSegment = 1023;  // starts at 4290838527, the last below 4294967291

// Past 65537^2 = 4295098369, so the run divides by entries of the table it built.
constexpr uint64_t kLow = 4295229400ull;
constexpr uint64_t kHigh = 4295229500ull;

class TableCheck : public WorkFolder {
  protected:
    // Both languages on the console and in the log (language 0).
    RunResult run_with_fault(const std::string& program, const std::string& fault, const std::string& cpus = "") {
        write_file(dir / "c.ini", "minimal=" + std::to_string(kLow) + "\nmaximum=" + std::to_string(kHigh) +
                                      "\nthreads=2\ngroup=1\n" + (cpus.empty() ? "" : "cpus=" + cpus + "\n"));
        return vorpane::e2e::run_with_fault(dir, program, fault);
    }
};

struct LostEntryCase {
    const char* name;
    const char* program;
    const char* table;
    const char* break_point;  // the job's, gone once the table is complete
    uint64_t segment;         // the segment whose first entry trial division loses
    const char* cpus;         // "cpus=" of the job ("" for two unpinned workers)
};

void PrintTo(const LostEntryCase& c, std::ostream* out) {
    *out << c.name;
}

class LostEntry : public TableCheck, public ::testing::WithParamInterface<LostEntryCase> {};

TEST_P(LostEntry, IsReportedAndTheTableComesOutAsAnHonestJobBuildsIt) {
    const LostEntryCase& c = GetParam();
    if (c.cpus[0] != '\0' && (!may_use_cpu(0) || !may_use_cpu(1))) GTEST_SKIP() << "needs CPUs 0 and 1";
    const std::string start = std::to_string(kFirstSegmentStart + c.segment * kSegmentNumbers);
    const RunResult result = run_with_fault(c.program, "segment:" + start, c.cpus);
    ASSERT_EQ(result.status, 0) << result.output;

    // One report, in both languages, on the console and in the log. The buffer the lost entry was in
    // filled one candidate late, so the check finds one entry more among the same candidates.
    // Named by the place of the worker that divided the segment: pinned to the CPU its place in the
    // "cpus=" list gives, or seen on some CPU.
    const bool pinned = c.cpus[0] != '\0';
    const std::string english_place =
        pinned ? "thread (\\d+), CPU (\\d+)(?:, core \\d+)?" : "thread (\\d+), seen on CPU (\\d+)(?:, core \\d+)?, not pinned";
    const std::string chinese_place =
        pinned ? "线程(\\d+)，CPU (\\d+)(?:，核心\\d+)?" : "线程(\\d+)，发生于CPU (\\d+)(?:，核心\\d+)?，线程未固定";
    const std::regex english("Computation error in segment from " + start + " \\(" + english_place +
                             "\\): trial division gives (\\d+) entries, the check gives (\\d+)");
    const std::regex chinese("计算错误：从" + start + "开始的分段（" + chinese_place +
                             "）：试除结果为(\\d+)个数据，校验结果为(\\d+)个数据");
    const std::string log = read_file(dir / "Vorpane.log");
    for (const std::string& text : {result.output, log}) {
        for (const std::regex& pair : {english, chinese}) {
            std::smatch found;
            ASSERT_TRUE(std::regex_search(text, found, pair)) << text;
            EXPECT_EQ(std::stoull(found[4].str()), std::stoull(found[3].str()) + 1);
            // "cpus=1,0": thread 1 on CPU 1, thread 2 on CPU 0.
            if (pinned) {
                EXPECT_EQ(std::stoul(found[2].str()), 2 - std::stoul(found[1].str())) << found[0];
            }
            EXPECT_FALSE(std::regex_search(found.suffix().first, text.cend(), pair)) << "reported twice";
        }
    }
    EXPECT_NE(
        result.output.find(std::string("Calculating 32bit primes OK, finish writing file '") + c.table + "'"),
        std::string::npos);

    const std::filesystem::path honest = std::filesystem::path(VORPANE_TABLE_DATA) / c.table;
    const RunResult compared = run_program(dir, {"/usr/bin/cmp", (dir / c.table).string(), honest.string()});
    EXPECT_EQ(compared.status, 0) << compared.output;
    EXPECT_FALSE(std::filesystem::exists(dir / c.break_point));
    // The run went on to use the table it built.
    EXPECT_EQ(distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"))), oracle_primes(kLow, kHigh));
}

INSTANTIATE_TEST_SUITE_P(Tables, LostEntry,
                         ::testing::Values(LostEntryCase{"factor_table_early_segment", "calvorh_f",
                                                         "prim32h.dat", "prim32h.chk", 3, ""},
                                           LostEntryCase{"prime_table_last_segment_pinned", "calvor_f",
                                                         "prime32.dat", "prime32.chk", kLastSegment, "1,0"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TableCheck, ASieveThatFailsTheSelfTestEndsTheJobBeforeAnyFile) {
    const RunResult result = run_with_fault("calvorh", "kernel");
    EXPECT_EQ(result.status, 1) << result.output;
    // The table job's own sieve names: after the job began, before anything else.
    const std::regex english(
        "Calculating 32bit primes \\.\\.\\.[\\s\\S]*Self-test of the (portable|avx2|avx512) division kernel "
        "failed");
    EXPECT_TRUE(std::regex_search(result.output, english)) << result.output;
    EXPECT_NE(result.output.find("除法内核自检失败"), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find(" division kernel failed"), std::string::npos);
    for (const char* name : {"prim32h.dat", "prim32h.chk", "calvor.txt"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
}

}  // namespace
}  // namespace vorpane::e2e
