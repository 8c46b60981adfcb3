// shared_record_test.cpp: "calvorl.chk" is shared by calvor_f, calvorh_f and calvorl: a run cut off by
// SIGKILL under one of them is resumed by the next, in every order, and together they list every prime
// exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

class SharedRecord : public TableFolder, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Near 10^17 a prime costs calvorl about 1.6 x 10^8 divisions and the low-memory programs a read of
// the first slices per candidate, so each of them is cut off well before the interval is done.
TEST_P(SharedRecord, EachProgramResumesTheRecordOfThePreviousOne) {
    const std::vector<std::string> chain = GetParam();
    // One thread: primes come out in descending order, so a resumed run must continue below the
    // smallest prime of the run before it.
    const Config config{100000000000000000ull, 100000000000004000ull, 1, 1};
    configure(config);
    std::set<uint64_t> listed;
    uint64_t lowest = config.maximum + 1;
    for (std::size_t stage = 0; stage < chain.size(); ++stage) {
        SCOPED_TRACE(chain[stage]);
        const bool last = stage + 1 == chain.size();
        const std::size_t before = prime_lines().size();
        const RunResult result = last ? run(chain[stage])
                                      : run_until_killed(dir, {program_path(chain[stage]), "-f", "c.ini"},
                                                         std::chrono::milliseconds(1500));
        if (last) {
            ASSERT_EQ(result.status, 0) << result.output;
        }
        const auto lines = prime_lines();
        for (std::size_t i = before; i < lines.size(); ++i) {
            // A cut-off between a prime line and its record lists that one prime again, nothing more.
            const bool repeated_last = i == before && lines[i].prime == lowest;
            EXPECT_TRUE(lines[i].prime < lowest || repeated_last) << lines[i].prime << " listed again after resuming";
            lowest = lines[i].prime;
            listed.insert(lines[i].prime);
        }
        std::cout << chain[stage] << (result.killed ? " cut off" : " completed") << " after listing "
                  << lines.size() - before << " primes\n";
        if (!result.killed) break;
        // The record the next program starts from.
        EXPECT_TRUE(std::filesystem::exists(dir / "calvorl.chk"));
    }
    EXPECT_EQ(std::vector<uint64_t>(listed.begin(), listed.end()), oracle_primes(config.minimal, config.maximum));
    EXPECT_FALSE(std::filesystem::exists(dir / "calvorl.chk"));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SharedRecord,
    ::testing::Values(std::vector<std::string>{"calvor_f", "calvorh_f", "calvorl", "calvor_f"},
                      std::vector<std::string>{"calvorl", "calvorh_f", "calvor_f", "calvorl"}),
    [](const auto& case_info) { return case_info.index == 0 ? std::string("forward") : std::string("backward"); });

}  // namespace
}  // namespace vorpane::e2e
