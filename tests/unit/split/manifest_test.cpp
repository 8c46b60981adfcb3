// manifest_test.cpp: a manifest and a job record read back as written, and a manifest that leaves a
// gap, names a job wrongly or is cut short does not read; neither does a record cut short.
#include "split/manifest.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "framework/platform/file.hpp"
#include "split/job_record.hpp"

namespace vorpane::split {
namespace {

namespace fs = std::filesystem;

// Two jobs tile 1000..1999 with no gap: 1000-1399, then 1400-1999; the first CRC starts with a
// zero digit, so the writer must pad it to eight hex digits (see crc_short).
const Manifest kManifest{
    "calvor_f", 1000, 1999, {{"job-0001", 1000, 1399, 0x0badf00du}, {"job-0002", 1400, 1999, 0xffffffffu}}};

class ManifestFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from sharing
        // one file.
        path = fs::temp_directory_path() / ("manifest-test-" + std::to_string(::getpid()) + ".txt");
    }
    void TearDown() override { fs::remove(path); }
    // Written in text mode, as the split writes it.
    void write(const std::string& text) {
        platform::File out;
        // A failed ASSERT in this void helper returns only from write; the calling test goes on
        // and fails on what it reads.
        ASSERT_TRUE(out.open(path.string().c_str(), platform::OpenMode::create_write));
        ASSERT_TRUE(out.write_text(text));
    }
    fs::path path;
};

TEST_F(ManifestFile, ReadsBackAsWritten) {
    // The text comes from manifest_text itself, so this checks that the writer and the reader
    // agree.
    write(manifest_text(kManifest));
    const ManifestReading reading = read_manifest(path);
    ASSERT_TRUE(reading.manifest.has_value()) << reading.damaged_line;
    const Manifest& m = *reading.manifest;
    EXPECT_EQ(m.calculator, "calvor_f");
    EXPECT_EQ(m.low, 1000u);
    EXPECT_EQ(m.high, 1999u);
    ASSERT_EQ(m.jobs.size(), 2u);
    EXPECT_EQ(m.jobs[1].name, "job-0002");
    EXPECT_EQ(m.jobs[1].low, 1400u);
    EXPECT_EQ(m.jobs[1].high, 1999u);
    EXPECT_EQ(m.jobs[0].config_crc, 0x0badf00du);
    EXPECT_EQ(m.jobs[1].config_crc, 0xffffffffu);
}

// Each case replaces the first occurrence of `from` in the sound text and expects reading to stop
// at `line`.
struct Damage {
    const char* name;
    std::string from, to;  // the text replaced in a sound manifest
    unsigned line;         // the line named; 0: not a manifest at all
};

const Damage kDamages[] = {
    {"gap_between_jobs", "job-0002 1400", "job-0002 1401", 8},
    {"overlap", "job-0002 1400", "job-0002 1399", 8},
    {"job_past_the_range", "job-0002 1400 1999", "job-0002 1400 2000", 8},
    {"range_not_covered", "job-0002 1400 1999", "job-0002 1400 1998", 8},
    {"job_renamed", "job-0002 ", "job-0003 ", 8},
    {"job_line_gone", "job-0002 1400 1999 ffffffff\n", "", 8},
    {"crc_short", "0badf00d", "badf00d", 7},
    {"unknown_calculator", "calculator=calvor_f", "calculator=calvorx", 3},
    {"count_too_high", "jobs=2", "jobs=3", 9},
    {"cut_before_its_end", "end\n", "", 9},
    {"more_after_its_end", "end\n", "end\nend\n", 10},
    {"another_file", "vorpane-split manifest 1", "vorpane-split manifest 2", 0},
    // What a copy taken before the split's bytes reached the disk holds: damaged, not absent.
    {"zeros", "vorpane-split manifest 1", std::string(24, '\0'), 1},
};

// gtest calls this to print a parameter, so failure messages show the case name instead of the
// struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// Each case gets its own file from ManifestFile's SetUp, and TearDown removes it.
class DamagedManifest : public ManifestFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedManifest, DoesNotRead) {
    std::string text = manifest_text(kManifest);
    const std::size_t at = text.find(GetParam().from);
    // This fails the case if manifest_text stops writing `from`, instead of letting it pass on an
    // unchanged text.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, GetParam().from.size(), GetParam().to);
    write(text);
    const ManifestReading reading = read_manifest(path);
    EXPECT_FALSE(reading.manifest.has_value());
    EXPECT_EQ(reading.missing, GetParam().line == 0);
    EXPECT_EQ(reading.damaged_line, GetParam().line);
}

// Case names become test names, so each name must hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedManifest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) { return param.param.name; });

TEST_F(ManifestFile, ANonExistentFileIsNoManifest) {
    // SetUp only builds the path and never creates the file, so nothing exists there to read.
    EXPECT_TRUE(read_manifest(path).missing);
}

// A file that exists but is empty or stops inside the first line is damaged, never missing.
TEST_F(ManifestFile, AnEmptyOrCutFileIsADamagedManifest) {
    for (const std::string text : {"", "vorpane-split man", "vorpane-split manifest 1"}) {
        SCOPED_TRACE(text);
        write(text);
        const ManifestReading reading = read_manifest(path);
        EXPECT_FALSE(reading.missing);
        EXPECT_FALSE(reading.manifest.has_value());
        EXPECT_GE(reading.damaged_line, 1u);
    }
}

TEST(JobRecord, ReadsBackAsWrittenAndNotWhenCutShort) {
    // JobRecord is compared with ==, so every field must read back exactly.
    const JobRecord record{"job-0042", 10, 20, 3, 1, 4096, 0x00c0ffeeu};
    const std::string text = record_text(record);
    const auto read = parse_record(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, record);
    // Dropping the last four characters must make the record unreadable rather than yield a
    // partial one.
    EXPECT_EQ(parse_record(text.substr(0, text.size() - 4)), std::nullopt);
    std::string changed = text;
    // "primes=3" is eight characters long, so only the value changes, and a non-digit value must
    // be refused.
    changed.replace(changed.find("primes=3"), 8, "primes=x");
    EXPECT_EQ(parse_record(changed), std::nullopt);
}

}  // namespace
}  // namespace vorpane::split
