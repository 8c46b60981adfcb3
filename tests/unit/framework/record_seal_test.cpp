// record_seal_test.cpp: the CRC-32 seal line of break-point records: the published check value, a seal
// that reads back, and every change or cut of a sealed record that must not pass for it.
#include "framework/record_seal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorpane {
namespace {

using namespace std::string_literals;

const std::string kRecord =
    "file=calvor.txt\r\nth=2\r\nt=61234\r\ni=\r\n18446744073709551557\r\n18446744073709551533\r\n"
    "n=\r\n4294967291\r\n4294967291\r\nseq=17\r\nfrom=1024\r\nend=4096\r\nsynced=2048\r\n";

// The record followed by its seal line, as seal_record leaves it.
std::string sealed(const std::string& record) {
    std::vector<char> bytes(record.size() + 64);
    record.copy(bytes.data(), record.size());
    const std::size_t length = seal_record(bytes.data(), record.size(), bytes.size());
    EXPECT_EQ(length, record.size() + kSealBytes);
    return std::string(bytes.data(), length);
}

std::string seal_line(const std::string& record) {
    char line[32];
    std::snprintf(line, sizeof line, "crc=%08x\r\n", crc32(record.data(), record.size()));
    return line;
}

TEST(RecordSeal, Crc32GivesThePublishedCheckValue) {
    // The check value of CRC-32 (zip, PNG) for the nine digits, and the CRC of nothing.
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0), 0u);
    // Continued over two pieces it is the CRC of the whole.
    EXPECT_EQ(crc32("6789", 4, crc32("12345", 5)), 0xCBF43926u);
    EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(RecordSeal, SealLineHoldsTheCrcOfTheRecordAndReadsBack) {
    // The record "123456789\r\n" is sealed by the CRC of those eleven bytes.
    const std::string digits = "123456789\r\n";
    const std::string with_seal = sealed(digits);
    EXPECT_EQ(with_seal, digits + seal_line(digits));
    EXPECT_EQ(with_seal.substr(digits.size(), 4), "crc=");
    EXPECT_EQ(with_seal.substr(with_seal.size() - 2), "\r\n");

    for (const std::string& record : {digits, kRecord, "x\n"s}) {
        SCOPED_TRACE(record);
        const std::string bytes = sealed(record);
        const Seal seal = check_seal(bytes.data(), bytes.size());
        EXPECT_EQ(seal.state, SealState::sealed);
        EXPECT_EQ(seal.record_bytes, record.size());
    }
}

TEST(RecordSeal, NoRoomForTheSealLineWritesNothing) {
    char bytes[64] = "th=2\r\n";
    EXPECT_EQ(seal_record(bytes, 6, 6 + kSealBytes - 1), 0u);
    EXPECT_EQ(seal_record(bytes, 6, 3), 0u);  // capacity below the record itself
    EXPECT_EQ(std::string(bytes, 7), "th=2\r\n"s + '\0');
}

TEST(RecordSeal, EverySingleByteChangeOfTheSealedBytesBreaksTheSeal) {
    const std::string bytes = sealed(kRecord);
    // Everything but the seal line's own line end, which the seal does not cover.
    const std::size_t covered = bytes.size() - 2;
    std::vector<std::size_t> passed;
    for (std::size_t at = 0; at < covered; ++at) {
        for (int value = 0; value < 256; ++value) {
            if (static_cast<char>(value) == bytes[at]) continue;
            std::string changed = bytes;
            changed[at] = static_cast<char>(value);
            if (check_seal(changed.data(), changed.size()).state == SealState::sealed) passed.push_back(at);
        }
    }
    EXPECT_TRUE(passed.empty()) << passed.size() << " changes still sealed, the first at byte " << passed.front();
}

