// pinned_run_test.cpp: runs of the fault tree's calvorl pinned by "cpus=", with one CPU made unstable
// (VORPANE_FAULT=cpu:K: the kernels lie about about one candidate in a thousand while on CPU K) or the
// primality check made wrong about one prime (check:N). A pinned run away from the bad CPU passes; a
// run on it fails naming that CPU and its core in every error and in its final pair; whatever the
// faults, the result file holds exactly the primes coreutils factor finds, and a prime the check
// disputes is kept undecided in the break point until a start without the fault lists it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/checks/fault_tree.hpp"
#include "tests/e2e/support/machine_cpus.hpp"

namespace vorpane::e2e {
namespace {

// 10^9 .. 10^9 + 2 x 10^5: about 100000 odd candidates, so the unstable CPU lies about some 50 of
// each thread's; 9592 primes (primesieve).
constexpr uint64_t kLow = 1000000000ull;
constexpr uint64_t kHigh = 1000200000ull;

struct Errors {
    std::vector<std::string> english;  // every "Computation error" line, as printed
    size_t chinese = 0;                // "计算错误" lines
};

Errors errors_in(const std::string& output) {
    Errors errors;
    size_t at = 0;
    while ((at = output.find("Computation error at ", at)) != std::string::npos) {
        const size_t end = output.find('\n', at);
        errors.english.push_back(output.substr(at, end - at));
        at = end;
    }
    for (at = 0; (at = output.find("计算错误：", at)) != std::string::npos; ++at) ++errors.chinese;
    return errors;
}

class PinnedRun : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        if (!may_use_cpu(0) || !may_use_cpu(1)) GTEST_SKIP() << "needs CPUs 0 and 1";
    }

    RunResult run(const std::string& cpus, const std::string& fault, unsigned group = 1, uint64_t low = kLow,
                  uint64_t high = kHigh) {
        std::string config = "minimal=" + std::to_string(low) + "\nmaximum=" + std::to_string(high) +
                             "\ngroup=" + std::to_string(group) + "\ncheckpoint=0\n";
        if (!cpus.empty()) config += "cpus=" + cpus + "\n";
        write_file(dir / "c.ini", config);
        return run_with_fault(dir, "calvorl", fault);
    }

    // The result file holds exactly the primes of the interval, each once.
    void expect_exact(uint64_t low = kLow, uint64_t high = kHigh) {
        int malformed = 0;
        const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
        EXPECT_EQ(malformed, 0);
        EXPECT_EQ(lines.size(), distinct_primes(lines).size()) << "a prime listed twice";
        EXPECT_EQ(distinct_primes(lines), oracle_primes(low, high));
    }

    std::string log() const { return read_file(dir / "Vorpane.log"); }
};

TEST_F(PinnedRun, AwayFromTheUnstableCpuTheRunPasses) {
    const RunResult result = run("0", "cpu:1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(errors_in(result.output).english.empty()) << result.output;
    EXPECT_NE(result.output.find("Calculating 64bit primes OK"), std::string::npos) << result.output;
    expect_exact();
}

// Every error names thread 1 on CPU 1 and its core, in both languages, on the console and in the log;
// the final pair counts them against CPU 1.
TEST_F(PinnedRun, OnTheUnstableCpuEveryErrorNamesItsCpuAndCore) {
    for (const unsigned group : {1u, 64u}) {
        SCOPED_TRACE("group " + std::to_string(group));
        std::filesystem::remove(dir / "Vorpane.log");
        std::filesystem::remove(dir / "calvor.txt");
        const RunResult result = run("1", "cpu:1", group);
        EXPECT_EQ(result.status, 1) << result.output;
        const Errors errors = errors_in(result.output);
        ASSERT_FALSE(errors.english.empty()) << result.output;
        EXPECT_EQ(errors.chinese, errors.english.size());
        const std::string place = "(thread 1, CPU 1, core " + core_of_cpu(1) + "): ";
        for (const std::string& line : errors.english) EXPECT_NE(line.find(place), std::string::npos) << line;
        EXPECT_NE(result.output.find("（线程1，CPU 1，核心" + core_of_cpu(1) + "）："), std::string::npos);
        const std::string count = std::to_string(errors.english.size());
        const std::string final_english = "Calculating 64bit primes finished with " + count +
                                          " computation errors (range 1000000000 - 1000200000), this machine "
                                          "failed the test on CPU 1 (core " +
                                          core_of_cpu(1) + "): " + count + " errors, total time usage";
        const std::string final_chinese = "完成64位质数计算，发现" + count +
                                          "个计算错误(范围1000000000 - 1000200000)，本机未通过测试：CPU 1（核心" +
                                          core_of_cpu(1) + "）：" + count + "个错误，总耗时";
        for (const std::string& text : {result.output, log()}) {
            EXPECT_NE(text.find(final_english), std::string::npos) << text;
            EXPECT_NE(text.find(final_chinese), std::string::npos) << text;
        }
        // What the system shows of the CPU beside the errors, or once that it shows nothing.
        EXPECT_TRUE(log().find("CPU 1: clock ") != std::string::npos ||
                    log().find("CPU 1: package temperature ") != std::string::npos ||
                    log().find("No clock or temperature sensors found") != std::string::npos)
            << log();
        expect_exact();
    }
}

// Four workers on two CPUs: threads 2 and 4 run on the unstable CPU, and only they meet errors.
TEST_F(PinnedRun, MoreWorkersThanCpusStayExact) {
    const RunResult result = run("0,1,0,1", "cpu:1", 16);
    EXPECT_EQ(result.status, 1) << result.output;
    const Errors errors = errors_in(result.output);
    ASSERT_FALSE(errors.english.empty()) << result.output;
    const std::regex place("\\((thread (\\d+)), CPU 1, core " + core_of_cpu(1) + "\\): ");
    for (const std::string& line : errors.english) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, place)) << line;
        EXPECT_TRUE(match[2] == "2" || match[2] == "4") << line;
    }
    // The run header, in the result file, counts the workers.
    EXPECT_NE(read_file(dir / "calvor.txt").find("calvorl.exe (group=16, threads=4)"), std::string::npos);
    expect_exact();
}

