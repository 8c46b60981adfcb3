// table_load_test.cpp: loading the real table files into memory after the small primes, and opening
// them for streaming, with the console and log output the calculators show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "tables/table_file.hpp"
#include "tests/e2e/support/e2e_support.hpp"

namespace fs = std::filesystem;

namespace {

// Adds nothing to WorkFolder; each test here works inside its `dir`.
class TableLoad : public vorpane::e2e::WorkFolder {};

TEST_F(TableLoad, RealFilesLoadBehindTheSmallPrimes) {
    using vorpane::tables::TableLayout;
    struct Case {
        const TableLayout* layout;
        const char* announcement;
        uint32_t probe_index;  // an entry checked by value (from primesieve / the sieve of the build test)
        uint32_t probe_value;
    };
    // In the factor table the 53 primes fill indices 6541 to 6593, so 66049 lands at index 6594.
    const Case cases[] = {
        {&vorpane::tables::kPrimeTable, "Getting 32bit primes ...", 6542, 65539},
        // 257^2 follows the 53 primes 65537 .. 66047 (primesieve counts them).
        {&vorpane::tables::kFactorTable, "Getting 32bit factors ...", 6541 + 53, 66049},
    };
    const fs::path previous = fs::current_path();
    // The loader gets bare file names and writes Vorpane.log, so both resolve inside `dir`; the
    // previous folder is restored after the loop.
    fs::current_path(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->data_file);
        // Links the data file rather than copying it; the digest beside it is linked only where
        // the data folder has one.
        fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / c.layout->data_file, dir / c.layout->data_file);
        const std::string digest = std::string(c.layout->data_file) + ".digest";
        if (fs::exists(fs::path(VORPANE_TABLE_DATA) / digest)) {
            fs::create_symlink(fs::path(VORPANE_TABLE_DATA) / digest, dir / digest);
        }
        // Scales progress so that loading all memory_entries() entries reaches the 100.00 checked
        // below; with 1000 entries, each counts 0.1 percent.
        vorpane::percent_scale() = 100.0 / c.layout->memory_entries();
        std::unique_ptr<uint32_t[]> table(new uint32_t[c.layout->memory_entries()]);
        testing::internal::CaptureStdout();
        vorpane::tables::load_table(*c.layout, table.get());
        const std::string out = testing::internal::GetCapturedStdout();
        // Both tables start with the odd primes from 3: index 6540 is 65521, the last prime below
        // 2^16, and index 6541 is 65537.
        EXPECT_EQ(table[0], 3u);
        EXPECT_EQ(table[6540], 65521u);
        EXPECT_EQ(table[6541], 65537u);
        EXPECT_EQ(table[c.probe_index], c.probe_value);
        // The last index of either layout holds the largest 32-bit prime.
        EXPECT_EQ(table[c.layout->last_index()], vorpane::kLargestPrime32);
        EXPECT_NE(out.find(c.announcement), std::string::npos) << out.substr(0, 500);
        EXPECT_NE(out.rfind("\r100.00 % ,  "), std::string::npos) << "the last progress line shows 100.00";
        const std::string log = vorpane::e2e::read_file(dir / "Vorpane.log");
        EXPECT_NE(log.find("Load file '" + std::string(c.layout->data_file) + "', time usage"), std::string::npos);

        // Opening for streaming prints the same announcement as loading, but no percentage lines.
        vorpane::platform::File file;
        testing::internal::CaptureStdout();
        vorpane::tables::open_table(*c.layout, file);
        const std::string opened = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(file.is_open());
        EXPECT_NE(opened.find(c.announcement), std::string::npos);
        EXPECT_EQ(opened.find('%'), std::string::npos) << "no progress lines when streaming";
    }
    fs::current_path(previous);
}

}  // namespace
