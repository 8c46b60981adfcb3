// split_input_test.cpp: vorpane-split refuses what it cannot split with a clear message, status 1, a
// log record, and no jobs written; a command line it cannot read gets the usage text, status 1 and no
// log; -h and --help get the usage text and status 0. vorpane-merge likewise, and it refuses a folder
// without jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/split/split_run.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

// One refused vorpane-split command line; `name` becomes the test name, so it must hold only
// letters, digits and underscores.
struct Case {
    const char* name;
    std::string interval;           // minimal= and maximum= lines
    std::vector<std::string> args;  // after the program
    std::string message;            // in the output and the log; empty: the usage text
};

// The interval text is appended to c.ini. For example, [4, 10] holds 3 odd candidates, so 4 jobs
// are refused, and 100000 jobs pass the job limit but are refused by the same count.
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
    {"no_jobs",
     "",
     {"-f", "c.ini", "-j", "0", "-o", "out"},
     "Invalid number of jobs '0': a split holds 1 to 100000 jobs"},
    {"jobs_not_a_number",
     "",
     {"-f", "c.ini", "-j", "many", "-o", "out"},
     "Invalid number of jobs 'many': a split holds 1 to 100000 jobs"},
    // The interval holds enough candidates: the limit alone refuses these.
    {"one_job_over_the_limit",
     "minimal=1\nmaximum=1000000\n",
     {"-f", "c.ini", "-j", "100001", "-o", "out"},
     "Invalid number of jobs '100001': a split holds 1 to 100000 jobs"},
    {"a_million_jobs",
     "minimal=1\nmaximum=10000000\n",
     {"-f", "c.ini", "-j", "1000000", "-o", "out"},
     "Invalid number of jobs '1000000': a split holds 1 to 100000 jobs"},
    {"the_limit_itself_is_taken",
     "minimal=4\nmaximum=10\n",
     {"-f", "c.ini", "-j", "100000", "-o", "out"},
     "Too many jobs: 100000 jobs for 3 odd candidates in the range"},
    {"bad_configuration",
     "threads=3\n",
     {"-f", "c.ini", "-j", "2", "-o", "out"},
     "iThread '3' not power of 2 (1,2,4,8,...)"},
    {"missing_folder", "", {"-f", "c.ini", "-j", "2"}, ""},
    {"option_twice", "", {"-f", "c.ini", "-j", "2", "-j", "3", "-o", "out"}, ""},
    {"no_arguments", "", {}, ""},
    {"unknown_option", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-x", "1"}, ""},
    {"help_among_options", "", {"-f", "c.ini", "-j", "2", "-o", "out", "--help"}, ""},
    // -t local:FOLDER names a folder on every node, so it must not depend on where the split ran.
    {"tables_relative_folder", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-t", "local:node"}, ""},
    {"tables_no_folder", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-t", "local:"}, ""},
    {"tables_unknown_word", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-t", "node"}, ""},
    {"tables_word_cased", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-t", "Local"}, ""},
    {"tables_twice", "", {"-f", "c.ini", "-j", "2", "-o", "out", "-t", "shared", "-t", "shared"}, ""},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SplitInput : public SplitFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(SplitInput, IsRefusedWithItsMessage) {
    const Case& c = GetParam();
    // language=2 is always written; an empty interval leaves a configuration with language alone.
    write_file(dir / "c.ini", "language=2\n" + c.interval);
    std::vector<std::string> argv{program_path("vorpane-split")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult result = run_program(dir, argv, std::chrono::minutes(1));
    // Every case, including --help placed among other options, must exit with status 1.
    EXPECT_EQ(result.status, 1) << result.output;
    // Nothing of the split may appear, not even the output folder.
    EXPECT_FALSE(fs::exists(dir / "out"));
    if (c.message.empty()) {
        EXPECT_NE(result.output.find("vorpane-split -f config_file -j jobs -o folder [-c calculator]"),
                  std::string::npos)
            << result.output;
        EXPECT_FALSE(fs::exists(dir / "Vorpane.log")) << "a refused command line is not logged";
    } else {
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // The log record holds " == " followed by the same message the program printed.
        EXPECT_NE(read_file(dir / "Vorpane.log").find(" == " + c.message), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

constexpr const char* kSplitUsageLine = "vorpane-split -f config_file -j jobs -o folder [-c calculator]";
constexpr const char* kMergeUsageLine = "vorpane-merge folder";

// WorkFolder starts empty, so fs::is_empty after the run shows that the help wrote no file, log
// included.
class HelpOption : public WorkFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(HelpOption, SplitPrintsItsUsageAndSucceedsWithoutALog) {
    const RunResult result = run_program(dir, {program_path("vorpane-split"), GetParam()}, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(kSplitUsageLine), std::string::npos) << result.output;
    // The usage text must also contain this heading string.
    EXPECT_NE(result.output.find("命令行用法"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(dir)) << "the help wrote a file";
}

TEST_P(HelpOption, MergePrintsItsUsageAndSucceedsWithoutALog) {
    const RunResult result = run_program(dir, {program_path("vorpane-merge"), GetParam()}, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(kMergeUsageLine), std::string::npos) << result.output;
    // Checks that the help option is not taken as a folder name to merge.
    EXPECT_EQ(result.output.find("holds no jobs"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(dir)) << "the help wrote a file";
}

INSTANTIATE_TEST_SUITE_P(Spellings, HelpOption, ::testing::Values("-h", "--help"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // Names the two instances "short" and "long".
                             return std::string(param.param) == "-h" ? "short" : "long";
                         });

struct MergeLine {
    const char* name;
    std::vector<std::string> args;  // after the program
};

void PrintTo(const MergeLine& line, std::ostream* out) {
    *out << line.name;
}

// Each line is malformed: a missing or extra folder, an unknown option, --help beside a folder, or
// --job without exactly one folder.
const MergeLine kMergeLines[] = {
    {"no_folder", {}},
    {"unknown_short_option", {"-x"}},
    {"unknown_long_option", {"--helpme"}},
    {"two_folders", {"run1", "run2"}},
    {"help_and_a_folder", {"--help", "run1"}},
    {"job_without_its_folder", {"--job"}},
    {"job_and_two_folders", {"--job", "run1/job-0001", "run2"}},
};

class MergeCommandLine : public WorkFolder, public ::testing::WithParamInterface<MergeLine> {};

TEST_P(MergeCommandLine, IsRefusedWithTheUsageAndNoLog) {
    std::vector<std::string> argv{program_path("vorpane-merge")};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const RunResult result = run_program(dir, argv, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(kMergeUsageLine), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "Vorpane.log")) << "a refused command line is not logged";
}

INSTANTIATE_TEST_SUITE_P(Lines, MergeCommandLine, ::testing::ValuesIn(kMergeLines),
                         [](const ::testing::TestParamInfo<MergeLine>& param) { return param.param.name; });

// Refusing a folder that does not exist leaves `dir` untouched, with no log written there.
TEST_F(SplitFolder, MergeOfAFolderThatDoesNotExistLeavesNoLog) {
    const RunResult result =
        run_program(dir, {program_path("vorpane-merge"), "missing"}, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Folder 'missing' holds no jobs"), std::string::npos) << result.output;
    EXPECT_TRUE(fs::is_empty(dir)) << "the refusal wrote a file";
}

// slurm.sh names the folder in #SBATCH lines: Slurm drops a backslash from an output file name, and
// a directive ends at the line end. Such a folder is refused before anything is written.
TEST_F(SplitFolder, AFolderSlurmCannotNameIsRefused) {
    write_file(dir / "c.ini", "language=2\nminimal=1000\nmaximum=2000\n");
    // The first name holds one real backslash and the second a real newline; both are refused for
    // slurm.sh's #SBATCH lines.
    for (const std::string name : {"back\\slash", "two\nlines"}) {
        SCOPED_TRACE(name);
        const RunResult result = run_program(dir, {program_path("vorpane-split"), "-f", "c.ini", "-j", "2", "-o", name},
                                             std::chrono::minutes(1));
        EXPECT_EQ(result.status, 1) << result.output;
        // The message names the full path dir/name, not the bare name given after -o.
        EXPECT_NE(result.output.find("Folder '" + (dir / name).string() +
                                     "' cannot be named in slurm.sh: its name holds a backslash or a line break"),
                  std::string::npos)
            << result.output;
        // The folder is not created, which shows the check runs before anything is written.
        EXPECT_FALSE(fs::exists(dir / name));
    }
}

TEST_F(SplitFolder, AFolderHoldingJobsIsLeftAlone) {
    // A first split of 3 jobs; its list and first job config are kept to compare after the refused
    // 5-job split.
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
    // job-0004 would exist only if the 5-job split had written into the folder.
    EXPECT_FALSE(fs::exists(split / "job-0004"));
}

TEST_F(SplitFolder, MergeRefusesAFolderWithoutJobsAndWritesNothingThere) {
    fs::create_directories(dir / "empty");
    const RunResult result =
        run_program(dir, {program_path("vorpane-merge"), "empty"}, std::chrono::minutes(1));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("Folder 'empty' holds no split of vorpane-split: it has no 'manifest.txt'"),
              std::string::npos)
        << result.output;
    // The refused folder stays empty, with no log or manifest written into it.
    EXPECT_TRUE(fs::is_empty(dir / "empty"));
}

}  // namespace
}  // namespace vorpane::e2e
