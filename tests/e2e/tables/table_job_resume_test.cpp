// table_job_resume_test.cpp: the job cut off with SIGKILL at several moments (early, during a
// write-out, at a random time, mid-way) and resumed with another thread count each time must end with
// the very bytes of the uninterrupted build, while "t=" keeps adding up. Runs the factor variant,
// whose whole job is cheap; the prime variant is checked on prefixes with 1 and 4 threads. A record
// cut at every byte is refused with a message pair or resumed to the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The size and modification time of a file: unchanged when nothing wrote to it.
std::string footprint(const fs::path& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return "missing";
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// The English and Chinese lines of the last record of a log written with language 0.
std::pair<std::string, std::string> last_pair(const std::string& log) {
    std::vector<std::string> texts;
    size_t at = 0;
    while ((at = log.find("\r\n == ", at)) != std::string::npos) {
        at += 6;
        texts.push_back(log.substr(at, log.find("\r\n", at) - at));
    }
    if (texts.size() < 2) return {};
    return {texts[texts.size() - 2], texts.back()};
}

TEST_F(TableJobResume, EveryPrefixOfItsRecordIsRefusedOrResumedToTheSameBytes) {
    // A cut-off in the middle of a rewrite can leave any prefix of the record. Each prefix ends with a
    // message pair, status 1 and both files untouched, or in a job that completes the file with the
    // very bytes of the checked fixture; never a resume from a number that lost digits.
    const fs::path fixture = kData / "prim32h.dat";
    ASSERT_TRUE(fs::exists(fixture)) << "needs the table_files fixture";
    const uint64_t entries = fs::file_size(fixture) / 4;
    // A record near the end, so that a resume has little left to do: every entry up to the head's start
    // (the last entry written) is in the data file.
    const uint64_t written = entries - 1000000;
    uint32_t start = 0;
    {
        std::ifstream in(fixture, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(4 * (written - 1)));
        in.read(reinterpret_cast<char*>(&start), 4);
        ASSERT_TRUE(in);
    }
    const std::string record = "file=prim32h.dat\r\ni=" + std::to_string(start) + "\r\nc=" + std::to_string(written) +
                               "\r\nt=61234\r\n";
    const fs::path data = dir / "prim32h.dat";
    const fs::path breakpoint = dir / "prim32h.chk";
    const auto restore_data = [&] {
        fs::copy_file(fixture, data, fs::copy_options::overwrite_existing);
        fs::resize_file(data, 4 * written);
    };
    restore_data();
    write_file(dir / "t.ini", "threads=2\nlanguage=0\n");
    int refused = 0, completed = 0;
    for (size_t length = 0; length <= record.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        const std::string cut = record.substr(0, length);
        write_file(breakpoint, cut);
        fs::remove(dir / "Vorpane.log");
        const std::string data_before = footprint(data);
        const auto run = vorpane::e2e::run_program(dir, {VORPANE_TABLE_JOB, "factor", "-f", "t.ini"}, std::chrono::minutes(5));
        if (run.status == 1) {
            ++refused;
            const auto [english, chinese] = last_pair(read_file(dir / "Vorpane.log"));
            EXPECT_FALSE(english.empty());
            EXPECT_NE(run.output.find("\n" + english + "\n" + chinese + "\n"), std::string::npos)
                << "the logged pair is printed too:\n" << run.output.substr(0, 2000);
            EXPECT_EQ(read_file(breakpoint), cut) << "the record is kept as it was";
            EXPECT_EQ(footprint(data), data_before) << "the data file is untouched";
            if (footprint(data) != data_before) restore_data();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.output.substr(0, 2000);
        ++completed;
        EXPECT_FALSE(fs::exists(breakpoint));
        ASSERT_EQ(fs::file_size(data), fs::file_size(fixture));
        EXPECT_TRUE(same_prefix(data, fixture, fs::file_size(fixture))) << "the completed file differs from the fixture";
        fs::resize_file(data, 4 * written);
    }
    std::cout << refused << " prefixes refused, " << completed << " completed\n";
}

}  // namespace
