// table_proof_test.cpp: a table file held to the check sieve's list (the proof of a table without a
// digest), and the file on the disk as the witness when the table in memory lacks a prime, on small
// tables of the first numbers of each list above 65536, listed by plain remainders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/file.hpp"
#include "framework/settings.hpp"
#include "tables/list_proof.hpp"
#include "tables/table_digest.hpp"
#include "tables/table_integrity.hpp"
#include "tables/table_on_disk.hpp"
#include "tests/unit/framework/temp_folder.hpp"
#include "tests/unit/tables/slow_lists.hpp"

namespace vorpane::tables {
namespace {

// More entries than one piece of a read-through (65536), so the proof crosses pieces.
constexpr uint32_t kEntries = 70000;
constexpr TableLayout kSmallPrimes{
    .data_file = "small32.dat", .breakpoint_file = "small32.chk", .entries = kEntries, .primes_only = true};
constexpr TableLayout kSmallFactors{
    .data_file = "small32h.dat", .breakpoint_file = "small32h.chk", .entries = kEntries, .primes_only = false};

const std::vector<uint32_t>& first_of(CheckList list) {
    static std::vector<uint32_t> lists[2];
    std::vector<uint32_t>& out = lists[list == CheckList::primes ? 0 : 1];
    for (uint32_t n = kFirstTableEntry; out.size() < kEntries; n += 2) {
        if (slow_in_list(list, n)) out.push_back(n);
    }
    return out;
}

class TableProof : public testing::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        settings() = Settings{};
        settings().language = 2;
    }
    static void write_table(const TableLayout& layout, const std::vector<uint32_t>& entries) {
        std::string bytes(entries.size() * 4, '\0');
        std::memcpy(bytes.data(), entries.data(), bytes.size());  // little-endian, as the table files are
        write(layout.data_file, bytes);
    }
    static void write_digest(const TableLayout& layout, const std::vector<uint32_t>& entries) {
        Fletcher4 digest;
        uint32_t previous = 0;
        std::ignore = scan_entries_portable(entries.data(), entries.size(), previous, digest);
        write(digest_file_name(layout), digest_line(digest, layout.data_file) + "\n");
    }
    // A read-through held to the list; the digest when it passes.
    static Fletcher4 prove(const TableLayout& layout) {
        platform::File file;
        EXPECT_TRUE(file.open(layout.data_file, platform::OpenMode::read));
        Fletcher4 digest;
        EXPECT_TRUE(read_and_scan(layout, file, nullptr, digest, nullptr, nullptr, Scrutiny::list));
        return digest;
    }
};

TEST_F(TableProof, ASoundTableIsProvedWithTheDigestOfItsEntries) {
    for (const TableLayout* layout : {&kSmallPrimes, &kSmallFactors}) {
        SCOPED_TRACE(layout->data_file);
        const std::vector<uint32_t>& entries = first_of(check_list_of(*layout));
        write_table(*layout, entries);
        Fletcher4 want;
        uint32_t previous = 0;
        ASSERT_EQ(scan_entries_portable(entries.data(), entries.size(), previous, want), entries.size());
        EXPECT_EQ(prove(*layout), want);
    }
}

