// table_files_build.cpp: builds both real table files once per build tree (with threads=2) into the
// shared table-data folder and checks every entry against outside oracles: the primesieve program for
// prime32.dat, a plain sieve of Eratosthenes written here for prim32h.dat. Later end-to-end tests link
// these files into their own folders. A file whose stamp shows it was checked already is kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace fs = std::filesystem;

namespace {
const fs::path kData = VORPANE_TABLE_DATA;

struct Variant {
    const char* argument;
    const char* file;
    uint64_t entries;
};
// Totals from the file layouts: primesieve counts 203273679 primes in [65537, 4294967291].
constexpr Variant kPrime{"prime", "prime32.dat", 203273679};
constexpr Variant kFactor{"factor", "prim32h.dat", 430893184};

std::string stamp_of(const fs::path& file) {
    struct stat info{};
    if (stat(file.c_str(), &info) != 0) return "";
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "\n";
}

fs::path stamp_path(const Variant& v) { return kData / (std::string(v.file) + ".checked"); }

bool checked_before(const Variant& v) {
    const fs::path file = kData / v.file;
    return fs::exists(file) && fs::file_size(file) == v.entries * 4 &&
           vorpane::e2e::read_file(stamp_path(v)) == stamp_of(file);
}

// Reads the table file entry by entry through a large buffer.
class EntryReader {
public:
    explicit EntryReader(const fs::path& path) : file_(std::fopen(path.c_str(), "rb")), buffer_(1 << 20) {}
    ~EntryReader() {
        if (file_) std::fclose(file_);
    }
    bool next(uint32_t& entry) {
        if (at_ == got_) {
            got_ = file_ ? std::fread(buffer_.data(), 4, buffer_.size(), file_) : 0;
            at_ = 0;
            if (got_ == 0) return false;
        }
        entry = buffer_[at_++];
        return true;
    }

private:
    FILE* file_;
    std::vector<uint32_t> buffer_;
    size_t at_ = 0;
    size_t got_ = 0;
};

void build(const Variant& v) {
    vorpane::e2e::write_file(kData / "table.ini", "threads=2\n");
    const auto run = vorpane::e2e::run_program(kData, {VORPANE_TABLE_JOB, v.argument, "-f", "table.ini"},
                                               std::chrono::minutes(30));
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);
}

// Every prime of the range from primesieve's printed list, entry against line.
void check_primes(const fs::path& path) {
    FILE* oracle = popen("primesieve 65537 4294967291 --print --threads=1", "r");
    ASSERT_NE(oracle, nullptr);
    EntryReader table(path);
    std::vector<char> text(1 << 20);
    uint64_t value = 0, index = 0, mismatches = 0;
    bool in_number = false;
    uint32_t entry = 0;
    for (size_t got; (got = std::fread(text.data(), 1, text.size(), oracle)) > 0;) {
        for (size_t k = 0; k < got; ++k) {
            const char c = text[k];
            if (c >= '0' && c <= '9') {
                value = value * 10 + static_cast<uint64_t>(c - '0');
                in_number = true;
                continue;
            }
            if (!in_number) continue;
            if (!table.next(entry) || entry != value) {
                if (++mismatches <= 5) ADD_FAILURE() << "entry " << index << ": file " << entry << ", primesieve " << value;
            }
            ++index;
            value = 0;
            in_number = false;
        }
    }
    pclose(oracle);
    EXPECT_EQ(index, kPrime.entries);
    EXPECT_FALSE(table.next(entry)) << "entries beyond the last prime";
    EXPECT_EQ(mismatches, 0u);
}

// The odd numbers 65537 .. 4294967291 that no prime 3 .. 251 divides, sieved segment by segment.
void check_factors(const fs::path& path) {
    std::vector<uint32_t> small;
    for (uint32_t p = 3; p <= 251; p += 2) {
        bool prime = true;
        for (uint32_t q = 3; q * q <= p; q += 2) prime = prime && p % q != 0;
        if (prime) small.push_back(p);
    }
    ASSERT_EQ(small.size(), 53u);
    EntryReader table(path);
    constexpr uint64_t kLow = 65537, kHigh = 4294967291, kSpan = 1 << 24;
    std::vector<char> struck(kSpan);
    uint64_t index = 0, mismatches = 0;
    uint32_t entry = 0;
    for (uint64_t low = kLow; low <= kHigh; low += 2 * kSpan) {
        // struck[k] stands for low + 2k.
        std::fill(struck.begin(), struck.end(), 0);
        for (const uint64_t p : small) {
            uint64_t m = (low + p - 1) / p * p;
            if (m % 2 == 0) m += p;
            for (uint64_t k = (m - low) / 2; k < kSpan; k += p) struck[k] = 1;
        }
        for (uint64_t k = 0; k < kSpan && low + 2 * k <= kHigh; ++k) {
            if (struck[k]) continue;
            const uint64_t want = low + 2 * k;
            if (!table.next(entry) || entry != want) {
                if (++mismatches <= 5) ADD_FAILURE() << "entry " << index << ": file " << entry << ", sieve " << want;
            }
            ++index;
        }
    }
    EXPECT_EQ(index, kFactor.entries);
    EXPECT_FALSE(table.next(entry)) << "entries beyond 4294967291";
    EXPECT_EQ(mismatches, 0u);
}

void build_and_check(const Variant& v, void (*check)(const fs::path&)) {
    fs::create_directories(kData);
    if (checked_before(v)) GTEST_SKIP() << v.file << " was built and checked before";
    fs::remove(stamp_path(v));
    ASSERT_NO_FATAL_FAILURE(build(v));
    const fs::path file = kData / v.file;
    ASSERT_EQ(fs::file_size(file), v.entries * 4);
    check(file);
    if (!::testing::Test::HasFailure()) vorpane::e2e::write_file(stamp_path(v), stamp_of(file));
}
}  // namespace

TEST(TableFilesBuild, PrimeTableHoldsExactlyThePrimes) { build_and_check(kPrime, check_primes); }
TEST(TableFilesBuild, FactorFileHoldsExactlyTheNumbersWithoutSmallFactors) { build_and_check(kFactor, check_factors); }
