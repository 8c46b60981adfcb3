// job_record_test.cpp: the table job's break-point reader on records cut at every byte, as a cut-off in
// the middle of a rewrite leaves them, and on records whose digits a crash turned into zero bytes: each
// is read as the whole record, or as a fresh start, or reported damaged; never as a shorter number, and
// never refused, which would block every later start.
#include "tables/job_record.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/messages.hpp"
#include "framework/record_seal.hpp"
#include "framework/settings.hpp"

namespace vorpane::tables {
namespace {

struct Ended {
    int status;
};

[[noreturn]] void throw_end(int status) { throw Ended{status}; }

struct Outcome {
    bool refused = false;
    bool damaged = false;
    JobRecord record;
};

class JobRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings() = Settings{};
        settings().language = 2;
        settings().log_size = 0;  // refusals log; nothing of it matters here
        set_end_handler(throw_end);
    }
    void TearDown() override { set_end_handler(nullptr); }

    static Outcome read(const std::string& content) {
        Outcome outcome;
        RecordText text(content);
        try {
            outcome.damaged = read_job_record(text, kFactorTable, outcome.record) == RecordReading::damaged;
        } catch (const Ended& ended) {
            EXPECT_EQ(ended.status, 1);
            outcome.refused = true;
        }
        return outcome;
    }
};

// 215408842 entries of the factor file lie at or below 2147483647, the last of them.
constexpr uint32_t kStart = 2147483647u;
constexpr uint32_t kWritten = 215408842u;
constexpr uint32_t kTime = 61234u;

std::string record(const std::string& end) {
    return "file=prim32h.dat" + end + "i=" + std::to_string(kStart) + end + "c=" + std::to_string(kWritten) + end +
           "t=" + std::to_string(kTime) + end;
}

TEST_F(JobRecordTest, EveryPrefixIsTheWholeRecordOrAFreshStartOrDamaged) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::string whole = record(end);
        const Outcome full = read(whole);
        ASSERT_FALSE(full.refused || full.damaged);
        EXPECT_EQ(full.record.start, kStart);
        EXPECT_EQ(full.record.written, kWritten);
        EXPECT_EQ(full.record.saved_time, kTime);
        EXPECT_FALSE(full.record.tracked);  // an earlier version's record
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "line end " << end.size() << " bytes, prefix of " << length << " bytes");
            const Outcome r = read(whole.substr(0, length));
            EXPECT_FALSE(r.refused);
            if (r.damaged) continue;
            const bool resumes = r.record.start == kStart && r.record.written == kWritten;
            const bool fresh = r.record.start == kFirstStart && r.record.written == 0;
            EXPECT_TRUE(resumes || fresh) << "i " << r.record.start << ", c " << r.record.written;
            EXPECT_TRUE(r.record.saved_time == kTime || r.record.saved_time == 0) << r.record.saved_time;
        }
    }
}

TEST_F(JobRecordTest, CutNumbersAndZeroBytesAreDamaged) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"count cut after four digits", "file=prim32h.dat\r\ni=2147483647\r\nc=2154"},
        {"time cut", "file=prim32h.dat\r\ni=2147483647\r\nc=215408842\r\nt=612"},
        {"last line without its line end", "file=prim32h.dat\r\ni=2147483647\r\nc=215408842\r\nt=61234"},
        {"cut between the start and the count", "file=prim32h.dat\r\ni=2147483647\r\n"},
        {"zeros in place of the count's last digits",
         "file=prim32h.dat\r\ni=2147483647\r\nc=2154\0\0\0\0\0\r\nt=61234\r\n"s},
        {"zeros in place of the start's last digits",
         "file=prim32h.dat\r\ni=21474\0\0\0\0\0\r\nc=215408842\r\nt=61234\r\n"s},
        {"zeros after the file name", "file=prim32h.dat\0\0\r\ni=2147483647\r\nc=215408842\r\nt=61234\r\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = read(c.content);
        EXPECT_FALSE(r.refused);
        EXPECT_TRUE(r.damaged);
    }
}

TEST_F(JobRecordTest, RecordsThatTheSettingsOrTheTableDoNotFitAreRefused) {
    const std::string cases[] = {
        "file=prime32.dat\r\n",                                        // the other table's job
        "file=prim32h.dat\r\ni=2147483647\r\nc=430893185\r\nt=1\r\n",  // more entries than the table has
        "file=prim32h.dat\r\ni=2147483646\r\nc=215408842\r\nt=1\r\n",  // an even head start
        "file=prim32h.dat\r\nC=215408842\r\n",                         // a key in capitals
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        EXPECT_TRUE(read(content).refused);
    }
}

TEST_F(JobRecordTest, WrittenRecordReadsBackWithItsTrackingAndSeal) {
    JobRecord written;
    written.start = kStart;
    written.written = kWritten;
    written.saved_time = kTime;
    written.seq = 12345678901ull;
    char bytes[512];
    const std::size_t length = format_job_record(kFactorTable, written, kWritten - 1000, bytes, sizeof bytes);
    ASSERT_GT(length, 0u);
    const Seal seal = check_seal(bytes, length);
    ASSERT_EQ(seal.state, SealState::sealed);
    const Outcome back = read(std::string(bytes, seal.record_bytes));
    ASSERT_FALSE(back.refused || back.damaged);
    EXPECT_EQ(back.record.start, kStart);
    EXPECT_EQ(back.record.written, kWritten);
    EXPECT_EQ(back.record.saved_time, kTime);
    EXPECT_TRUE(back.record.tracked);
    EXPECT_EQ(back.record.seq, 12345678901ull);
    EXPECT_EQ(back.record.synced, kWritten - 1000);
    // The lines a user reads come first, as an earlier version wrote them.
    EXPECT_EQ(std::string(bytes, 64).rfind("file=prim32h.dat\r\ni=2147483647\r\nc=215408842\r\nt=61234\r\nseq=", 0),
              0u);
}

}  // namespace
}  // namespace vorpane::tables