// Each change keeps the entries odd and rising, so only the list tells; the first one is named.
TEST_F(TableProof, TheFirstEntryThatDiffersFromTheListIsNamed) {
    struct Case {
        const char* name;
        const TableLayout* layout;
        uint32_t near;   // the entry changed is the first from here on with room for the change
        bool up;         // to the odd number after it (the entry itself then missing), or the one before
        uint32_t later;  // a second entry changed the same way from here on, or 0
    };
    // The first entry from `near` on whose changed value lies between its neighbours.
    const auto with_room = [](const std::vector<uint32_t>& e, uint32_t near, bool up) {
        while (up ? e[near] + 2 >= e[near + 1] : e[near] - 2 <= e[near - 1]) ++near;
        return near;
    };
    const Case cases[] = {
        {"prime table, a number that does not belong", &kSmallPrimes, 5000, false, 0},
        {"prime table, a prime missing", &kSmallPrimes, 5000, true, 0},
        {"prime table, in the second piece, with another after it", &kSmallPrimes, 66000, false, 69000},
        {"prime table, the last entry of the first piece", &kSmallPrimes, 65535, false, 0},
        {"factor table, a number that does not belong", &kSmallFactors, 3000, false, 60000},
        {"factor table, a number missing", &kSmallFactors, 67000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckList list = check_list_of(*c.layout);
        std::vector<uint32_t> entries = first_of(list);
        const uint32_t at_first = with_room(entries, c.near, c.up);
        const uint32_t original = entries[at_first];
        std::vector<uint32_t> changes{at_first};
        if (c.later != 0) changes.push_back(with_room(entries, c.later, c.up));
        for (const uint32_t at : changes) {
            uint32_t& e = entries[at];
            const uint32_t changed = c.up ? e + 2 : e - 2;
            // Between two neighbours of the list, so not on it: the case must be what it says.
            ASSERT_FALSE(slow_in_list(list, changed));
            e = changed;
        }
        write_table(*c.layout, entries);
        std::filesystem::remove("Vorpane.log");
        EXPECT_EXIT(prove(*c.layout), ::testing::ExitedWithCode(1), "");
        const std::string file = c.layout->data_file;
        const std::string want =
            c.up
                ? "Table file '" + file + "' is damaged: entry " + std::to_string(at_first) + " holds " +
                      std::to_string(entries[at_first]) + ", but " + std::to_string(original) + " is missing before it."
                : "Table file '" + file + "' is damaged: entry " + std::to_string(at_first) + " holds " +
                      std::to_string(entries[at_first]) + ", which does not belong in it.";
        EXPECT_NE(read("Vorpane.log").find(want), std::string::npos) << read("Vorpane.log");
    }
}

// A stretch the list holds more of than its entries, across more than one sieve window.
TEST_F(TableProof, AComparisonOverManyWindowsFindsWhatTheEntriesSkip) {
    const uint32_t above = 65535;
    const uint32_t last = above + 4 * 2 * CheckSieve::kMaxCandidates + 2;  // four windows and a bit
    const std::vector<uint32_t> listed = slow_list(CheckList::no_factor_to_251, above + 2, last);
    CheckSieve sieve;
    const Agreement all = compare_with_list(sieve, CheckList::no_factor_to_251, above, last, listed.data(),
                                            static_cast<uint32_t>(listed.size()));
    EXPECT_EQ(all.agreeing, listed.size());
    EXPECT_FALSE(all.more_listed);
    std::vector<uint32_t> skipping = listed;
    const size_t gone = listed.size() * 3 / 4;  // in the fourth window
    skipping.erase(skipping.begin() + static_cast<std::ptrdiff_t>(gone));
    const Agreement skipped = compare_with_list(sieve, CheckList::no_factor_to_251, above, last, skipping.data(),
                                                static_cast<uint32_t>(skipping.size()));
    EXPECT_EQ(skipped.agreeing, gone);
    EXPECT_EQ(skipped.skipped, listed[gone]);
    const Agreement shorter = compare_with_list(sieve, CheckList::no_factor_to_251, above, last, listed.data(),
                                                static_cast<uint32_t>(listed.size() - 1));
    EXPECT_EQ(shorter.agreeing, listed.size() - 1);
    EXPECT_TRUE(shorter.more_listed);
}

TEST_F(TableProof, TheFileOnTheDiskTellsADamagedFileFromASoundOne) {
    const std::vector<uint32_t>& sound = first_of(CheckList::primes);
    const uint32_t p = sound[100];
    std::vector<uint32_t> lacking = sound;
    lacking[100] = p - 2;  // odd and in order
    std::vector<uint32_t> changed_elsewhere = sound;
    changed_elsewhere[2000] += 2;
    struct Case {
        const char* name;
        const std::vector<uint32_t>* file;    // nullptr: no file
        const std::vector<uint32_t>* digest;  // the entries the digest file describes; nullptr: none
        TableFileState want;
    };
    const Case cases[] = {
        {"sound", &sound, &sound, TableFileState::sound},
        {"sound, no digest file", &sound, nullptr, TableFileState::sound},
        {"lacks p, its digest taken after the damage", &lacking, &lacking, TableFileState::damaged},
        {"holds p, changed elsewhere since its digest", &changed_elsewhere, &sound, TableFileState::damaged},
        {"no file", nullptr, nullptr, TableFileState::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(kSmallPrimes.data_file);
        std::filesystem::remove(digest_file_name(kSmallPrimes));
        if (c.file != nullptr) write_table(kSmallPrimes, *c.file);
        if (c.digest != nullptr) write_digest(kSmallPrimes, *c.digest);
        EXPECT_EQ(check_table_file(kSmallPrimes, p), c.want);
    }
}

}  // namespace
}  // namespace vorpane::tables
