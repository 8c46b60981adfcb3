// table_digest_test.cpp: the digest line as text, built here with printf, read back with every line
// end, and a table of texts near it that the reader refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tables/table_digest.hpp"

namespace vorpane::tables {
namespace {

// Builds the expected line on its own with snprintf, not with digest_line: each of the four 64-bit
// sums becomes 16 zero-padded lower-case hex digits, so {1, 2, 3, 4} ends in fifteen zeros and 1,
// fifteen zeros and 2, and so on, 64 digits in all.
std::string printed(const Fletcher4& d, const char* name) {
    char text[200];
    // The casts to unsigned long long match %llx whatever type the sums have; snprintf cuts the
    // text short rather than writing past the 200 bytes.
    std::snprintf(text, sizeof text, "FLETCHER4 (%s) = %016llx%016llx%016llx%016llx", name,
                  static_cast<unsigned long long>(d.a), static_cast<unsigned long long>(d.b),
                  static_cast<unsigned long long>(d.c), static_cast<unsigned long long>(d.d));
    return text;
}

TEST(TableDigest, LineIsTheTaggedTextAndReadsBackWithAnyLineEnd) {
    // A fixed seed makes a failing digest come back on every run.
    std::mt19937_64 random(20090203);
    // The fixed digests come first: one where every digit is the same, and one where most digits
    // are padding zeros, so padding and width mistakes show.
    std::vector<Fletcher4> digests = {{}, {~0ull, ~0ull, ~0ull, ~0ull}, {1, 2, 3, 4}};
    for (int k = 0; k < 50; ++k) digests.push_back({random(), random(), random(), random()});
    for (const char* name : {"prime32.dat", "prim32h.dat"}) {
        for (const Fletcher4& d : digests) {
            const std::string line = digest_line(d, name);
            ASSERT_EQ(line, printed(d, name));
            // The reader must take the bare line and each of the three line ends, stripping
            // exactly one and giving back the same four sums.
            for (const char* end : {"", "\r\n", "\n", "\r"}) {
                const std::optional<Fletcher4> back = parse_digest_line(line + end, name);
                ASSERT_TRUE(back.has_value()) << line << " with end " << testing::PrintToString(end);
                EXPECT_EQ(*back, d);
            }
        }
    }
}

TEST(TableDigest, RefusesEveryOtherText) {
    // Each sum differs from the others and covers every hex digit, so any misplaced or dropped
    // digit changes the result; the last 64 characters are the digits alone.
    const std::string good = digest_line({0x0123456789abcdefull, 2, 0xfedcba9876543210ull, ~0ull}, "prime32.dat");
    const std::string hex = good.substr(good.size() - 64);
    // Proves the unchanged line parses, so each refusal below comes from its single change and not
    // from a bad base line.
    ASSERT_TRUE(parse_digest_line(good, "prime32.dat").has_value());
    struct Refused {
        const char* why;
        std::string text;
    };
    // Each text differs from a good line in one way: the name, the tag, the spacing, the digit
    // count or kind, or what follows the one allowed line end.
    const Refused refused[] = {
        {"empty", ""},
        {"a line end alone", "\r\n"},
        {"the other file's name", "FLETCHER4 (prim32h.dat) = " + hex},
        {"a longer name", "FLETCHER4 (prime32.dat.bak) = " + hex},
        {"no name", "FLETCHER4 () = " + hex},
        {"a lower-case tag", "fletcher4 (prime32.dat) = " + hex},
        {"another tag", "SHA256 (prime32.dat) = " + hex},
        {"the untagged form", hex + "  prime32.dat"},
        {"no space before the name", "FLETCHER4(prime32.dat) = " + hex},
        {"no spaces around =", "FLETCHER4 (prime32.dat)=" + hex},
        {"a leading space", " " + good},
        {"63 digits", good.substr(0, good.size() - 1)},
        {"65 digits", good + "0"},
        {"no digits", "FLETCHER4 (prime32.dat) = "},
        {"a digit that is no hex digit", good.substr(0, good.size() - 1) + "g"},
        {"upper-case hex", "FLETCHER4 (prime32.dat) = 0123456789ABCDEF" + hex.substr(16)},
        {"a sign in a sum", "FLETCHER4 (prime32.dat) = +123456789abcdef" + hex.substr(16)},
        {"a space in the digits", "FLETCHER4 (prime32.dat) = 0123456789abcde " + hex.substr(16)},
        {"a trailing space", good + " "},
        {"a space before the line end", good + " \r\n"},
        {"two line ends", good + "\r\n\r\n"},
        {"LF CR", good + "\n\r"},
        {"two LFs", good + "\n\n"},
        {"a second line", good + "\n" + good},
        {"a NUL after the digits", good + std::string(1, '\0')},
        {"a NUL in the digits", good.substr(0, good.size() - 1) + std::string(1, '\0')},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(parse_digest_line(r.text, "prime32.dat").has_value()) << r.why;
    }
    // A line that is right in every other way is refused when the caller asks for a different
    // file's name.
    EXPECT_FALSE(parse_digest_line(good, "prim32h.dat").has_value()) << "asked for the other file";
}

}  // namespace
}  // namespace vorpane::tables
