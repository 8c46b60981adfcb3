// table_job_resume_test.cpp: the job cut off with SIGKILL at several moments (early, during a
// write-out, at a random time, mid-way) and resumed with another thread count each time must end with
// the very bytes of the uninterrupted build, while "t=" keeps adding up. Runs the factor variant,
// whose whole job is cheap; the prime variant is checked on prefixes with 1 and 4 threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace fs = std::filesystem;
using vorpane::e2e::read_file;
using vorpane::e2e::write_file;

namespace {
const fs::path kData = VORPANE_TABLE_DATA;

struct Record {
    uint32_t i = 0;
    uint32_t c = 0;
    uint32_t t = 0;
};

std::optional<Record> read_record(const fs::path& path, const char* data_file) {
    const std::string text = read_file(path);
    Record r;
    char name[64] = {};
    if (std::sscanf(text.c_str(), "file=%63[^\r\n]\r\ni=%u\r\nc=%u\r\nt=%u\r\n", name, &r.i, &r.c, &r.t) != 4) {
        return std::nullopt;
    }
    if (std::string(name) != data_file) return std::nullopt;
    return r;
}

// Whether the first `bytes` bytes of both files agree.
bool same_prefix(const fs::path& a, const fs::path& b, uint64_t bytes) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(1 << 22), bb(1 << 22);
    while (bytes > 0) {
        const auto take = static_cast<std::streamsize>(std::min<uint64_t>(bytes, ba.size()));
        if (!fa.read(ba.data(), take) || !fb.read(bb.data(), take)) return false;
        if (!std::equal(ba.begin(), ba.begin() + take, bb.begin())) return false;
        bytes -= static_cast<uint64_t>(take);
    }
    return true;
}

class TableJobResume : public vorpane::e2e::WorkFolder {
protected:
    vorpane::e2e::RunResult run_job(const char* variant, unsigned threads, const char* kill_at_write,
                                    std::chrono::milliseconds limit) {
        write_file(dir / "t.ini", "threads=" + std::to_string(threads) + "\n");
        if (kill_at_write) {
            setenv("VORPANE_KILL_AT_WRITE", kill_at_write, 1);
        } else {
            unsetenv("VORPANE_KILL_AT_WRITE");
        }
        auto run = vorpane::e2e::run_until_killed(dir, {VORPANE_TABLE_JOB, variant, "-f", "t.ini"}, limit);
        unsetenv("VORPANE_KILL_AT_WRITE");
        return run;
    }
};

TEST_F(TableJobResume, KilledAndResumedFactorFileIsByteIdentical) {
    const fs::path fixture = kData / "prim32h.dat";
    ASSERT_TRUE(fs::exists(fixture)) << "needs the table_files fixture";
    struct Step {
        const char* moment;
        unsigned threads;
        const char* kill_at_write;  // nullptr: a timed kill, or none when `after` is long
        std::chrono::milliseconds after;
    };
    using std::chrono::milliseconds;
    const Step steps[] = {
        {"early, between a data write and its record", 1, "10", milliseconds(120000)},
        {"at a random moment", 4, nullptr, milliseconds(1500)},
        {"mid-way, between a data write and its record", 2, "3000", milliseconds(120000)},
        {"at a random moment again", 4, nullptr, milliseconds(700)},
    };
    Record before{};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.moment);
        const auto run = run_job("factor", s.threads, s.kill_at_write, s.after);
        ASSERT_TRUE(run.killed) << run.output.substr(0, 2000);
        const std::optional<Record> r = read_record(dir / "prim32h.chk", "prim32h.dat");
        ASSERT_TRUE(r.has_value()) << read_file(dir / "prim32h.chk");
        EXPECT_GE(r->c, before.c);
        EXPECT_GE(r->t, before.t) << "time adds up across runs";
        ASSERT_GE(fs::file_size(dir / "prim32h.dat"), uint64_t{r->c} * 4) << "the record never runs ahead of its data";
        EXPECT_TRUE(same_prefix(dir / "prim32h.dat", fixture, uint64_t{r->c} * 4));
        before = *r;
    }
    EXPECT_GT(before.c, 0u);
    const auto last = run_job("factor", 2, nullptr, std::chrono::minutes(10));
    ASSERT_EQ(last.status, 0) << last.output.substr(0, 2000);
    EXPECT_FALSE(fs::exists(dir / "prim32h.chk"));
    ASSERT_EQ(fs::file_size(dir / "prim32h.dat"), fs::file_size(fixture));
    EXPECT_TRUE(same_prefix(dir / "prim32h.dat", fixture, fs::file_size(fixture)));
    const std::string log = read_file(dir / "Vorpane.log");
    const size_t ok = log.find("Calculating 32bit primes OK, finish writing file 'prim32h.dat', total time usage");
    ASSERT_NE(ok, std::string::npos) << log;
    const double total = std::atof(log.c_str() + log.find("usage", ok) + 5);
    EXPECT_GE(total * 1000 + 1, before.t) << "the total includes every earlier run";
    EXPECT_NE(log.find("Last break point: write to file 'prim32h.dat', progress"), std::string::npos);
}

TEST_F(TableJobResume, PrimeTablePrefixIsTheSameWithOneOrFourThreads) {
    const fs::path fixture = kData / "prime32.dat";
    ASSERT_TRUE(fs::exists(fixture)) << "needs the table_files fixture";
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        fs::remove(dir / "prime32.dat");
        fs::remove(dir / "prime32.chk");
        const auto run = run_job("prime", threads, "80", std::chrono::minutes(5));
        ASSERT_TRUE(run.killed) << run.output.substr(0, 2000);
        if (threads == 4) {
            EXPECT_NE(run.output.find("( thread 4 )"), std::string::npos) << "four workers ran";
        }
        const std::optional<Record> r = read_record(dir / "prime32.chk", "prime32.dat");
        ASSERT_TRUE(r.has_value());
        EXPECT_GE(r->c, 79u * 1000);
        EXPECT_TRUE(same_prefix(dir / "prime32.dat", fixture, uint64_t{r->c} * 4));
    }
}

TEST_F(TableJobResume, StarvedPoolKeepsOrderWithoutWaiting) {
    // Two records and one thread: every full buffer finds no free record while its thread owns the
    // head, so the thread writes the buffer itself instead of waiting for a write-out that only it
    // could do.
    const fs::path fixture = kData / "prime32.dat";
    ASSERT_TRUE(fs::exists(fixture)) << "needs the table_files fixture";
    setenv("VORPANE_TABLE_POOL_RECORDS", "2", 1);
    const auto run = run_job("prime", 1, "40", std::chrono::seconds(25));  // a 30-second wait would show
    unsetenv("VORPANE_TABLE_POOL_RECORDS");
    ASSERT_TRUE(run.killed);
    const std::optional<Record> r = read_record(dir / "prime32.chk", "prime32.dat");
    ASSERT_TRUE(r.has_value());
    EXPECT_GE(r->c, 39u * 40000) << "the job got on without waiting";
    EXPECT_TRUE(same_prefix(dir / "prime32.dat", fixture, uint64_t{r->c} * 4));
}

}  // namespace
