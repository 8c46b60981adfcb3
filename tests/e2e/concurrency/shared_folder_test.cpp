// shared_folder_test.cpp: two calculators with break-point files of their own, started at the same
// moment in one folder: both complete, the shared result file holds both runs whole (every line a run
// header or a prime line, nothing torn or run together) with each run's primes exactly those of its
// interval, and the shared log holds both runs' records whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

struct Calculation {
    const char* program;
    const char* breakpoint;
    Config config;
};

struct PairCase {
    const char* name;
    Calculation first;
    Calculation second;
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class SharedFolder : public TableFolder, public ::testing::WithParamInterface<PairCase> {
protected:
    void write_config(const std::string& name, const Config& c) {
        write_file(dir / name, "language=2\nminimal=" + std::to_string(c.minimal) + "\nmaximum=" +
                                   std::to_string(c.maximum) + "\nthreads=" + std::to_string(c.threads) +
                                   "\ngroup=" + std::to_string(c.group) + "\n");
    }
};

// Disjoint intervals of some ten thousand primes each, a few seconds of work for every calculator, so
// that both write their lines, records and log records while the other does.
TEST_P(SharedFolder, BothRunsCompleteWithTheirLinesAndRecordsWhole) {
    const PairCase& c = GetParam();
    const Calculation runs[] = {c.first, c.second};
    write_config("first.ini", c.first.config);
    write_config("second.ini", c.second.config);
    Background started[2] = {
        start_program(dir, {program_path(c.first.program), "-f", "first.ini"}, dir / "first.out"),
        start_program(dir, {program_path(c.second.program), "-f", "second.ini"}, dir / "second.out"),
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(runs[k].program);
        const RunResult result = wait_program(started[k]);
        EXPECT_EQ(result.status, 0) << result.output.substr(0, 2000);
        EXPECT_FALSE(std::filesystem::exists(dir / runs[k].breakpoint));
    }

    const std::string text = read_file(dir / "calvor.txt");
    int bad_lines = 0, bad_headers = 0;
    const std::vector<PrimeLine> lines = parse_prime_lines(text, &bad_lines);
    const std::vector<RunHeader> headers = parse_run_headers(text, &bad_headers);
    EXPECT_EQ(bad_lines, 0) << "torn or run-together lines";
    EXPECT_EQ(bad_headers, 0);
    std::vector<std::string> programs;
    for (const RunHeader& h : headers) programs.push_back(h.program);
    std::sort(programs.begin(), programs.end());
    std::vector<std::string> want_programs = {std::string(c.first.program) + ".exe",
                                              std::string(c.second.program) + ".exe"};
    std::sort(want_programs.begin(), want_programs.end());
    EXPECT_EQ(programs, want_programs);

    // Each run's lines, told apart by their interval, are exactly its primes, in its threads' classes.
    std::vector<PrimeLine> of_run[2];
    int switches = 0;
    int previous = -1;
    for (const PrimeLine& line : lines) {
        int owner = -1;
        for (int k = 0; k < 2; ++k) {
            if (line.prime >= runs[k].config.minimal && line.prime <= runs[k].config.maximum) owner = k;
        }
        ASSERT_NE(owner, -1) << line.prime << " lies in neither interval";
        of_run[owner].push_back(line);
        switches += previous != -1 && previous != owner;
        previous = owner;
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(runs[k].program);
        expect_exact_run(runs[k].config, of_run[k], true);
    }
    std::cout << "the two runs' lines alternate " << switches << " times in the result file\n";

    // Both runs' records, whole, in the shared log.
    int bad_records = 0;
    const std::vector<std::string> texts = parse_log_texts(read_file(dir / "Vorpane.log"), &bad_records);
    EXPECT_EQ(bad_records, 0);
    for (const Calculation& run : runs) {
        const std::string finished = "Calculating 64bit primes OK (range " + std::to_string(run.config.minimal) + " -" +
                                     std::to_string(run.config.maximum) + "), finish writing file 'calvor.txt'";
        const auto finished_here = [&](const std::string& t) { return t.rfind(finished, 0) == 0; };
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(), finished_here), 1) << finished;
    }
}

constexpr uint64_t kTen13 = 10000000000000ull;

INSTANTIATE_TEST_SUITE_P(
    Pairs, SharedFolder,
    ::testing::Values(
        PairCase{"calvorl_and_calvor", {"calvorl", "calvorl.chk", Config{kTen13, kTen13 + 300000, 2, 1}},
                 {"calvor", "calvor.chk", Config{2 * kTen13, 2 * kTen13 + 300000, 2, 1}}},
        PairCase{"calvor_and_calvorh", {"calvor", "calvor.chk", Config{2 * kTen13, 2 * kTen13 + 300000, 2, 1}},
                 {"calvorh", "calvorh.chk", Config{3 * kTen13, 3 * kTen13 + 300000, 2, 1}}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace vorpane::e2e
