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

TEST_F(Breakpoint, LineCutShortByZeroBytesOrTheEndOfTheFileIsNotWhole) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string content;
        const char* text;  // as the line reader returns it
        bool whole;
    };
    const Case cases[] = {
        {"line end", "c=4308\r\nt=1\r\n", "c=4308", true},
        {"CR only", "c=4308\rt=1\r\n", "c=4308", true},
        {"end of file", "c=4308", "c=4308", false},
        {"zeros after the digits", "c=43\0\0\0\0\r\nt=1\r\n"s, "c=43", false},
        {"zeros only", "\0\0\0\0\0\r\nt=1\r\n"s, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool block : {false, true}) {
            write("job.chk", c.content);
            BreakpointFile file;
            std::ignore = file.open_for_resume("job.chk");
            char line[kLineBuffer];
            bool whole = !c.whole;
            if (block) {
                whole = file.block_line(line);
            } else {
                ASSERT_TRUE(file.next_line(line, &whole));
            }
            EXPECT_STREQ(line, c.text);
            EXPECT_EQ(whole, c.whole) << (block ? "block line" : "next line");
        }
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
