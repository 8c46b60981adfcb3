// job_record_test.cpp: the table job's break-point reader on records cut at every byte, as a cut-off in
// the middle of a rewrite leaves them, and on records whose digits a crash turned into zero bytes: each
// is refused, or read as the whole record, or as a fresh start; never as a shorter number.
#include "tables/job_record.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "framework/messages.hpp"
#include "framework/settings.hpp"

namespace fs = std::filesystem;

namespace vorpane::tables {
namespace {

struct Ended {
    int status;
};

[[noreturn]] void throw_end(int status) { throw Ended{status}; }

class JobRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/vorpane-job-record-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        previous_ = fs::current_path();
        fs::current_path(dir_);
        settings() = Settings{};
        settings().language = 2;
        set_end_handler(throw_end);
    }
    void TearDown() override {
        set_end_handler(nullptr);
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // The record read from a break-point file holding `content`, or nothing when the reader ended the
    // process (always with status 1).
    static std::optional<JobRecord> read(const std::string& content) {
        std::ofstream(kFactorTable.breakpoint_file, std::ios::binary | std::ios::trunc) << content;
        BreakpointFile file;
        try {
            std::ignore = file.open_for_resume(kFactorTable.breakpoint_file);
            const JobRecord record = read_job_record(file, kFactorTable);
            file.close();
            return record;
        } catch (const Ended& ended) {
            EXPECT_EQ(ended.status, 1);
            file.close();
            return std::nullopt;
        }
    }

    fs::path dir_;
    fs::path previous_;
};

// 215408842 entries of the factor file lie at or below 2147483647, the last of them.
constexpr uint32_t kStart = 2147483647u;
constexpr uint32_t kWritten = 215408842u;
constexpr uint32_t kTime = 61234u;

std::string record(const std::string& end) {
    return "file=prim32h.dat" + end + "i=" + std::to_string(kStart) + end + "c=" + std::to_string(kWritten) + end +
           "t=" + std::to_string(kTime) + end;
}

TEST_F(JobRecordTest, EveryPrefixIsRefusedOrTheWholeRecordOrAFreshStart) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::string whole = record(end);
        const std::optional<JobRecord> full = read(whole);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(full->start, kStart);
        EXPECT_EQ(full->written, kWritten);
        EXPECT_EQ(full->saved_time, kTime);
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "line end " << end.size() << " bytes, prefix of " << length << " bytes");
            const std::optional<JobRecord> r = read(whole.substr(0, length));
            if (!r) continue;
            const bool resumes = r->start == kStart && r->written == kWritten;
            const bool fresh = r->start == kFirstStart && r->written == 0;
            EXPECT_TRUE(resumes || fresh) << "i " << r->start << ", c " << r->written;
            EXPECT_TRUE(r->saved_time == kTime || r->saved_time == 0) << r->saved_time;
        }
    }
}

TEST_F(JobRecordTest, CutNumbersAndZeroBytesAreRefused) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"count cut after four digits", "file=prim32h.dat\r\ni=2147483647\r\nc=2154"},
        {"time cut", "file=prim32h.dat\r\ni=2147483647\r\nc=215408842\r\nt=612"},
        {"last line without its line end", "file=prim32h.dat\r\ni=2147483647\r\nc=215408842\r\nt=61234"},
        {"zeros in place of the count's last digits",
         "file=prim32h.dat\r\ni=2147483647\r\nc=2154\0\0\0\0\0\r\nt=61234\r\n"s},
        {"zeros in place of the start's last digits",
         "file=prim32h.dat\r\ni=21474\0\0\0\0\0\r\nc=215408842\r\nt=61234\r\n"s},
        {"zeros after the file name", "file=prim32h.dat\0\0\r\ni=2147483647\r\nc=215408842\r\nt=61234\r\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.content).has_value());
        std::ifstream log("Vorpane.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(" == Last break point: "), std::string::npos) << text;
        fs::remove("Vorpane.log");
    }
}

}  // namespace
}  // namespace vorpane::tables
