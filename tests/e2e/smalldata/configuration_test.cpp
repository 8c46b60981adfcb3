// configuration_test.cpp: the command line and the configuration file as calvorl reads them: every
// error with its exact message, its log record and exit status 1, and the settings that are accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {
namespace {

// A tiny interval so that an accepted configuration finishes at once.
const std::string kTinyInterval = "minimal=1000\nmaximum=1010\n";

// Each case gives a configuration text, the exit status expected, a substring that must be printed
// and one that must be logged.
struct ConfigCase {
    const char* name;
    std::string config;
    int status;
    std::string printed;  // must appear on the console
    std::string logged;   // must appear in Vorpane.log ("" = no log expected)
};

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

class Configuration : public WorkFolder, public ::testing::WithParamInterface<ConfigCase> {};

// Only substrings are checked, so other text may surround them. An empty logged skips the log
// check, but Vorpane.log is still read.
TEST_P(Configuration, GivesItsMessageLogAndStatus) {
    const ConfigCase& c = GetParam();
    write_file(dir / "c.ini", c.config);
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
    const std::string log = read_file(dir / "Vorpane.log");
    if (!c.logged.empty()) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// The long_comment_line case expects "Unknown parameter 'x", so the tail of a '#' line of 1501
// characters is read as a line of its own, not as part of the comment.
const std::string kLong(1500, 'x');

// The cases keep these rules. Keys are case-sensitive and a leading blank is not trimmed. A
// trailing blank in a value is kept and shown. group*threads may reach 262144 (65536*4) but not
// 262148 (65537*4). Uppercase "0X", a bare "0x" and 2^64 are invalid integers. language=2 prints
// English only, language=1 Chinese only, and the default prints both. A last line without "\n" is
// never read, so "abc" causes no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Configuration,
    ::testing::Values(
        ConfigCase{"blank_before_key", " threads=2\n", 1, "Unknown parameter ' threads=2'\n未知参数' threads=2'\n",
                   " == Unknown parameter ' threads=2'\r\n == 未知参数' threads=2'\r\n"},
        ConfigCase{"capital_key", "Threads=2\n", 1, "Unknown parameter 'Threads=2'", "Unknown parameter 'Threads=2'"},
        ConfigCase{"threads_three", "threads=3\n", 1, "iThread '3' not power of 2 (1,2,4,8,...)\niThread值'3'不是2的幂",
                   "iThread '3' not power of 2"},
        ConfigCase{"threads_zero", "threads=0\n", 1, "iThread '0' not power of 2", "iThread '0'"},
        ConfigCase{"threads_sixteen", "threads=16\n", 1, "iThread '16' not power of 2", "iThread '16'"},
        ConfigCase{"threads_blank", "threads=2 \nx=1\n", 1, "iThread '2 ' not power of 2", "iThread '2 '"},
        ConfigCase{"threads_eight_is_four", kTinyInterval + "threads=8\n", 0, "Calculating 64bit primes OK", ""},
        ConfigCase{"group_too_large", "threads=4\ngroup=65537\n", 1,
                   "Too large of group*threads : 65537*4 > 262144\ngroup*threads的积太大：65537*4 > 262144",
                   "Too large of group*threads : 65537*4 > 262144"},
        ConfigCase{"group_exactly_fits", kTinyInterval + "threads=4\ngroup=65536\n", 0, "Calculating 64bit primes OK",
                   "Calculating 64bit primes OK"},
        ConfigCase{"group_seven_digits_is_zero", kTinyInterval + "group=1234567\n", 0, "Calculating 64bit primes OK", ""},
        ConfigCase{"upper_case_hex", "language=2\nmaximum=0X10\n", 1, "Invalid integer of '0X10'\n'0X10'不是有效的整数",
                   " == Invalid integer of '0X10'\r\n == '0X10'不是有效的整数\r\n"},
        ConfigCase{"bare_hex_prefix", "minimal=0x\n", 1, "Invalid integer of '0x'", "Invalid integer of '0x'"},
        ConfigCase{"two_to_the_64", "maximum=18446744073709551616\n", 1, "Invalid integer of '18446744073709551616'", ""},
        ConfigCase{"english_only_before_error", "language=2\nbogus=1\n", 1, "\nUnknown parameter 'bogus=1'\n",
                   " == Unknown parameter 'bogus=1'\r\n"},
        ConfigCase{"chinese_only", "language=1\nbogus=1\n", 1, "\n未知参数'bogus=1'\n", " == 未知参数'bogus=1'\r\n"},
        ConfigCase{"long_comment_line", "#" + kLong + "\n", 1, "Unknown parameter 'x", "Unknown parameter"},
        ConfigCase{"last_line_unread", kTinyInterval + "abc", 0, "Calculating 64bit primes OK", ""}),
    [](const ::testing::TestParamInfo<ConfigCase>& case_info) { return std::string(case_info.param.name); });

// For each wrong command line (no argument, "-f" alone, an extra argument, "-F", or "f"), the
// program prints the banner and usage, exits 1 and creates no Vorpane.log.
TEST_F(WorkFolder, WrongCommandLinesPrintBannerAndUsageAndLogNothing) {
    write_file(dir / "c.ini", kTinyInterval);
    const std::vector<std::vector<std::string>> lines = {
        {}, {"-f"}, {"-f", "c.ini", "extra"}, {"-F", "c.ini"}, {"f", "c.ini"}};
    for (const auto& tail : lines) {
        std::vector<std::string> argv = {program_path("calvorl")};
        argv.insert(argv.end(), tail.begin(), tail.end());
        const RunResult run = run_program(dir, argv);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("*** Vorpane, Version: v20090203"), std::string::npos) << run.output;
        // Named as it was called, with a path of this system (the Windows build keeps "calvorl.exe").
        EXPECT_NE(run.output.find("Command usage (Strict sequence of parameters):\n  calvorl -f config_file\n"),
                  std::string::npos) << run.output;
        EXPECT_NE(run.output.find("  calvorl -f ~/primes/prime.ini\n"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Vorpane.log"));
}

// The usage text shows the name the program was called by (argv[0]'s file name), not "calvorl".
TEST_F(WorkFolder, TheUsageTextNamesTheProgramAsItWasCalled) {
    // A link under another name, as the launcher's home links the installed calculators.
    std::filesystem::create_symlink(program_path("calvorl"), dir / "primes-small");
    const RunResult run = run_program(dir, {(dir / "primes-small").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\n  primes-small -f config_file\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n  primes-small -f ~/primes/prime.ini\n"), std::string::npos) << run.output;
}

// calvorl takes "-fx" as it takes "-f".
TEST_F(WorkFolder, DashFxIsAcceptedLikeDashF) {
    write_file(dir / "c.ini", kTinyInterval);
    EXPECT_EQ(run_program(dir, {program_path("calvorl"), "-fx", "c.ini"}).status, 0);
}

// A name of 2048 characters is refused as too long. A name of 2047 passes the length check and
// fails only when calvorl opens the file, so the limit lies between the two.
TEST_F(WorkFolder, ConfigNameLengthLimit) {
    const RunResult too_long = run_program(dir, {program_path("calvorl"), "-f", std::string(2048, 'a')});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_NE(too_long.output.find("Too long of the command parameter\n命令行参数太长"), std::string::npos);
    const RunResult longest = run_program(dir, {program_path("calvorl"), "-f", std::string(2047, 'a')});
    EXPECT_EQ(longest.status, 1);
    EXPECT_NE(longest.output.find("Fail opening config file 'aaaa"), std::string::npos);
}

// The banner is printed before the error about the missing configuration file.
TEST_F(WorkFolder, MissingConfigIsReportedAfterTheBanner) {
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "none.ini"});
    EXPECT_EQ(run.status, 1);
    const size_t banner = run.output.find("*** Vorpane");
    const size_t error = run.output.find("Fail opening config file 'none.ini'\n打开参数设置文件'none.ini'失败");
    ASSERT_NE(error, std::string::npos);
    EXPECT_LT(banner, error);
}

// show=0 suppresses the banner, and the run still exits 0.
TEST_F(WorkFolder, ShowZeroHidesTheBanner) {
    write_file(dir / "c.ini", kTinyInterval + "show=0\n");
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("*** Vorpane"), std::string::npos);
}

// With threads=1, this group value runs to status 0 and prints and logs the "Vorpane's secret"
// message.
TEST_F(WorkFolder, HiddenGroupShowsAndLogsItsMessage) {
    write_file(dir / "c.ini", kTinyInterval + "language=2\nthreads=1\ngroup=238504\n");
    const RunResult run = run_program(dir, {program_path("calvorl"), "-f", "c.ini"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Vorpane's secret"), std::string::npos) << run.output;
    EXPECT_NE(read_file(dir / "Vorpane.log").find("Vorpane's secret"), std::string::npos);
}

}  // namespace
}  // namespace vorpane::e2e
