// table_file_test.cpp: the completeness test, the presence check and the load/open checks on files
// made to measure (sparse, so a full-length file costs nothing), each test in a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "framework/platform/file.hpp"
#include "tables/table_file.hpp"

namespace fs = std::filesystem;

namespace vorpane::tables {
namespace {

// Gives each test a new temporary folder as the working folder, because the table code finds
// prime32.dat, the break-point files and Vorpane.log by bare relative names.
class TableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the six X's over in place, so the name must be a writable array and not a
        // string literal.
        char name[] = "/tmp/vorpane-tables-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        // The old working folder is kept so TearDown can step back out before deleting the
        // temporary one.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // A file of `length` bytes whose last 4 bytes hold `last`.
    static void make_table(const char* name, uint64_t length, uint32_t last) {
        { std::ofstream create(name, std::ios::binary | std::ios::trunc); }
        // Growing the file with resize_file fills it with zero bytes; only the last entry is
        // written after that.
        fs::resize_file(name, length);
        // Under 4 bytes there is no last entry, and length - 4 would wrap around as an unsigned
        // value.
        if (length < 4) return;
        std::fstream out(name, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(length - 4));
        // Writes `last` in the machine's own byte order, the order the table code reads it in.
        out.write(reinterpret_cast<const char*>(&last), 4);
    }

    // A missing log gives an empty string, so every later find fails and prints the empty log.
    static std::string log_text() {
        std::ifstream in("Vorpane.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
    fs::path previous_;
};

TEST_F(TableFileTest, CompletenessByLengthAndLastEntry) {
    struct Case {
        const TableLayout* layout;
        int64_t length;  // -1: no file
        uint32_t last;
        Completeness want;
    };
    const uint64_t prime = kPrimeTable.bytes();
    const uint64_t factor = kFactorTable.bytes();
    // Each case changes one thing, the length or the last entry, from a complete file; the length
    // tells shorter from longer.
    const Case cases[] = {
        {&kPrimeTable, -1, 0, Completeness::missing},
        {&kPrimeTable, 0, 0, Completeness::shorter},
        {&kPrimeTable, static_cast<int64_t>(prime - 4), kLargestPrime32, Completeness::shorter},
        {&kPrimeTable, static_cast<int64_t>(prime + 4), kLargestPrime32, Completeness::longer},
        {&kPrimeTable, static_cast<int64_t>(prime), 4294967279u, Completeness::wrong_last_entry},
        {&kPrimeTable, static_cast<int64_t>(prime), kLargestPrime32, Completeness::complete},
        // The factor file under the prime table's name is too long.
        {&kPrimeTable, static_cast<int64_t>(factor), kLargestPrime32, Completeness::longer},
        {&kFactorTable, static_cast<int64_t>(factor), kLargestPrime32, Completeness::complete},
        {&kFactorTable, static_cast<int64_t>(prime), kLargestPrime32, Completeness::shorter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout->data_file << " length " << c.length << " last " << c.last);
        // The previous case's file is removed first, so a "no file" case really has none.
        fs::remove(c.layout->data_file);
        if (c.length >= 0) make_table(c.layout->data_file, static_cast<uint64_t>(c.length), c.last);
        EXPECT_EQ(test_completeness(*c.layout), c.want);
    }
}

TEST_F(TableFileTest, LoadAndOpenRefuseBadFiles) {
    struct Case {
        int64_t length;  // -1: no file
        uint32_t last;
        const char* want;  // in the log
    };
    const auto complete = static_cast<int64_t>(kPrimeTable.bytes());
    const Case cases[] = {
        {-1, 0, "Fail opening file 'prime32.dat'"},
        {complete - 1, kLargestPrime32, "Wrong data length of file 'prime32.dat'"},
        {complete + 1, kLargestPrime32, "Wrong data length of file 'prime32.dat'"},
        {static_cast<int64_t>(kFactorTable.bytes()), kLargestPrime32, "Wrong data length of file 'prime32.dat'"},
        {complete, 65537, "Wrong data in file 'prime32.dat'"},
    };
    for (const Case& c : cases) {
        // Every bad file goes through both load_table and open_table, which must fail with the
        // same message.
        for (const bool streaming : {false, true}) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << (streaming ? " open" : " load"));
            fs::remove("prime32.dat");
            // The log is removed so the search below can only find text written by this run.
            fs::remove("Vorpane.log");
            if (c.length >= 0) make_table("prime32.dat", static_cast<uint64_t>(c.length), c.last);
            // The call runs in a child process; std::exit(0) is reached only if the call returns,
            // which fails the exit-code-1 check, and the empty pattern accepts any stderr.
            EXPECT_EXIT(
                {
                    if (streaming) {
                        platform::File file;
                        open_table(kPrimeTable, file);
                    } else {
                        static uint32_t one_entry[1];  // never reached: every case fails before reading
                        load_table(kPrimeTable, one_entry);
                    }
                    std::exit(0);
                },
                ::testing::ExitedWithCode(1), "");
            // The child writes the log to disk, so the parent can still read it after the child
            // has exited.
            EXPECT_NE(log_text().find(c.want), std::string::npos) << log_text();
        }
    }
}

// Length and last entry are not enough: the whole file is read through and its zeros named. (A real
// table opens in the end-to-end tests.)
TEST_F(TableFileTest, OpenReadsACompleteLookingFileThroughAndRefusesItsZeros) {
    // Right length and right last entry, but every other entry is zero, so only a full
    // read-through can tell.
    make_table("prim32h.dat", kFactorTable.bytes(), kLargestPrime32);
    platform::File file;
    EXPECT_EXIT(open_table(kFactorTable, file), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log_text().find("Table file 'prim32h.dat' is damaged: entry 0 holds 0"), std::string::npos);
    // A failed read-through writes no digest file beside the table.
    EXPECT_FALSE(fs::exists("prim32h.dat.digest"));
}

TEST_F(TableFileTest, PresenceCheckIsSilentWhenTheFileOpens) {
    // An 8-byte file is the wrong length but still opens, which is all the presence check asks.
    make_table("prime32.dat", 8, 1);  // any file that opens will do here
    ensure_table_present(kPrimeTable);
    EXPECT_FALSE(fs::exists("Vorpane.log"));
    EXPECT_FALSE(fs::exists("prime32.chk")) << "no table job ran";
}

TEST_F(TableFileTest, PresenceCheckRunsTheJobWhenTheFileIsMissing) {
    struct Case {
        const TableLayout* layout;
        const char* want;
        const char* other;  // a break-point file naming the other file ends the job at once
    };
    const Case cases[] = {{&kPrimeTable, "32bit primes file 'prime32.dat' not found", "prim32h.dat"},
                          {&kFactorTable, "32bit factor file 'prim32h.dat' not found", "prime32.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->data_file);
        fs::remove("Vorpane.log");
        // The temporary ofstream writes and closes at the end of this statement, before the job
        // reads the break-point file.
        std::ofstream(c.layout->breakpoint_file) << "file=" << c.other << "\n";
        EXPECT_EXIT(ensure_table_present(*c.layout), ::testing::ExitedWithCode(1), "");
        const std::string log = log_text();
        const size_t missing = log.find(c.want);
        EXPECT_NE(missing, std::string::npos) << log;
        // The search starts where the "not found" text was found, so the mismatch line must come
        // after it; when that text is missing the search starts at 0 so the log is still shown.
        EXPECT_NE(log.find("Last break point: current file name '" + std::string(c.layout->data_file) + "' not match",
                           missing == std::string::npos ? 0 : missing),
                  std::string::npos)
            << log;
    }
}

}  // namespace
}  // namespace vorpane::tables
