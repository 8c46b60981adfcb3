// result_tail_test.cpp: the end of calvor.txt as a power failure leaves it (a cut last line, zeros
// where writes never reached the disk, empty lines) read back and repaired; and the exact line formats
// that tell a whole prime line or run header from the start of one.
#include "framework/result_tail.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform/file.hpp"
#include "framework/result_lines.hpp"
#include "tests/unit/framework/temp_folder.hpp"

namespace vorpane {
namespace {

// A prime line without its line end, in the format the result file uses.
std::string prime_text(uint64_t prime, uint32_t ms, unsigned thread, uint32_t since) {
    // Spacing is exact: one blank before each comma and two after it, three blanks before the
    // parenthesis. The parser refuses a line with one blank fewer, as
    // MalformedPrimeLinesAreRefused shows.
    return std::to_string(prime) + " ,  " + std::to_string(ms) + " ms   ( thread " + std::to_string(thread) + " ,  +" +
           std::to_string(since) + " ms )";
}
// As it lies on disk.
std::string prime_line(uint64_t prime, uint32_t ms, unsigned thread, uint32_t since) {
    // Every line on disk ends with CR LF, so each of L1 to L4 is two bytes longer than its text.
    return prime_text(prime, ms, thread, since) + "\r\n";
}
const char* const kWhen = "Mon Jan 05 10:00:00 2026";
// A header is the program name, the group and thread counts, then ">>> " and a time text;
// RunHeadersAreRecognisedExactly shows that any non-empty time text is accepted.
std::string header_text(const char* program, unsigned group, unsigned threads) {
    return std::string(program) + " (group=" + std::to_string(group) + ", threads=" + std::to_string(threads) +
           ") >>> " + kWhen;
}
// A run's empty line and its header, as one write puts them on disk.
std::string header(const char* program = "calvorl.exe", unsigned group = 1, unsigned threads = 2) {
    // The header write starts with its own CR LF. So the empty line before a run goes with the
    // header, which is why a header at the end is kept while bare empty lines at the end are cut.
    return "\r\n" + header_text(program, group, threads) + "\r\n";
}

constexpr uint64_t kP1 = 18446744073709551557ull, kP2 = 18446744073709551533ull, kP3 = 18446744073709551521ull,
                   kP4 = 18446744073709551437ull;
// Built once at namespace scope; each case lays H, L1, L2, L3 (and sometimes L4) one after
// another.
const std::string H = header();
const std::string L1 = prime_line(kP1, 1200, 1, 1200);
const std::string L2 = prime_line(kP2, 1350, 2, 150);
const std::string L3 = prime_line(kP3, 1351, 1, 1);
const std::string L4 = prime_line(kP4, 98765, 2, 97414);

// Zero bytes are the damage the scan must find; blanks are what repair_tail writes over it.
std::string zeros(std::size_t n) {
    return std::string(n, '\0');
}
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

class ResultFileTail : public testing::TempFolder {};

// One case holds the file text, the offset the scan starts at, and what holds_whole_lines,
// scan_tail and repair_tail must give for it.
struct TailCase {
    const char* name;
    std::string text;
    uint64_t from;
    bool whole;  // holds_whole_lines(from, size)
    std::vector<uint64_t> listed;
    std::vector<ByteSpan> to_blank;
    // keep is the length the repair cuts the file to; damaged_bytes counts blanked and cut bytes
    // together.
    uint64_t keep;
    uint64_t damaged_bytes;
    std::string repaired;
};

// Reduces the listed lines to their primes, so a case can compare them with a plain vector.
std::vector<uint64_t> primes_of(const ResultTail& tail) {
    std::vector<uint64_t> out;
    for (const PrimeLineFields& line : tail.listed) out.push_back(line.prime);
    return out;
}

TEST_F(ResultFileTail, ScanAndRepairWhatAPowerFailureLeaves) {
    // These are the ends of H, L1, L2 and L3: a is where L2 starts, b where L3 starts, c the end
    // of L3.
    const uint64_t h = H.size(), a = h + L1.size(), b = a + L2.size(), c = b + L3.size();
    const std::string clean = H + L1 + L2 + L3;
    const std::string second_header = header("calvor.exe", 4, 4);
    // In "zeros over a line's text", L2's text and CR are zero and only its LF is left. So a to
    // b-1 is blanked (L2.size()-1 bytes) and the CR comes back at b-2. In "zeros across a line
    // end", L2's start, the zeros and L3's tail up to its CR (a to c-2) become one blank line. A
    // cut end or trailing zeros are not blanked but cut off, so keep falls back to the end of the
    // last whole line. In "a damaged line in the middle and a cut end", damaged_bytes is
    // L2.size()-2 blanked plus 30 cut.
    const std::vector<TailCase> cases = {
        {"clean file", clean, 0, true, {kP1, kP2, kP3}, {}, c, 0, clean},
        {"scan from the second prime line", clean, a, true, {kP2, kP3}, {}, c, 0, clean},
        {"last line cut inside its number",
         H + L1 + L2 + L3.substr(0, 11),
         0,
         false,
         {kP1, kP2},
         {},
         b,
         11,
         H + L1 + L2},
        {"last line cut before its LF",
         H + L1 + L2 + L3.substr(0, L3.size() - 1),
         0,
         false,
         {kP1, kP2},
         {},
         b,
         L3.size() - 1,
         H + L1 + L2},
        {"zeros over a line's text between whole lines",
         H + L1 + zeros(L2.size() - 1) + "\n" + L3,
         0,
         false,
         {kP1, kP3},
         {{a, b - 1}},
         c,
         L2.size() - 1,
         // The CR that went with the zeros comes back: blanked lines end with CR LF like all others.
         H + L1 + blanks(L2.size() - 2) + "\r\n" + L3},
        {"zeros across a line end",
         H + L1 + L2.substr(0, 10) + zeros(L2.size() - 10 + 7) + L3.substr(7) + L4,
         0,
         false,
         {kP1, kP4},
         {{a, c - 2}},
         c + L4.size(),
         c - 2 - a,
         H + L1 + blanks(c - 2 - a) + "\r\n" + L4},
        {"zeros at the end: the length grew, the data was lost",
         H + L1 + L2 + zeros(L3.size() + 4000),
         0,
         false,
         {kP1, kP2},
         {},
         b,
         L3.size() + 4000,
         H + L1 + L2},
        {"zeros over the last lines",
         H + L1 + zeros(L2.size() + L3.size()),
         0,
         false,
         {kP1},
         {},
         a,
         L2.size() + L3.size(),
         H + L1},
        {"empty lines at the end", H + L1 + L2 + "\r\n\r\n", 0, true, {kP1, kP2}, {}, b, 4, H + L1 + L2},
        {"a run header at the end",
         H + L1 + L2 + second_header,
         0,
         true,
         {kP1, kP2},
         {},
         b + second_header.size(),
         0,
         H + L1 + L2 + second_header},
        {"a run header cut inside its name",
         H + L1 + L2 + second_header.substr(0, 9),
         0,
         false,
         {kP1, kP2},
         {},
         b,
         9,
         H + L1 + L2},
        {"a run header cut inside its time",
         H + L1 + L2 + second_header.substr(0, second_header.size() - 6),
         0,
         false,
         {kP1, kP2},
         {},
         b,
         second_header.size() - 6,
         H + L1 + L2},
        {"a line blanked by an earlier start stays",
         H + L1 + blanks(L2.size() - 2) + "\r\n" + L3,
         0,
         false,
         {kP1, kP3},
         {},
         a + L2.size() + L3.size(),
         0,
         H + L1 + blanks(L2.size() - 2) + "\r\n" + L3},
        {"a damaged line in the middle and a cut end",
         H + L1 + zeros(L2.size() - 2) + "\r\n" + L3 + L4.substr(0, 30),
         0,
         false,
         {kP1, kP3},
         {{a, b - 2}},
         c,
         L2.size() - 2 + 30,
         H + L1 + blanks(L2.size() - 2) + "\r\n" + L3},
        {"damage before the scan's start is not looked at",
         H + zeros(L1.size() - 2) + "\r\n" + L2 + L3,
         a,
         true,
         {kP2, kP3},
         {},
         c,
         0,
         H + zeros(L1.size() - 2) + "\r\n" + L2 + L3},
        {"a padded number is no prime line but stays",
         H + L1 + "0" + L2 + L3,
         0,
         true,
         {kP1, kP3},
         {},
         c + 1,
         0,
         H + L1 + "0" + L2 + L3},
    };
    // Each case writes its own calvor.txt over the one before.
    for (const TailCase& t : cases) {
        SCOPED_TRACE(t.name);
        write("calvor.txt", t.text);
        {
            platform::File file;
            ASSERT_TRUE(file.open("calvor.txt", platform::OpenMode::read));
            // The end passed is the file's length, so `whole` tells whether everything from `from`
            // to the end is whole lines. An earlier blanked line makes it false, even though the
            // scan counts it as no damage.
            EXPECT_EQ(holds_whole_lines(file, t.from, t.text.size()), t.whole);
            const ResultTail tail = scan_tail(file, t.from);
            EXPECT_EQ(primes_of(tail), t.listed);
            ASSERT_EQ(tail.to_blank.size(), t.to_blank.size());
            for (std::size_t i = 0; i < t.to_blank.size(); ++i) {
                EXPECT_EQ(tail.to_blank[i].begin, t.to_blank[i].begin) << "span " << i;
                EXPECT_EQ(tail.to_blank[i].end, t.to_blank[i].end) << "span " << i;
            }
            // size is the file's full length, whatever the repair keeps.
            EXPECT_EQ(tail.size, t.text.size());
            EXPECT_EQ(tail.keep, t.keep);
            EXPECT_EQ(tail.damaged_bytes, t.damaged_bytes);

            platform::File fixer;
            ASSERT_TRUE(fixer.open("calvor.txt", platform::OpenMode::update));
            EXPECT_TRUE(repair_tail(fixer, tail));
        }
        EXPECT_EQ(read("calvor.txt"), t.repaired);

        // A repaired file has nothing left to repair and lists the same primes.
        platform::File again;
        ASSERT_TRUE(again.open("calvor.txt", platform::OpenMode::read));
        const ResultTail after = scan_tail(again, t.from);
        EXPECT_EQ(after.damaged_bytes, 0u);
        EXPECT_TRUE(after.to_blank.empty());
        EXPECT_EQ(after.keep, t.repaired.size());
        EXPECT_EQ(primes_of(after), t.listed);
    }
}

TEST_F(ResultFileTail, ScanOfAFileNoLongerThanItsStartFindsNothing) {
    write("calvor.txt", H + L1);
    platform::File file;
    ASSERT_TRUE(file.open("calvor.txt", platform::OpenMode::read));
    // A start exactly at the end and one 100 bytes past it both give an empty tail that keeps the
    // whole file and counts no damage.
    for (const uint64_t from : {H.size() + L1.size(), H.size() + L1.size() + 100}) {
        const ResultTail tail = scan_tail(file, from);
        EXPECT_TRUE(tail.listed.empty());
        EXPECT_EQ(tail.size, H.size() + L1.size());
        EXPECT_EQ(tail.keep, tail.size);
        EXPECT_EQ(tail.damaged_bytes, 0u);
    }
}

TEST_F(ResultFileTail, WholeLinesBetweenTwoOffsets) {
    const uint64_t h = H.size(), a = h + L1.size(), b = a + L2.size(), c = b + L3.size();
    // Between b and c lies a line of zeros whose CR LF is intact. A range that covers it is not
    // whole lines, while the ranges on either side of it are.
    const std::string text = H + L1 + L2 + zeros(L3.size() - 2) + "\r\n" + L4;
    const uint64_t size = text.size();
    write("calvor.txt", text);
    platform::File file;
    ASSERT_TRUE(file.open("calvor.txt", platform::OpenMode::read));
    // A range must end right after an LF that lies inside the file: ending inside a line, between
    // CR and LF, or past the file's length fails. An empty range passes.
    const struct {
        const char* name;
        uint64_t from, end;
        bool want;
    } cases[] = {
        {"header and two prime lines", 0, b, true},
        {"one prime line", h, a, true},
        {"the line after the hole", c, size, true},
        {"nothing", b, b, true},
        {"a range over the hole", a, c, false},
        {"a range over the hole to the end", 0, size, false},
        {"ending inside a prime line", h, a + 20, false},
        {"ending between CR and LF", h, a - 1, false},
        {"ending in the header's line end", 0, h - 1, false},
        {"beyond the end of the file", c, size + 1, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(holds_whole_lines(file, t.from, t.end), t.want);
    }
}

TEST(ResultLines, PrimeLineReadsBackItsNumbers) {
    const struct {
        uint64_t prime;
        uint32_t ms;
        unsigned thread;
        uint32_t since;
    } cases[] = {
        {kP1, 1200, 1, 1200},
        {3, 0, 1, 0},
        {18446744073709551615ull, 4294967295u, 4, 4294967295u},
        {1000000007, 10, 2, 0},
    };
    for (const auto& c : cases) {
        const std::string text = prime_text(c.prime, c.ms, c.thread, c.since);
        SCOPED_TRACE(text);
        // parse_prime_line takes the text without its line end; a trailing CR alone makes it fail.
        const std::optional<PrimeLineFields> fields = parse_prime_line(text);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->prime, c.prime);
        EXPECT_EQ(fields->elapsed_ms, c.ms);
        EXPECT_EQ(fields->thread_number, c.thread);
        EXPECT_EQ(fields->since_ms, c.since);
        // A whole prime line also counts as the start of a result line, and it is never taken for
        // a run header.
        EXPECT_TRUE(starts_a_result_line(text));
        EXPECT_FALSE(is_run_header(text));
    }
}

TEST(ResultLines, MalformedPrimeLinesAreRefused) {
    const std::string good = prime_text(kP1, 1200, 1, 1200);
    // Each entry differs from a good line in one way: a leading zero, sign or blank; a trailing
    // blank or CR; a cut; a value too large for its field; a missing blank; a missing plus; a
    // negative or zero-padded thread; an upper-case unit; a tab; or a letter inside a number.
    const std::string cases[] = {
        "",
        "18446744073709551557",
        "0" + good,  // padded number
        "03 ,  0 ms   ( thread 1 ,  +0 ms )",
        "+" + good,
        " " + good,
        good + " ",
        good + "\r",                                                   // the line end is not part of it
        good.substr(0, good.size() - 1),                               // cut
        "18446744073709551616 ,  1200 ms   ( thread 1 ,  +1200 ms )",  // above 2^64 - 1
        "184467440737095515570 ,  1200 ms   ( thread 1 ,  +1200 ms )",
        "18446744073709551557 ,  4294967296 ms   ( thread 1 ,  +1200 ms )",
        "18446744073709551557 ,  1200 ms   ( thread 1 ,  +4294967296 ms )",
        "18446744073709551557 , 1200 ms   ( thread 1 ,  +1200 ms )",  // one blank too few
        "18446744073709551557 ,  1200 ms  ( thread 1 ,  +1200 ms )",
        "18446744073709551557 ,  1200 ms   ( thread 1 ,  1200 ms )",  // no plus sign
        "18446744073709551557 ,  1200 ms   ( thread -1 ,  +1200 ms )",
        "18446744073709551557 ,  1200 MS   ( thread 1 ,  +1200 ms )",
        "18446744073709551557\t,  1200 ms   ( thread 1 ,  +1200 ms )",
        "18446744073709551557 ,  1200 ms   ( thread 01 ,  +1200 ms )",
        "18446744073709551557 ,  12a0 ms   ( thread 1 ,  +1200 ms )",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_prime_line(text).has_value());
    }
}

TEST(ResultLines, RunHeadersAreRecognisedExactly) {
    // Headers match exactly. The name must start lower-case and end in ".exe", group must be
    // digits, the comma after group needs its blank, and the time must be non-empty with no tab or
    // CR.
    const struct {
        std::string text;
        bool header;
    } cases[] = {
        {header_text("calvorl.exe", 1, 2), true},
        {header_text("calvorh_f.exe", 65536, 4), true},
        {"calvor.exe (group=1, threads=2) >>> x", true},
        {"calvor.exe (group=1, threads=2) >>> ", false},  // no time
        {"calvor.exe (group=1, threads=2) >>>", false},
        {"Calvor.exe (group=1, threads=2) >>> " + std::string(kWhen), false},
        {"calvor (group=1, threads=2) >>> " + std::string(kWhen), false},
        {"calvor.exe (group=x, threads=2) >>> " + std::string(kWhen), false},
        {"calvor.exe (group=1,threads=2) >>> " + std::string(kWhen), false},
        {"calvor.exe (group=1, threads=2) >>> Mon\tJan", false},
        {"calvor.exe (group=1, threads=2) >>> " + std::string(kWhen) + "\r", false},
        {prime_text(kP1, 1, 1, 1), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_run_header(c.text), c.header);
    }
}

TEST(ResultLines, EveryBeginningOfAResultLineIsRecognised) {
    for (const std::string& line : {prime_text(kP1, 1200, 1, 1200), header_text("calvorh_f.exe", 3, 4)}) {
        // Every prefix of a prime line or a header counts as a start, with or without a trailing
        // CR. So a line cut anywhere is still seen as the start of a result line.
        for (std::size_t length = 1; length <= line.size(); ++length) {
            SCOPED_TRACE(line.substr(0, length));
            EXPECT_TRUE(starts_a_result_line(line.substr(0, length)));
            EXPECT_TRUE(starts_a_result_line(line.substr(0, length) + "\r"));
        }
    }
    // Text that can begin neither kind of line, or that departs from one partway, is refused, for
    // example "<<<" in place of ">>>" or a control byte in the time.
    for (const std::string text :
         {"Note", "a note", "1a", "18446744073709551557 ,  x", "calvor.exe (group=1, threads=2) <<<",
          "calvor.exe (group=1, threads=2) >>> Mon\x01"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(starts_a_result_line(text));
    }
}

}  // namespace
}  // namespace vorpane
