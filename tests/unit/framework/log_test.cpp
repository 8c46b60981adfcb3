// log_test.cpp: log records in each language, rotation at the threshold, a log that cannot be
// opened, and several processes writing and rotating the one log at the same moment.
#include "framework/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "framework/messages.hpp"
#include "framework/settings.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

class Log : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        settings() = Settings{};
    }
};

const std::regex kDateLine(R"([A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4}\r\n)");

struct LanguageCase {
    uint32_t language;
    std::string record_body;
};

TEST_F(Log, RecordHoldsTheConfiguredLanguageEnglishFirst) {
    const LanguageCase cases[] = {
        {0, " == English text\r\n == 中文\r\n"},
        {1, " == 中文\r\n"},
        {2, " == English text\r\n"},
        {7, " == English text\r\n == 中文\r\n"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        std::filesystem::remove(kLogFile);
        settings().language = c.language;
        write_log_record("中文", "English text");
        const std::string log = read(kLogFile);
        ASSERT_GE(log.size(), 26u);
        EXPECT_TRUE(std::regex_match(log.substr(0, 26), kDateLine)) << log;
        EXPECT_EQ(log.substr(26), c.record_body);
    }
}

TEST_F(Log, RotatesAtExactlyTheThresholdAndNotOneByteBelow) {
    settings().log_size = 1;
    write(kLogFile, std::string(1023, 'a'));
    write_log_record("c", "e");
    EXPECT_FALSE(std::filesystem::exists(kLogBackup));
    EXPECT_GT(read(kLogFile).size(), 1023u);

    write(kLogFile, std::string(1024, 'b'));
    write_log_record("c2", "e2");
    EXPECT_EQ(read(kLogBackup), std::string(1024, 'b'));
    EXPECT_NE(read(kLogFile).find(" == e2\r\n"), std::string::npos);
    EXPECT_EQ(read(kLogFile).find('b'), std::string::npos);
}

TEST_F(Log, SizeZeroKeepsOnlyTheNewestRecord) {
    settings().log_size = 0;
    write_log_record("1", "first");
    write_log_record("2", "second");
    write_log_record("3", "third");
    EXPECT_NE(read(kLogFile).find("third"), std::string::npos);
    EXPECT_EQ(read(kLogFile).find("second"), std::string::npos);
    EXPECT_NE(read(kLogBackup).find("second"), std::string::npos);
}

TEST_F(Log, UnopenableLogPrintsTheFailureLineAndReturns) {
    std::filesystem::create_directory(kLogFile);  // a folder in the way: appending cannot open it
    for (const uint32_t language : {0u, 1u, 2u}) {
        settings().language = language;
        ::testing::internal::CaptureStdout();
        write_log_record("c", "e");
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, language == 2 ? "\nFail opening log file 'Vorpane.log'\n"
                                         : "\n打开日志文件'Vorpane.log'失败\n");
    }
}

TEST_F(Log, PrintRouteDoesNotLogAndLogRouteDoesNotPrint) {
    settings().language = 2;
    ::testing::internal::CaptureStdout();
    say(Route::print, MessagePair{"%s", "%s-%u"}, "x", 5u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nx-5\n");
    EXPECT_FALSE(std::filesystem::exists(kLogFile));

    ::testing::internal::CaptureStdout();
    say(Route::log, MessagePair{"%s", "%s-%u"}, "y", 6u);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(read(kLogFile).find(" == y-6\r\n"), std::string::npos);
}

TEST_F(Log, OverlongTextsAreCutToTheBufferNotWrittenPast) {
    const std::string name(2047, 'n');
    settings().language = 2;
    ::testing::internal::CaptureStdout();
    say(Route::log_and_print, MessagePair{"打开参数设置文件'%s'失败", "Fail opening config file '%s'"}, name.c_str());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.size(), 2047u + 2u);  // the 2048-byte buffer holds 2047 characters
    EXPECT_EQ(printed.substr(0, 27), "\nFail opening config file '");
}

