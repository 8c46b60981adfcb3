// breakpoint_test.cpp: the break-point file: created empty for a fresh job, rewritten in place with
// CR LF line ends and cut to each record's length, held against a second job, deleted at the end.
#include "framework/breakpoint.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/settings.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

class Breakpoint : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        settings() = Settings{};
    }
};

TEST_F(Breakpoint, FreshJobCreatesAnEmptyFileAndAResumedOneKeepsIt) {
    {
        BreakpointFile file;
        EXPECT_FALSE(file.open_for_resume("job.chk"));
        EXPECT_EQ(read("job.chk"), "");
    }
    write("job.chk", "file=calvor.txt\r\n");
    BreakpointFile file;
    EXPECT_TRUE(file.open_for_resume("job.chk"));
    char line[kLineBuffer];
    ASSERT_TRUE(file.next_line(line));
    EXPECT_STREQ(line, "file=calvor.txt");
    EXPECT_FALSE(file.next_line(line));
}

TEST_F(Breakpoint, ShorterRecordReplacesALongerOneWhole) {
    BreakpointFile file;
    std::ignore = file.open_for_resume("job.chk");
    ASSERT_TRUE(file.write_record("file=calvor.txt\nth=2\nt=123456\ni=\n18446744073709551557\n17\n"));
    EXPECT_EQ(read("job.chk"), "file=calvor.txt\r\nth=2\r\nt=123456\r\ni=\r\n18446744073709551557\r\n17\r\n");
    ASSERT_TRUE(file.write_record("file=calvor.txt\nth=2\nt=123457\ni=\n0\n15\n"));
    EXPECT_EQ(read("job.chk"), "file=calvor.txt\r\nth=2\r\nt=123457\r\ni=\r\n0\r\n15\r\n");
}

TEST_F(Breakpoint, LinesOfABlockReportARecordCutInsideIt) {
    write("job.chk", "i=\r\n1099\r\n10");
    BreakpointFile file;
    std::ignore = file.open_for_resume("job.chk");
    char line[kLineBuffer];
    ASSERT_TRUE(file.next_line(line));
    EXPECT_TRUE(file.block_line(line));
    EXPECT_STREQ(line, "1099");
    EXPECT_FALSE(file.block_line(line));  // no line end: the record was cut here
    EXPECT_STREQ(line, "10");
}

// A kill after a shorter record is written and before the file is cut to it leaves line ends behind
// the record; they hold no line, however many there are.
TEST_F(Breakpoint, LineEndsUpToTheEndOfTheFileAreNoLine) {
    for (const char* tail : {"\n\n\n\n", "\r\n\r\n\r\n", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"}) {
        SCOPED_TRACE(::testing::Message() << std::string(tail).size() << " bytes of line ends");
        write("job.chk", std::string("file=calvor.txt\r\nth=1\r\n") + tail);
        BreakpointFile file;
        std::ignore = file.open_for_resume("job.chk");
        char line[kLineBuffer];
        ASSERT_TRUE(file.next_line(line));
        EXPECT_STREQ(line, "file=calvor.txt");
        ASSERT_TRUE(file.next_line(line));
        EXPECT_STREQ(line, "th=1");
        EXPECT_FALSE(file.next_line(line));
    }
}

TEST_F(Breakpoint, FinishDeletesTheFile) {
    BreakpointFile file;
    std::ignore = file.open_for_resume("job.chk");
    EXPECT_EQ(file.finish(), 0);
    EXPECT_FALSE(std::filesystem::exists("job.chk"));
}

TEST_F(Breakpoint, SecondJobOnAHeldFileEndsWithoutTouchingIt) {
    BreakpointFile held;
    std::ignore = held.open_for_resume("job.chk");
    ASSERT_TRUE(held.write_record("file=calvor.txt\n"));
    settings().language = 2;
    EXPECT_EXIT(
        {
            BreakpointFile second;
            std::ignore = second.open_for_resume("job.chk");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(read("job.chk"), "file=calvor.txt\r\n");
    EXPECT_NE(read("Vorpane.log").find(" == Break point file 'job.chk' is in use by another running job\r\n"),
              std::string::npos);
}

TEST_F(Breakpoint, UncreatableFileEndsTheJob) {
    settings().language = 2;
    EXPECT_EXIT(
        {
            BreakpointFile file;
            std::ignore = file.open_for_resume("missing-folder/job.chk");
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(read("Vorpane.log").find("Fail creating file 'missing-folder/job.chk'"), std::string::npos);
}

}  // namespace
}  // namespace vorpane
