// damaged_table_test.cpp: the four table users of the release build on copies of the real table files
// damaged by hand: a zeroed entry or page, an entry that does not belong or a missing one in a table
// without a digest, a divisor changed before the digest was taken (a table of an older build), an
// entry changed after it, a damaged digest file. Each run ends with status 1 and the message that
// names the file, never a crash, and lists no composite; a sound table without a digest is proved and
// gets the digest its table job wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"
#include "tests/e2e/support/table_edit.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTarget = 1000036000099ull;  // 1000003 x 1000033 (coreutils factor)
constexpr uint32_t kFactor = 1000003;

class DamagedTable : public WorkFolder {
protected:
    // A private copy of the real table, to damage.
    void copy_table(const std::string& name) {
        fs::copy_file(fs::path(VORPANE_TABLE_DATA) / name, dir / name, fs::copy_options::overwrite_existing);
        write_file(dir / "c.ini", "language=0\nthreads=2\ngroup=" + std::to_string(group_) +
                                      "\nminimal=" + std::to_string(kTarget - 60) +
                                      "\nmaximum=" + std::to_string(kTarget + 60) + "\n");
    }
    uint32_t entry(const std::string& name, uint64_t index) const { return table_entry(dir / name, index); }
    void set_entries(const std::string& name, uint64_t index, uint64_t count, uint32_t value) const {
        for (uint64_t i = 0; i < count; ++i) set_table_entry(dir / name, index + i, value);
    }
    // The file index of `value`, by binary search over the sound file.
    uint64_t index_of(const std::string& name, uint32_t value) const {
        const uint64_t index = table_index_of(dir / name, value);
        EXPECT_EQ(entry(name, index), value);
        return index;
    }
    RunResult run(const std::string& program) {
        std::filesystem::remove(dir / "Vorpane.log");
        return run_program(dir, {program_path(program), "-f", "c.ini"});
    }
    // Status 1 (no signal), the text on the console and in the log, the target never listed.
    void expect_refused(const RunResult& result, const std::string& english, const std::string& chinese) const {
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_FALSE(result.killed) << result.output;
        const std::string log = read_file(dir / "Vorpane.log");
        for (const std::string& text : {result.output, log}) {
            EXPECT_NE(text.find(english), std::string::npos) << text;
            EXPECT_NE(text.find(chinese), std::string::npos) << text;
        }
        const auto lines = parse_prime_lines(fs::exists(dir / "calvor.txt") ? read_file(dir / "calvor.txt") : "");
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const PrimeLine& l) { return l.prime == kTarget; }));
    }
    unsigned group_ = 1;
};

// A table damaged before its digest was taken (by a build that did not prove tables first) passes the
// entry check and the digest; the composite it lets through is blamed on the file, whose own entry on
// the disk lacks the factor too, at this start and every later one.
TEST_F(DamagedTable, DivisorChangedBeforeTheDigestIsBlamedOnTheFile) {
    for (const unsigned group : {1u, 64u}) {
        group_ = group;
        copy_table("prime32.dat");
        set_entries("prime32.dat", index_of("prime32.dat", kFactor), 1, kFactor - 2);  // 1000001 = 101 x 9901
        write_file(dir / "prime32.dat.digest", table_digest_line(dir / "prime32.dat", "prime32.dat"));
        for (const char* program : {"calvor", "calvor_f", "calvor"}) {
            SCOPED_TRACE(std::string(program) + ", group " + std::to_string(group));
            fs::remove_all(dir / "calvor.chk");
            fs::remove_all(dir / "calvorl.chk");
            const RunResult result = run(program);
            expect_refused(result,
                           "Table file 'prime32.dat' is damaged: 1000036000099 = 1000003 × 1000033, but the table "
                           "gave no divisor. Delete 'prime32.dat' and start again to rebuild it.",
                           "表文件'prime32.dat'已损坏：1000036000099 = 1000003 × 1000033，但该表未给出因子。");
            EXPECT_TRUE(fs::exists(dir / (std::string(program) == "calvor" ? "calvor.chk" : "calvorl.chk")));
            EXPECT_TRUE(fs::exists(dir / "prime32.dat.digest"));
        }
    }
}

