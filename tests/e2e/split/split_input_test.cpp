// split_input_test.cpp: vorpane-split refuses what it cannot split with a clear message, status 1, a
// log record, and no jobs written; and vorpane-merge refuses a folder without jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    std::string interval;           // minimal= and maximum= lines
    std::vector<std::string> args;  // after the program
    std::string message;            // in the output and the log; empty: the usage text
};

const Case kCases[] = {
    // 5, 7 and 9 are the odd candidates of [4, 10].
    {"more_jobs_than_candidates",
     "minimal=4\nmaximum=10\n",
     {"-f", "c.ini", "-j", "4", "-o", "out"},
     "Too many jobs: 4 jobs for 3 odd candidates in the range"},
    {"unknown_calculator",
     "",
     {"-f", "c.ini", "-j", "2", "-o", "out", "-c", "calvorx"},
     "Unknown calculator 'calvorx'"},
    {"no_jobs", "", {"-f", "c.ini", "-j", "0", "-o", "out"}, "Invalid number of jobs '0'"},
    {"jobs_not_a_number", "", {"-f", "c.ini", "-j", "many", "-o", "out"}, "Invalid number of jobs 'many'"},
    {"bad_configuration",
     "threads=3\n",
     {"-f", "c.ini", "-j", "2", "-o", "out"},
     "iThread '3' not power of 2 (1,2,4,8,...)"},
    {"missing_folder", "", {"-f", "c.ini", "-j", "2"}, ""},
    {"option_twice", "", {"-f", "c.ini", "-j", "2", "-j", "3", "-o", "out"}, ""},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SplitInput : public SplitFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(SplitInput, IsRefusedWithItsMessage) {
    const Case& c = GetParam();
    write_file(dir / "c.ini", "language=2\n" + c.interval);
    std::vector<std::string> argv{program_path("vorpane-split")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult result = run_program(dir, argv, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_FALSE(fs::exists(dir / "out"));
    if (c.message.empty()) {
        EXPECT_NE(result.output.find("vorpane-split -f config_file -j jobs -o folder [-c calculator]"),
                  std::string::npos)
            << result.output;
    } else {
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_NE(read_file(dir / "Vorpane.log").find(" == " + c.message), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST_F(SplitFolder, AFolderHoldingJobsIsLeftAlone) {
    split_into(3, "calvorl");
    const std::string list = read_file(split / "jobs.txt");
    const std::string config = read_file(split / "job-0001" / "job.ini");
    const RunResult again = run_program(
        dir, {program_path("vorpane-split"), "-f", "c.ini", "-j", "5", "-o", "split", "-c", "calvorl"},
        std::chrono::minutes(1));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("Folder '" + split.string() + "' already holds other jobs"),
              std::string::npos)
        << again.output;
    EXPECT_EQ(read_file(split / "jobs.txt"), list);
    EXPECT_EQ(read_file(split / "job-0001" / "job.ini"), config);
    EXPECT_FALSE(fs::exists(split / "job-0004"));
}

TEST_F(SplitFolder, MergeRefusesAFolderWithoutJobs) {
    fs::create_directories(dir / "empty");
    const RunResult result =
        run_program(dir, {program_path("vorpane-merge"), "empty"}, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Folder 'empty' holds no jobs"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "empty" / "calvor.txt"));
}

}  // namespace
}  // namespace vorpane::e2e
