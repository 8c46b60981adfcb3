// computation_check_test.cpp: every calculator of the fault-injection tree, in single and group mode,
// made to lie on purpose: a composite whose two factors lie above 65536 looks prime to trial division
// (miss), a prime looks composite (invent), the kernels fail their start-up self-test (kernel). Each
// lie must be reported in both languages and in the log, the result file must hold exactly the primes
// coreutils factor finds, and the run must end with status 1; an honest run of the same programs ends
// with "OK" and status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <tuple>

#include "tests/e2e/checks/fault_tree.hpp"
#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

// 65537 x 65539: trial division finds it composite only past the small primes.
constexpr uint64_t kComposite = 4295229443ull;
// A prime of the interval (coreutils factor: 4295229439: 4295229439).
constexpr uint64_t kPrime = 4295229439ull;
constexpr Config kInterval{.minimal = 4295229400ull, .maximum = 4295229500ull, .threads = 2, .group = 1};

class ComputationCheck : public TableFolder,
                         public ::testing::WithParamInterface<std::tuple<std::string, unsigned>> {
protected:
    const std::string& program() const { return std::get<0>(GetParam()); }
    Config config() const {
        Config c = kInterval;
        c.group = std::get<1>(GetParam());
        return c;
    }

    // Both languages on the console and in the log (language 0).
    RunResult run_with_fault(const std::string& fault) {
        const Config c = config();
        write_file(dir / "c.ini", "minimal=" + std::to_string(c.minimal) + "\nmaximum=" + std::to_string(c.maximum) +
                                      "\nthreads=" + std::to_string(c.threads) + "\ngroup=" + std::to_string(c.group) +
                                      "\n");
        return vorpane::e2e::run_with_fault(dir, program(), fault);
    }

    std::string log() const { return read_file(dir / "Vorpane.log"); }

    // The run met exactly one lie, about `at`, reported in both languages by these texts (what follows
    // the place of thread 1, which runs unpinned: "(thread 1, seen on CPU 0, core 0, not pinned): "),
    // and still listed exactly the primes of the interval.
    void expect_caught(const RunResult& result, uint64_t at, const std::string& what, const std::string& chinese_what) {
        EXPECT_EQ(result.status, 1) << result.output;
        const std::regex english("Computation error at " + std::to_string(at) +
                                 " \\(thread 1, seen on CPU \\d+(, core \\d+)?, not pinned\\): " + what);
        const std::regex chinese("计算错误：" + std::to_string(at) + "（线程1，发生于CPU \\d+(，核心\\d+)?，线程未固定）：" +
                                 chinese_what);
        for (const std::string& text : {result.output, log()}) {
            EXPECT_TRUE(std::regex_search(text, english)) << text;
            EXPECT_TRUE(std::regex_search(text, chinese)) << text;
            EXPECT_NE(text.find("Calculating 64bit primes finished with 1 computation errors (range 4295229400 - "
                                "4295229500), this machine failed the test"),
                      std::string::npos)
                << text;
            EXPECT_NE(text.find("完成64位质数计算，发现1个计算错误(范围4295229400 - 4295229500)，本机未通过测试"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("Calculating 64bit primes OK"), std::string::npos) << text;
        }
        expect_exact_run(config(), prime_lines(), config().group <= 1);
        // The run completed: nothing is left to resume.
        EXPECT_FALSE(std::filesystem::exists(dir / break_point_of(program())));
    }
};

TEST_P(ComputationCheck, ACompositeThatTrialDivisionMissesIsReportedAndNotListed) {
    const RunResult result = run_with_fault("miss:" + std::to_string(kComposite));
    expect_caught(result, kComposite, "trial division says prime, the check says composite",
                  "试除结果为质数，校验结果为合数");
}

// The lie names a divisor (in group mode at gathering, by the small primes), which does not divide.
TEST_P(ComputationCheck, APrimeThatTrialDivisionRejectsIsReportedAndListed) {
    const RunResult result = run_with_fault("invent:" + std::to_string(kPrime));
    expect_caught(result, kPrime, "trial division named the divisor ", "试除给出的因子");
}

TEST_P(ComputationCheck, AnHonestRunOfTheSameProgramEndsOk) {
    const RunResult result = run_with_fault("");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("Computation error"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Calculating 64bit primes OK (range 4295229400 -4295229500)"), std::string::npos)
        << result.output;
    expect_exact_run(config(), prime_lines(), config().group <= 1);
}

TEST_P(ComputationCheck, KernelsThatFailTheSelfTestEndTheRunBeforeAnyCandidate) {
    const RunResult result = run_with_fault("kernel");
    EXPECT_EQ(result.status, 1) << result.output;
    const size_t english = result.output.find("Self-test of the ");
    ASSERT_NE(english, std::string::npos) << result.output;
    EXPECT_NE(result.output.find(" division kernel failed", english), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("除法内核自检失败"), std::string::npos) << result.output;
    EXPECT_NE(log().find("division kernel failed"), std::string::npos);
    // Nothing was examined, so nothing was written: no result file, no break point.
    EXPECT_FALSE(std::filesystem::exists(dir / "calvor.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / break_point_of(program())));
}

// The hook exists only in the fault tree: the programs a user runs never read VORPANE_FAULT.
TEST(FaultHook, OnlyTheFaultTreeHoldsIt) {
    for (const char* name : {"calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(program_path(name)).find("VORPANE_FAULT"), std::string::npos);
        EXPECT_NE(read_file(fault_program(name)).find("VORPANE_FAULT"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCalculator, ComputationCheck,
                         ::testing::Combine(::testing::Values("calvor", "calvor_f", "calvorh", "calvorh_f", "calvorl"),
                                            ::testing::Values(1u, 16u)),
                         [](const auto& param) {
                             return std::get<0>(param.param) + (std::get<1>(param.param) > 1 ? "_group" : "_single");
                         });

}  // namespace
}  // namespace vorpane::e2e
