// text_parsers_test.cpp: the line reader and the number parsers on the texts a file can hold.
#include "framework/text_parsers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

// text is parsed with at most digits digits; want is the expected result, and a refused text is
// expected as 0.
struct DecimalCase {
    const char* text;
    unsigned digits;
    uint32_t want;
};

// A text with more digits than allowed, any non-digit (a trailing space included), an empty text
// or a sign all give 0. Leading zeros are accepted, and values wrap modulo 2^32: 123456789012
// minus 28 × 4294967296 gives 3197704724.
TEST(ParseDecimal, ReadsOnlyWholeTextsOfAllowedLength) {
    const DecimalCase cases[] = {
        {"2", 1, 2},       {"16", 1, 0},          {"2 ", 1, 0},       {"", 1, 0},
        {"yes", 1, 0},     {"65536", 6, 65536},   {"1234567", 6, 0},  {"000001", 6, 1},
        {"-1", 6, 0},      {"4294967296", 12, 0},  // wraps modulo 2^32
        {"4294967297", 12, 1}, {"123456789012", 12, 3197704724u}, {"1234567890123", 12, 0},
    };
    for (const DecimalCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_decimal(c.text, c.digits), c.want);
    }
}

struct IntegerCase {
    std::string text;
    std::optional<uint64_t> want;
};

// Accepted forms are plain decimal and lowercase-prefixed "0x" hexadecimal of at most 24
// characters, prefix included, with no sign or spaces. Anything above 2^64 - 1 gives nullopt, and
// 18446744073709547520, which is 2^64 - 4096, checks a value just below the top.
TEST(ParseInteger64, DecimalAndHexadecimalWithinTwentyFourCharacters) {
    const std::vector<IntegerCase> cases = {
        {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"0xffffffffffffffff", UINT64_MAX},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},  // 2^64
        {"0x10000000000000000", std::nullopt},   // 2^64
        {"0x1000000000000000", uint64_t{1} << 60},
        {"0X10", std::nullopt},
        {"0x", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {std::string(23, '0') + "1", 1},          // 24 characters
        {std::string(24, '0') + "1", std::nullopt},  // 25 characters
        {"0x" + std::string(21, '0') + "1", 1},   // 24 characters
        {"0x" + std::string(22, '0') + "1", std::nullopt},
        {"18446744073709547520", 18446744073709547520ull},
        {"0x1g", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_integer64(c.text.c_str()), c.want);
    }
}

// It returns a pointer to the text after the key, or nullptr unless the exact key, in the same
// case and with its "=", starts the line.
TEST(MatchKey, NeedsTheKeyWithItsEqualsSignAtTheStart) {
    EXPECT_STREQ(match_key("threads=2", "threads="), "2");
    EXPECT_STREQ(match_key("threads=", "threads="), "");
    EXPECT_EQ(match_key(" threads=2", "threads="), nullptr);
    EXPECT_EQ(match_key("Threads=2", "threads="), nullptr);
    EXPECT_EQ(match_key("threads2", "threads="), nullptr);
}

class LineReader : public testing::TempFolder {
protected:
    // The content is written to a file and read back through read_line. When terminated is given,
    // it collects for each line whether that line had a line end.
    std::vector<std::string> lines_of(const std::string& content, std::vector<bool>* terminated = nullptr) {
        write("lines.txt", content);
        platform::File file;
        EXPECT_TRUE(file.open("lines.txt", platform::OpenMode::read));
        std::vector<std::string> lines;
        char buffer[kLineBuffer];
        // The guard stops the loop after 100 lines, so a reader that never reports the end cannot
        // hang the test.
        for (int guard = 0; guard < 100; ++guard) {
            const LineResult got = read_line(file, buffer);
            // A result with no length and no line end marks the end of the file; empty lines never
            // reach this point, because they are skipped.
            if (got.length == 0 && !got.terminated) break;
            // The buffer is copied by its length, so NUL bytes inside a line are kept.
            lines.emplace_back(buffer, got.length);
            if (terminated) terminated->push_back(got.terminated);
        }
        return lines;
    }
};

TEST_F(LineReader, AcceptsLfCrAndCrLfAndSkipsEmptyLines) {
    // CR LF counts as one line end, and the empty lines between "d" and "e" produce nothing.
    EXPECT_EQ(lines_of("a\nb\rc\r\nd\r\n\r\n\ne"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(LineReader, ByteFfEndsALine) {
    EXPECT_EQ(lines_of("ab\xff" "cd\n"), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(LineReader, KeepsNulBytesInsideTheLength) {
    const std::vector<std::string> lines = lines_of(std::string("a\0b\n", 4));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("a\0b", 3));
}

TEST_F(LineReader, CutsLongLinesAt1024BytesAndLosesTheNextByte) {
    const std::string exact(1024, 'x');
    // A line of exactly 1024 bytes is whole and leaves the next line intact.
    EXPECT_EQ(lines_of(exact + "\nz\n"), (std::vector<std::string>{exact, "z"}));
    const std::string longer = std::string(1024, 'y') + "ABC\n";
    // With 1027 bytes, the first 1024 come back as one line, "A" is lost, and "BC" becomes the
    // next line.
    EXPECT_EQ(lines_of(longer), (std::vector<std::string>{std::string(1024, 'y'), "BC"}));
}

TEST_F(LineReader, ReportsALastLineWithoutLineEnd) {
    std::vector<bool> terminated;
    EXPECT_EQ(lines_of("123\n45", &terminated), (std::vector<std::string>{"123", "45"}));
    EXPECT_EQ(terminated, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vorpane
