// breakpoint_test.cpp: the break-point file: created empty for a fresh job, rewritten in place with
// CR LF line ends and cut to each record's length, held against a second job, deleted at the end.
#include "framework/breakpoint.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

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

// One job's life in a child process: take the file, check that no other job holds it at the same
// time and that nobody rewrites its record while it holds the file, then delete it.
enum JobEnd { kDone = 0, kInUse = 1, kTwoHolders = 3, kRecordChanged = 4 };

int run_one_job() {
    BreakpointFile file;
    std::ignore = file.open_for_resume("job.chk");  // ends the process with status 1 when in use
    const int mark = open("holder", O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (mark < 0) return kTwoHolders;
    char record[32];
    std::snprintf(record, sizeof record, "pid=%d\n", static_cast<int>(getpid()));
    std::ignore = file.write_record(record);
    usleep(50);
    char want[32];
    std::snprintf(want, sizeof want, "pid=%d\r\n", static_cast<int>(getpid()));
    char held[64] = {};
    FILE* in = std::fopen("job.chk", "rb");
    const size_t length = in != nullptr ? std::fread(held, 1, sizeof held - 1, in) : 0;
    if (in != nullptr) std::fclose(in);
    const bool kept = length == std::strlen(want) && std::memcmp(held, want, length) == 0;
    unlink("holder");
    close(mark);
    if (!kept) return kRecordChanged;
    std::ignore = file.finish();
    return kDone;
}

TEST_F(Breakpoint, JobsStartingWhileAnotherEndsNeverHoldTheFileTogether) {
    // Jobs start and end in quick succession from several processes, so that one often takes the file
    // just as another deletes it and a third creates it anew. However they meet, at most one holds
    // the file at a time and no job's record is rewritten or cut by another.
    settings().language = 2;
    constexpr int kLoops = 3, kJobsEach = 300;
    std::vector<pid_t> loops;
    for (int l = 0; l < kLoops; ++l) {
        const pid_t loop = fork();
        ASSERT_GE(loop, 0);
        if (loop == 0) {
            int worst = 0;
            for (int i = 0; i < kJobsEach; ++i) {
                const pid_t job = fork();
                if (job == 0) {
                    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(2);
                    _exit(run_one_job());
                }
                int status = 0;
                waitpid(job, &status, 0);
                const int end = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
                if (end != kDone && end != kInUse && end > worst) worst = end;
            }
            _exit(worst);
        }
        loops.push_back(loop);
    }
    for (const pid_t loop : loops) {
        int status = 0;
        waitpid(loop, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), kTwoHolders) << "two jobs held the file at the same time";
        EXPECT_NE(WEXITSTATUS(status), kRecordChanged) << "another job rewrote or cut a held file's record";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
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