TEST(RecordSeal, EveryCutOfASealedRecordIsNotSealed) {
    const std::string bytes = sealed(kRecord);
    const std::size_t record = kRecord.size();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "first " << length << " of " << bytes.size() << " bytes");
        const Seal seal = check_seal(bytes.data(), length);
        if (length < record + 4) {
            // Not even "crc=" arrived: a record without a seal.
            EXPECT_EQ(seal.state, SealState::none);
            EXPECT_EQ(seal.record_bytes, length);
        } else if (length < record + 12) {
            // Some of the eight digits: a seal that does not match.
            EXPECT_EQ(seal.state, SealState::broken);
            EXPECT_EQ(seal.record_bytes, length);
        } else {
            // All eight digits arrived; only the seal's line end is missing.
            EXPECT_EQ(seal.state, SealState::sealed);
            EXPECT_EQ(seal.record_bytes, record);
        }
    }
}

TEST(RecordSeal, RecordWithoutASealLineHasNone) {
    const std::string cases[] = {
        "",
        "file=calvor.txt\r\nth=2\r\n",
        "file=calvor.txt\r\nth=2",
        "file=calvor.txt\r\nxcrc=cbf43926\r\n",  // not at the start of a line
        "file=calvor.txt\r\ncrc",                // too short to be the key
        "file=calvor.txt\r\nCRC=cbf43926\r\n",
    };
    for (const std::string& record : cases) {
        SCOPED_TRACE(record);
        const Seal seal = check_seal(record.data(), record.size());
        EXPECT_EQ(seal.state, SealState::none);
        EXPECT_EQ(seal.record_bytes, record.size());
    }
}

TEST(RecordSeal, SealLinesThatDoNotMatchAreBroken) {
    const std::string record = "file=calvor.txt\r\nth=2\r\n";
    const uint32_t crc = crc32(record.data(), record.size());
    char upper[32], other[32], seven[32], nine[32];
    std::snprintf(upper, sizeof upper, "crc=%08X\r\n", crc);
    std::snprintf(other, sizeof other, "crc=%08x\r\n", crc ^ 1u);
    std::snprintf(seven, sizeof seven, "crc=%07x\r\n", crc & 0x0FFFFFFFu);
    std::snprintf(nine, sizeof nine, "crc=%08x0\r\n", crc);
    ASSERT_NE(std::string(upper), seal_line(record));  // the CRC has letters to change case
    const struct {
        const char* name;
        std::string bytes;
        SealState want;
    } cases[] = {
        {"lower-case digits", record + seal_line(record), SealState::sealed},
        {"LF only after the digits", record + seal_line(record).substr(0, 12) + "\n", SealState::sealed},
        {"upper-case digits", record + upper, SealState::broken},
        {"another value", record + other, SealState::broken},
        {"seven digits", record + seven, SealState::broken},
        {"nine digits", record + nine, SealState::broken},
        {"blank before the digits", record + "crc= " + seal_line(record).substr(4), SealState::broken},
        {"the seal of other bytes", record + seal_line(record + " "), SealState::broken},
        // The first seal line decides: an earlier one that does not match is not passed over.
        {"a wrong seal before the right one", "crc=12345678\r\n" + record + seal_line("crc=12345678\r\n" + record),
         SealState::broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Seal seal = check_seal(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(seal.state, c.want);
        if (c.want == SealState::broken) {
            EXPECT_EQ(seal.record_bytes, c.bytes.size());
        }
    }
}

TEST(RecordSeal, BytesAfterAMatchingSealAreNotPartOfTheRecord) {
    // A shorter record written over a longer one before the file is cut to it.
    const std::string old_record = sealed(kRecord);
    const std::string new_record = "file=calvor.txt\r\nth=2\r\nt=61300\r\n";
    const std::string new_bytes = sealed(new_record);
    ASSERT_LT(new_bytes.size(), old_record.size());
    const std::string on_disk = new_bytes + old_record.substr(new_bytes.size());
    const Seal seal = check_seal(on_disk.data(), on_disk.size());
    EXPECT_EQ(seal.state, SealState::sealed);
    EXPECT_EQ(seal.record_bytes, new_record.size());

    // Whatever follows, zeros or line ends, the record is the same.
    for (const std::string& rest : {std::string(300, '\0'), "\r\n\r\n"s, "garbage"s}) {
        const std::string bytes = new_bytes + rest;
        const Seal after = check_seal(bytes.data(), bytes.size());
        EXPECT_EQ(after.state, SealState::sealed);
        EXPECT_EQ(after.record_bytes, new_record.size());
    }
}

}  // namespace
}  // namespace vorpane
