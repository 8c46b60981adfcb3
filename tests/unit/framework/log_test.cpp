// log_test.cpp: log records in each language, rotation at the threshold, and a log that cannot be
// opened.
#include "framework/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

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

}  // namespace
}  // namespace vorpane
