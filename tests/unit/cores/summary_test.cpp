// summary_test.cpp: the summary files: one CSV row per CPU with its verdict, and the readable table,
// written to a folder and read back.
#include "cores/summary.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorpane::cores {
namespace {

// Fields in CSV order: cpu, core, package, milliseconds, runs, errors. A core or package of -1
// prints as "-".
const std::vector<SummaryRow> kRows{
    {0, 0, 0, 120000, 2, 0},  // passed
    {5, 2, 0, 61234, 1, 3},   // failed
    {11, 5, 1, 999, 1, 1},    // failed early, on a second package
    {6, -1, -1, 0, 0, 0},     // not reached yet, its place unknown
};

// Errors make a fail, and zero runs make untested. Run time does not count, as the following line
// shows.
TEST(Summary, VerdictsRestOnErrorsAndTurns) {
    EXPECT_EQ(verdict_of(kRows[0]), Verdict::pass);
    EXPECT_EQ(verdict_of(kRows[1]), Verdict::fail);
    EXPECT_EQ(verdict_of(kRows[3]), Verdict::untested);
    // A CPU that ran less than a millisecond ran all the same.
    EXPECT_EQ(verdict_of({1, 1, 0, 0, 1, 0}), Verdict::pass);
}

TEST(Summary, CsvRowPerCpu) {
    // Seconds are cut, not rounded, to tenths: 61234 ms shows as 61.2, and 999 ms as 0.9.
    EXPECT_EQ(summary_csv(kRows),
              "cpu,core,package,seconds,runs,errors,verdict\n"
              "0,0,0,120.0,2,0,PASS\n"
              "5,2,0,61.2,1,3,FAIL\n"
              "11,5,1,0.9,1,1,FAIL\n"
              "6,-,-,0.0,0,0,UNTESTED\n");
    // Only failing rows are listed, and the count is singular for one error.
    EXPECT_EQ(failed_list(kRows), "CPU 5 (core 2): 3 errors; CPU 11 (core 5): 1 error");
}

TEST(Summary, TextNamesTheFailedCpus) {
    // The head fields are program, config, seconds, rounds, rounds done and a finished flag. A
    // false flag adds "(still running" after the count of rounds done.
    const SummaryHead head{"calvor", "prime.ini", 60, 3, 1, false};
    const std::string text = summary_text(head, kRows);
    EXPECT_NE(text.find("calvor with prime.ini, 60 seconds per core and round, 1 of 3 rounds done (still running"),
              std::string::npos);
    // The table uses fixed-width, right-aligned columns, so these lines must match space for
    // space.
    EXPECT_NE(text.find("    5     2        0        61.2       1       3  FAIL\n"), std::string::npos);
    EXPECT_NE(text.find("    6     -        -         0.0       0       0  UNTESTED\n"), std::string::npos);
    EXPECT_NE(text.find("FAILED: CPU 5 (core 2): 3 errors; CPU 11 (core 5): 1 error.\n"), std::string::npos);
    const std::string passed = summary_text({"calvorl", "c.ini", 5, 1, 1, true}, {kRows[0]});
    EXPECT_NE(passed.find("PASSED: no computation error on any CPU."), std::string::npos);
    EXPECT_EQ(passed.find("still running"), std::string::npos);
}

class SummaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("cores-summary-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// Reads in binary, so the CR LF written to disk is seen as written.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(SummaryFileTest, BothFilesWrittenAsText) {
    const SummaryHead head{"calvor", "prime.ini", 60, 1, 1, true};
    ASSERT_TRUE(write_summary(dir.string(), head, kRows));
    // summary_csv returns LF line ends, but the file holds CR LF. The first 48 bytes are the
    // header, CR LF and "0,".
    EXPECT_EQ(bytes_of(dir / kSummaryCsv).substr(0, 48), "cpu,core,package,seconds,runs,errors,verdict\r\n0,");
    EXPECT_NE(bytes_of(dir / kSummaryText).find("UNTESTED\r\n"), std::string::npos);
    // Written again over the first ones, nothing left beside them.
    ASSERT_TRUE(write_summary(dir.string(), head, {kRows[0]}));
    EXPECT_EQ(bytes_of(dir / kSummaryCsv), "cpu,core,package,seconds,runs,errors,verdict\r\n0,0,0,120.0,2,0,PASS\r\n");
    // Exactly two entries, the CSV and the text file, so no temporary is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

}  // namespace
}  // namespace vorpane::cores
