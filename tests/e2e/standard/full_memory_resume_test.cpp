// full_memory_resume_test.cpp: calvor and calvorh cut off with SIGKILL and started again list every
// prime; their records are refused under another thread count and never read by the other program.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

class CutOff : public TableFolder, public ::testing::WithParamInterface<std::tuple<std::string, unsigned>> {};

TEST_P(CutOff, ResumedRunsTogetherListEveryPrime) {
    const auto& [program, group] = GetParam();
    const Config config{kTop - 1199, kTop, 2, group};
    configure(config);
    const uint64_t seed = std::random_device{}();
    std::cout << "cut-off seed " << seed << "\n";
    std::mt19937_64 random(seed);
    // Cut-offs at random moments, some while the table loads, most while primes are being proved.
    int cuts = 0;
    bool completed = false;
    // The factor table takes about twice as long to load and to run through.
    const unsigned scale = program == "calvor" ? 1 : 2;
    for (; cuts < 3 && !completed; ++cuts) {
        const auto after = std::chrono::milliseconds(scale * (500 + random() % 2500));
        const RunResult result = run_until_killed(dir, {program_path(program), "-f", "c.ini"}, after);
        if (!result.killed) {
            ASSERT_EQ(result.status, 0) << result.output;
            completed = true;
        }
    }
    std::cout << cuts - completed << " cut-offs, " << prime_lines().size() << " prime lines before the last run\n";
    if (!completed) {
        const RunResult last = run(program);
        ASSERT_EQ(last.status, 0) << last.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / (program + ".chk")));
    std::set<uint64_t> listed;
    for (const PrimeLine& line : prime_lines()) listed.insert(line.prime);
    EXPECT_EQ(std::vector<uint64_t>(listed.begin(), listed.end()), oracle_primes(config.minimal, config.maximum));
}

INSTANTIATE_TEST_SUITE_P(Programs, CutOff,
                         ::testing::Combine(::testing::Values("calvor", "calvorh"), ::testing::Values(1u, 8u)),
                         [](const auto& case_info) {
                             return std::get<0>(case_info.param) + "_group" + std::to_string(std::get<1>(case_info.param));
                         });

class Record : public TableFolder, public ::testing::WithParamInterface<std::string> {};

TEST_P(Record, ChangedThreadCountIsRefused) {
    const std::string program = GetParam();
    const std::string record = "file=calvor.txt\r\nth=2\r\nt=0\r\ni=\r\n18446744073709551557\r\n"
                               "18446744073709551555\r\nn=\r\n6541\r\n6541\r\n";
    write_file(dir / (program + ".chk"), record);
    configure({kTop - 99, kTop, 4, 1});
    const RunResult result = run(program);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Last break point: current parallel threads number '4' not match"), std::string::npos)
        << result.output;
    EXPECT_EQ(read_file(dir / (program + ".chk")), record);
}

// Each full-memory program has its own record: the other's is neither read nor touched.
TEST_P(Record, OtherProgramsRecordIsLeftAlone) {
    const std::string program = GetParam();
    const std::string other = program == "calvor" ? "calvorh" : "calvor";
    const std::string record = "file=calvor.txt\r\nth=4\r\nt=0\r\ni=\r\n0\r\n0\r\n0\r\n0\r\nn=\r\n1\r\n1\r\n1\r\n1\r\n";
    write_file(dir / (other + ".chk"), record);
    const Config config{1000, 3000, 2, 1};
    configure(config);
    const RunResult result = run(program);
    ASSERT_EQ(result.status, 0) << result.output;
    expect_exact_run(config, prime_lines(), true);
    EXPECT_EQ(read_file(dir / (other + ".chk")), record);
}

// A saved index whose entry's square does not reach the saved position (an empty "n=" line reads as
// 0) would prove composites prime; it is raised to the last table index.
TEST_P(Record, TooSmallSavedIndexIsRaised) {
    const std::string program = GetParam();
    write_file(dir / (program + ".chk"), "file=calvor.txt\r\nth=1\r\nt=0\r\ni=\r\n100000000001999\r\nn=\r\n\r\n");
    const Config config{100000000000000ull, 100000000003000ull, 1, 1};
    configure(config);
    const RunResult result = run(program);
    ASSERT_EQ(result.status, 0) << result.output;
    expect_exact_run({config.minimal, 100000000001999ull, 1, 1}, prime_lines(), true);
}

INSTANTIATE_TEST_SUITE_P(Programs, Record, ::testing::Values("calvor", "calvorh"));

}  // namespace
}  // namespace vorpane::e2e
