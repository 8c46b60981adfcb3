// windows_pinned_test.cpp: the Windows calvorl pinned by "cpus=" under Wine, where a pin by group
// affinity becomes a Linux affinity change. The Windows fault tree's calvorl lies while on CPU 1
// (VORPANE_FAULT=cpu:1, which Wine hands on with the rest of the Unix environment): a run away from
// CPU 1 passes, a run on it fails naming CPU 1 and the core sysfs gives it, in both languages (Chinese
// as GBK bytes), and the result file holds exactly coreutils factor's primes whatever the lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/machine_cpus.hpp"
#include "tests/e2e/windows/wine_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kFaultCalvorl = std::string(VORPANE_WINDOWS_FAULT_BIN) + "/calvorl.exe";

// 10^9 .. 10^9 + 2 x 10^5: about 100000 odd candidates, so CPU 1 lies about some 50 of each thread's.
constexpr uint64_t kLow = 1000000000ull;
constexpr uint64_t kHigh = 1000200000ull;

// Every "Computation error" line of a console output or a log, without its line end.
std::vector<std::string> error_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; (at = text.find("Computation error at ", at)) != std::string::npos;) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

class WindowsPinnedRun : public WineFolder {
protected:
    void SetUp() override {
        WineFolder::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(kFaultCalvorl))
            << kFaultCalvorl << " is missing: the windows_fault_tree fixture builds it";
        if (!may_use_cpu(0) || !may_use_cpu(1)) GTEST_SKIP() << "needs CPUs 0 and 1";
    }

    // The fault tree's calvorl on `cpus` with `fault`; language 2 keeps the console in English.
    RunResult run(const std::string& cpus, const std::string& fault, unsigned group, unsigned language = 2) {
        write_file(dir / "c.ini", "language=" + std::to_string(language) + "\nminimal=" + std::to_string(kLow) +
                                      "\nmaximum=" + std::to_string(kHigh) + "\ngroup=" + std::to_string(group) +
                                      "\ncheckpoint=0\ncpus=" + cpus + "\n");
        return run_program(dir, {"/usr/bin/env", "VORPANE_FAULT=" + fault, wine_path(), kFaultCalvorl, "-f", "c.ini"});
    }

    // The result file holds exactly the primes of the interval, each once (want: coreutils factor).
    void expect_exact() {
        int malformed = 0;
        const std::vector<PrimeLine> lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
        EXPECT_EQ(malformed, 0);
        EXPECT_EQ(lines.size(), distinct_primes(lines).size()) << "a prime listed twice";
        EXPECT_EQ(distinct_primes(lines), oracle_primes(kLow, kHigh));
    }

    std::string log() const { return read_file(dir / "Vorpane.log"); }
};

TEST_F(WindowsPinnedRun, AwayFromTheUnstableCpuTheRunPasses) {
    const RunResult result = run("0", "cpu:1", 1);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(error_lines(result.output).empty()) << result.output;
    EXPECT_NE(result.output.find("Calculating 64bit primes OK"), std::string::npos) << result.output;
    expect_exact();
}

// Both languages: every English error names thread 1 on CPU 1 and its core, as many Chinese ones (in
// GBK) name the same, on the console and in the log; the final pair counts them against CPU 1.
TEST_F(WindowsPinnedRun, OnTheUnstableCpuEveryErrorNamesItsCpuAndCore) {
    for (const unsigned group : {1u, 64u}) {
        SCOPED_TRACE("group " + std::to_string(group));
        for (const char* name : {"calvor.txt", "Vorpane.log", "utf8.txt"}) fs::remove(dir / name);
        const RunResult result = run("1", "cpu:1", group, 0);
        EXPECT_EQ(result.status, 1) << result.output;
        const std::string core = core_of_cpu(1);
        const std::vector<std::string> errors = error_lines(result.output);
        ASSERT_FALSE(errors.empty()) << result.output;
        const std::string place = "(thread 1, CPU 1, core " + core + "): ";
        for (const std::string& line : errors) EXPECT_NE(line.find(place), std::string::npos) << line;
        const std::string chinese_place = as_gbk(dir, "（线程1，CPU 1，核心" + core + "）：");
        EXPECT_EQ(occurrences(result.output, chinese_place), errors.size()) << result.output;

        const std::string count = std::to_string(errors.size());
        const std::string final_english = "Calculating 64bit primes finished with " + count +
                                          " computation errors (range 1000000000 - 1000200000), this machine "
                                          "failed the test on CPU 1 (core " +
                                          core + "): " + count + " errors, total time usage";
        const std::string final_chinese =
            as_gbk(dir, "完成64位质数计算，发现" + count +
                            "个计算错误(范围1000000000 - 1000200000)，本机未通过测试：CPU 1（核心" + core + "）：" +
                            count + "个错误，总耗时");
        const std::string logged = log();
        EXPECT_EQ(error_lines(logged), errors) << logged;
        EXPECT_EQ(occurrences(logged, chinese_place), errors.size()) << logged;
        for (const std::string& text : {result.output, logged}) {
            EXPECT_NE(text.find(final_english), std::string::npos) << text;
            EXPECT_NE(text.find(final_chinese), std::string::npos) << text;
        }
        // Windows shows a plain program no clock or temperature: said once in the log.
        EXPECT_EQ(occurrences(logged, "No clock or temperature sensors found"), 1u) << logged;
        expect_exact();
    }
}

// Four workers on two CPUs: threads 2 and 4 run on the unstable CPU, and only they meet errors.
TEST_F(WindowsPinnedRun, MoreWorkersThanCpusStayExact) {
    const RunResult result = run("0,1,0,1", "cpu:1", 16);
    EXPECT_EQ(result.status, 1) << result.output;
    const std::vector<std::string> errors = error_lines(result.output);
    ASSERT_FALSE(errors.empty()) << result.output;
    const std::regex place("\\(thread (\\d+), CPU 1, core " + core_of_cpu(1) + "\\): ");
    for (const std::string& line : errors) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, place)) << line;
        EXPECT_TRUE(match[1] == "2" || match[1] == "4") << line;
    }
    // The run header, in the result file, counts the workers.
    EXPECT_NE(read_file(dir / "calvor.txt").find("calvorl.exe (group=16, threads=4)"), std::string::npos);
    expect_exact();
}

// The shipped build (no fault hook) refuses a CPU the machine lacks, naming the CPUs Wine lets it use,
// which are the ones this test process may use.
TEST_F(WindowsPinnedRun, ACpuTheMachineLacksIsNamedWithTheUsableOnes) {
    write_file(dir / "c.ini", "language=2\nminimal=1000\nmaximum=1010\ncpus=1000\n");
    const RunResult result = run_program(dir, windows_command("calvorl"));
    EXPECT_EQ(result.status, 1) << result.output;
    const std::string said = "CPU 1000 does not exist on this machine; this process may use CPUs " + usable_cpu_list();
    EXPECT_NE(result.output.find(said + "\r\n"), std::string::npos) << result.output;
    EXPECT_NE(log().find(said), std::string::npos) << log();
    for (const char* name : {"calvor.txt", "calvorl.chk", "calvorl.ch_"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

}  // namespace
}  // namespace vorpane::e2e