// Unpinned, the errors still name the CPU they were seen on, and say the thread was not pinned.
TEST_F(PinnedRun, UnpinnedErrorsNameTheCpuTheyWereSeenOn) {
    const RunResult result = run("", "cpu:1");
    const Errors errors = errors_in(result.output);
    for (const std::string& line : errors.english) {
        EXPECT_NE(line.find(", seen on CPU 1, core " + core_of_cpu(1) + ", not pinned): "), std::string::npos) << line;
    }
    EXPECT_EQ(result.status, errors.english.empty() ? 0 : 1) << result.output;
    expect_exact();
}

// The check wrongly calls a prime composite, every time: trial division and the arithmetic that shares
// nothing with it call it prime, so it is neither listed nor dropped. It stays in the break point, the
// run fails saying so, and the next start without the fault examines exactly it again and lists it.
TEST_F(PinnedRun, APrimeTheCheckDisputesStaysUndecidedUntilANextStartListsIt) {
    constexpr uint64_t kPrime = 1000000007ull;  // factor: 1000000007: 1000000007
    for (const unsigned group : {1u, 16u}) {
        SCOPED_TRACE("group " + std::to_string(group));
        for (const char* name : {"calvor.txt", "Vorpane.log", "calvorl.chk", "calvorl.ch_"}) {
            std::filesystem::remove(dir / name);
        }
        const RunResult faulty = run("0,1", "check:" + std::to_string(kPrime), group, kLow, kLow + 1000);
        EXPECT_EQ(faulty.status, 1) << faulty.output;
        EXPECT_NE(faulty.output.find("Undecided 1000000007 (thread "), std::string::npos) << faulty.output;
        EXPECT_NE(faulty.output.find("无法判定1000000007（线程"), std::string::npos) << faulty.output;
        EXPECT_NE(faulty.output.find("1 numbers are undecided: they are kept in the break point file 'calvorl.chk'"),
                  std::string::npos)
            << faulty.output;
        int malformed = 0;
        const std::vector<uint64_t> listed =
            distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"), &malformed));
        std::vector<uint64_t> want = oracle_primes(kLow, kLow + 1000);
        std::erase(want, kPrime);
        EXPECT_EQ(listed, want);
        EXPECT_NE(read_file(dir / "calvorl.chk").find("u=1000000007\r\n"), std::string::npos)
            << read_file(dir / "calvorl.chk");

        // Still faulty: still undecided, never listed on one method's word.
        const RunResult again = run("0,1", "check:" + std::to_string(kPrime), group, kLow, kLow + 1000);
        EXPECT_EQ(again.status, 1) << again.output;
        EXPECT_EQ(distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"))), want);

        const RunResult healed = run("0,1", "", group, kLow, kLow + 1000);
        EXPECT_EQ(healed.status, 0) << healed.output;
        EXPECT_NE(healed.output.find("Calculating 64bit primes OK"), std::string::npos) << healed.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
        expect_exact(kLow, kLow + 1000);
    }
}

}  // namespace
}  // namespace vorpane::e2e