// A table without a digest may not be what a table job built: before it gets one, every entry is held to
// the check sieve's list of the table's numbers, and the first one that differs is named.
TEST_F(DamagedTable, ATableWithoutItsDigestIsProvedBeforeItGetsOne) {
    struct Case {
        const char* program;
        const char* table;
        uint32_t near;  // the first entry changed is the one of this value
        bool missing;   // that entry is removed, the next ones moved up; else it becomes a number the list lacks
    };
    const Case cases[] = {{"calvor", "prime32.dat", kFactor, false},
                          {"calvor_f", "prime32.dat", kFactor, true},
                          {"calvorh", "prim32h.dat", kFactor, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string table = c.table;
        fs::remove(dir / "prime32.dat");
        copy_table(table);
        const uint64_t index = index_of(table, c.near);
        std::string english, chinese;
        if (c.missing) {
            // The entries up to the first gap wider than 2 move up by one, and the gap takes an odd number,
            // composite as every odd number between two consecutive primes: the length is kept.
            uint64_t end = index + 1;
            while (entry(table, end + 1) - entry(table, end) <= 2) ++end;
            const uint32_t removed = entry(table, index), moved = entry(table, index + 1);
            const uint32_t filler = entry(table, end) + 2;
            for (uint64_t i = index; i < end; ++i) set_entries(table, i, 1, entry(table, i + 1));
            set_entries(table, end, 1, filler);
            english = "entry " + std::to_string(index) + " holds " + std::to_string(moved) + ", but " +
                      std::to_string(removed) + " is missing before it.";
            chinese = "第" + std::to_string(index) + "项为" + std::to_string(moved) + "，但它之前缺少" +
                      std::to_string(removed) + "。";
        } else {
            // The odd number before the entry, after the one before it: in neither list (1000001 =
            // 101 x 9901, coreutils factor), yet odd and in order. (A number above it would leave the
            // entry itself missing, and be named so.)
            const uint32_t wrong = entry(table, index) - 2;
            ASSERT_GT(wrong, entry(table, index - 1));
            set_entries(table, index, 1, wrong);
            english = "entry " + std::to_string(index) + " holds " + std::to_string(wrong) + ", which does not belong in it.";
            chinese = "第" + std::to_string(index) + "项为" + std::to_string(wrong) + "，它不属于该表。";
        }
        expect_refused(run(c.program),
                       "Table file '" + table + "' is damaged: " + english + " Delete '" + table +
                           "' and start again to rebuild it.",
                       "表文件'" + table + "'已损坏：" + chinese);
        EXPECT_FALSE(fs::exists(dir / (table + ".digest")));  // a table that failed its proof gets no digest
    }
}

// The proof of a sound table shows the load's progress lines to the end, and the digest it leads to is
// the one the table job wrote. The table is the fixture's own, linked: the runs only read it.
TEST_F(DamagedTable, ASoundTableWithoutItsDigestIsProvedAndGetsTheDigestItsJobWrote) {
    write_file(dir / "c.ini", "language=0\nthreads=2\nminimal=" + std::to_string(kTarget - 60) +
                                  "\nmaximum=" + std::to_string(kTarget + 60) + "\n");
    fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / "prime32.dat", dir / "prime32.dat");
    const std::string job_digest = read_file(fs::path(VORPANE_TABLE_DATA) / "prime32.dat.digest");
    ASSERT_FALSE(job_digest.empty());
    for (const char* program : {"calvor_f", "calvor"}) {
        SCOPED_TRACE(program);
        fs::remove(dir / "prime32.dat.digest");
        fs::remove(dir / "calvor.txt");
        const RunResult result = run(program);
        ASSERT_EQ(result.status, 0) << result.output;
        const size_t proving = result.output.find(
            "Table file 'prime32.dat' has no digest: checking every entry against the check sieve ...");
        ASSERT_NE(proving, std::string::npos) << result.output;
        EXPECT_NE(result.output.find("表文件'prime32.dat'没有校验值：逐项对照校验筛检查其数据..."), std::string::npos);
        EXPECT_NE(result.output.find("\r100.00 % ,  ", proving), std::string::npos) << result.output;
        EXPECT_NE(read_file(dir / "Vorpane.log")
                      .find("Table file 'prime32.dat' had no digest: its entries were checked and its digest "
                            "written to 'prime32.dat.digest'"),
                  std::string::npos);
        EXPECT_EQ(read_file(dir / "prime32.dat.digest"), job_digest);
        EXPECT_EQ(distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"))),
                  oracle_primes(kTarget - 60, kTarget + 60));
    }
}