// Runs `writers` processes that are let go at the same moment and each append `records` records
// "w<k> r<j>" (j = 0, 1, ...) in order.
void write_together(int writers, int records) {
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < writers; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(gate[1]);
            char go;
            std::ignore = read(gate[0], &go, 1);  // returns when the parent closes the gate
            for (int j = 0; j < records; ++j) {
                char text[32];
                std::snprintf(text, sizeof text, "w%d r%d", k, j);
                write_log_record(text, text);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The texts of a file of English-only records; fails the test on anything that is not a whole record.
std::vector<std::string> record_texts(const std::string& file) {
    std::vector<std::string> texts;
    std::istringstream in(file);
    std::string date, text;
    while (std::getline(in, date, '\n')) {
        EXPECT_TRUE(std::regex_match(date + "\n", kDateLine)) << "not a date line: " << date;
        EXPECT_TRUE(std::getline(in, text, '\n')) << "a record cut after its date";
        EXPECT_TRUE(text.size() > 5 && text.rfind(" == ", 0) == 0 && text.back() == '\r') << "not a text line: " << text;
        texts.push_back(text.substr(4, text.size() - 5));
    }
    return texts;
}

// Writer and record number of "w<k> r<j>".
std::pair<int, int> writer_and_number(const std::string& text) {
    int k = -1, j = -1;
    EXPECT_EQ(std::sscanf(text.c_str(), "w%d r%d", &k, &j), 2) << text;
    return {k, j};
}

constexpr int kWriters = 8;
constexpr int kRecordsEach = 3;

TEST_F(Log, WritersRotatingAtOnceLoseNeitherARecordNorTheBackup) {
    // The log has just reached 1024 bytes when all writers are let go, so each of them finds it full
    // with its first record and they race to rotate it. Exactly one rotation is due: the backup must
    // be the log as it was, and the new log must hold every writer's records (24 of about 39 bytes,
    // too few to fill it again), each writer's in the order written.
    settings().language = 2;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(kLogFile);
        std::filesystem::remove(kLogBackup);
        settings().log_size = 1000;
        for (int j = 0; read(kLogFile).size() < 1024; ++j) {
            char text[32];
            std::snprintf(text, sizeof text, "full r%d", j);
            write_log_record(text, text);
        }
        const std::string full = read(kLogFile);
        settings().log_size = 1;
        write_together(kWriters, kRecordsEach);
        EXPECT_EQ(read(kLogBackup), full) << "the backup is the log as it was when it was rotated";
        const std::string log = read(kLogFile);
        EXPECT_LT(log.size(), 1024u) << "one rotation, not more";
        std::map<int, int> next;
        const std::vector<std::string> texts = record_texts(log);
        for (const std::string& text : texts) {
            const auto [k, j] = writer_and_number(text);
            EXPECT_EQ(j, next[k]) << "writer " << k << " lost or repeated a record";
            next[k] = j + 1;
        }
        EXPECT_EQ(texts.size(), size_t{kWriters * kRecordsEach});
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_F(Log, WritersRotatingEveryRecordLeaveTheNewestRecordAndTheOneBefore) {
    // Size 0: every record rotates the log, so whatever the order in which the writers came, the log
    // holds one record, the last one some writer wrote, and the backup the one written just before it:
    // another writer's last record or the same writer's last but one.
    settings().log_size = 0;
    settings().language = 2;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(kLogFile);
        std::filesystem::remove(kLogBackup);
        write_together(kWriters, kRecordsEach);
        const std::vector<std::string> log = record_texts(read(kLogFile));
        const std::vector<std::string> backup = record_texts(read(kLogBackup));
        ASSERT_EQ(log.size(), 1u);
        ASSERT_EQ(backup.size(), 1u);
        const auto [newest_writer, newest_number] = writer_and_number(log[0]);
        const auto [before_writer, before_number] = writer_and_number(backup[0]);
        EXPECT_EQ(newest_number, kRecordsEach - 1);
        EXPECT_EQ(before_number, before_writer == newest_writer ? kRecordsEach - 2 : kRecordsEach - 1) << backup[0];
    }
}

}  // namespace
}  // namespace vorpane