TEST_F(DamagedTable, ZeroedEntriesAreNamedBeforeAnyDivision) {
    struct Case {
        const char* program;
        const char* table;
        uint64_t count;  // zeroed entries: one, or a 4 KiB page
    };
    const Case cases[] = {{"calvor", "prime32.dat", 1},
                          {"calvor_f", "prime32.dat", 1},
                          {"calvorh", "prim32h.dat", 1024},
                          {"calvorh_f", "prim32h.dat", 1024}};
    std::string copied;
    uint64_t index = 0;  // of a 4 KiB page below 1000003, found while the copy is sound
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        if (copied != c.table) {
            fs::remove(dir / "prime32.dat");
            copy_table(c.table);
            copied = c.table;
            index = index_of(c.table, kFactor) / 1024 * 1024;
        }
        set_entries(c.table, index, c.count, 0);
        const std::string table = c.table;
        expect_refused(run(c.program),
                       "Table file '" + table + "' is damaged: entry " + std::to_string(index) +
                           " holds 0, not an odd number in order. Delete '" + table + "' and start again to rebuild it.",
                       "表文件'" + table + "'已损坏：第" + std::to_string(index) + "项为0");
        EXPECT_FALSE(fs::exists(dir / (table + ".digest")));  // a damaged table gets no digest
    }
}

TEST_F(DamagedTable, ChangesAfterTheDigestAndADamagedDigestAreNamed) {
    copy_table("prime32.dat");
    fs::remove(dir / "prime32.dat.digest");
    // A sound table without a digest gets one at its first start, and the run lists exactly its primes.
    RunResult first = run("calvor");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(read_file(dir / "Vorpane.log")
                  .find("Table file 'prime32.dat' had no digest: its entries were checked and its digest written "
                        "to 'prime32.dat.digest'"),
              std::string::npos);
    EXPECT_EQ(distinct_primes(parse_prime_lines(read_file(dir / "calvor.txt"))),
              oracle_primes(kTarget - 60, kTarget + 60));
    // One entry two higher, still odd and in order: only the digest tells.
    uint64_t index = 150000000;
    while (entry("prime32.dat", index) + 2 >= entry("prime32.dat", index + 1)) ++index;
    set_entries("prime32.dat", index, 1, entry("prime32.dat", index) + 2);
    for (const char* program : {"calvor", "calvor_f"}) {
        SCOPED_TRACE(program);
        expect_refused(run(program),
                       "Table file 'prime32.dat' is damaged: it does not match its digest in 'prime32.dat.digest'. "
                       "Delete 'prime32.dat' and start again to rebuild it.",
                       "表文件'prime32.dat'已损坏：与'prime32.dat.digest'中的校验值不符。");
    }
    write_file(dir / "prime32.dat.digest", "FLETCHER4 (prime32.dat) = 12\r\n");
    expect_refused(run("calvor_f"),
                   "Digest file 'prime32.dat.digest' is damaged: it holds no digest of 'prime32.dat'. Delete "
                   "'prime32.dat.digest' and start again to check the table and write its digest anew.",
                   "校验文件'prime32.dat.digest'已损坏");
}

}  // namespace
}  // namespace vorpane::e2e
