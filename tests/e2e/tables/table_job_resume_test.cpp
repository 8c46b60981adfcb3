// table_job_resume_test.cpp: the job cut off with SIGKILL at several moments (early and mid-way during
// a write-out, and at random moments of the cut-off campaign) and resumed with another thread count
// each time must end with the very bytes of the uninterrupted build, for both files, while "t=" keeps
// adding up; prefixes of the prime variant agree with 1 and 4 threads. A record cut at every byte is
// refused with a message pair or resumed to the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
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

struct Variant {
    const char* argument;    // of vorpane_table_job
    const char* calculator;  // builds the file itself before its 64-bit run
    const char* data_file;
    const char* breakpoint_file;
    uint32_t stream;         // this file's share of the campaign seed
    double seconds;          // an uncut job with two threads
};

void PrintTo(const Variant& v, std::ostream* out) { *out << v.data_file; }

class TableJobCutOff : public TableJobResume, public ::testing::WithParamInterface<Variant> {
protected:
    // The calculator's own run after the job: a short interval of small numbers.
    void write_calculator_config(unsigned threads) {
        write_file(dir / "t.ini", "language=2\nthreads=" + std::to_string(threads) + "\nminimal=1000\nmaximum=1100\n");
    }
    static std::vector<std::string> calculator_argv(const Variant& v) {
        return {vorpane::e2e::program_path(v.calculator), "-f", "t.ini"};
    }
};

// Cuts at two fixed moments a timed kill rarely hits (between a data write and its record, early and
// mid-way) and at random moments of the campaign's seed, each run with another thread count and
// either the job alone or the calculator that builds the file before its own run. Every cut leaves a
// record that never runs ahead of its data, and the completed file has the very bytes of the
// uninterrupted build.
TEST_P(TableJobCutOff, KilledAndResumedFileIsByteIdentical) {
    const Variant& v = GetParam();
    const fs::path fixture = kData / v.data_file;
    ASSERT_TRUE(fs::exists(fixture)) << "needs the table_files fixture";
    const uint64_t seed = vorpane::e2e::campaign_seed();
    std::cout << v.data_file << ": campaign seed " << seed << "\n";
    std::seed_seq stream{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), v.stream};
    std::mt19937_64 random(stream);
    // One random cut per 30 s of the campaign's budget, so the default gives five per file.
    const double budget = vorpane::e2e::campaign_seconds(150);
    const auto random_cuts = static_cast<unsigned>(std::clamp(budget / 30, 2.0, 16.0));
    // Together the random cuts take about a quarter of an uncut job, on average, and the cut at a write
    // mid-way about half of what is left, so the calculator's own run still has the job to complete.
    std::uniform_int_distribution<int> moment(100, static_cast<int>(v.seconds * 1000 / (2 * random_cuts)));
    const unsigned thread_counts[] = {1, 2, 4};
    enum class Cut { at_write, timed };
    std::vector<Cut> plan{Cut::at_write};
    for (unsigned k = 0; k < random_cuts; ++k) {
        if (k == random_cuts / 2) plan.push_back(Cut::at_write);
        plan.push_back(Cut::timed);
    }

    const std::string finished = std::string("Calculating 32bit primes OK, finish writing file '") + v.data_file;
    Record before{};
    unsigned runs = 0, cut = 0, resumed = 0;
    bool completed = false;
    bool ended_unlogged = false;  // the job completed, but was killed before it logged so
    for (std::size_t step = 0; step < plan.size() && !completed; ++step) {
        const bool first = step == 0;
        SCOPED_TRACE(testing::Message() << "cut " << step + 1
                                        << (plan[step] == Cut::at_write ? " at a data write" : " at a random moment"));
        ++runs;
        if (fs::exists(dir / v.breakpoint_file)) ++resumed;
        vorpane::e2e::RunResult run;
        if (plan[step] == Cut::at_write) {
            // Early: the 10th write of a fresh job; later: half way through what is left, which writes of
            // at most 65536 entries each are sure to reach.
            const uint64_t left = (fs::file_size(fixture) / 4 - before.c) / 65536 / 2;
            const std::string at = first ? "10" : std::to_string(std::max<uint64_t>(left, 1));
            run = run_job(v.argument, first ? 1 : 2, at.c_str(), std::chrono::minutes(10));
        } else {
            const unsigned threads = thread_counts[random() % 3];
            const auto after = std::chrono::milliseconds(moment(random));
            if (random() % 2 == 0) {
                run = run_job(v.argument, threads, nullptr, after);
            } else {
                write_calculator_config(threads);
                run = vorpane::e2e::run_until_killed(dir, calculator_argv(v), after);
            }
        }
        if (read_file(dir / "Vorpane.log").find(finished) != std::string::npos) {
            // The kill came after the job completed (the calculator goes on with its own run).
            completed = true;
            break;
        }
        ASSERT_TRUE(run.killed) << run.output.substr(0, 2000);
        ++cut;
        if (!fs::exists(dir / v.breakpoint_file) && fs::exists(dir / v.data_file) &&
            fs::file_size(dir / v.data_file) == fs::file_size(fixture)) {
            // The kill came after the job's last write and the removal of its break point, before its
            // closing line: the file is complete, and later starts take it as it is.
            completed = true;
            ended_unlogged = true;
            break;
        }
        const std::optional<Record> r = read_record(dir / v.breakpoint_file, v.data_file);
        ASSERT_TRUE(r.has_value()) << read_file(dir / v.breakpoint_file);
        EXPECT_GE(r->c, before.c);
        EXPECT_GE(r->t, before.t) << "time adds up across runs";
        ASSERT_GE(fs::file_size(dir / v.data_file), uint64_t{r->c} * 4) << "the record never runs ahead of its data";
        EXPECT_TRUE(same_prefix(dir / v.data_file, fixture, uint64_t{r->c} * 4));
        before = *r;
    }
    EXPECT_GT(before.c, 0u);
    // The calculator completes the job (unless a cut run did) and then runs its own interval.
    write_calculator_config(2);
    ++runs;
    if (fs::exists(dir / v.breakpoint_file)) ++resumed;
    const auto last = vorpane::e2e::run_program(dir, calculator_argv(v));
    ASSERT_EQ(last.status, 0) << last.output.substr(0, 2000);
    EXPECT_FALSE(fs::exists(dir / v.breakpoint_file));
    ASSERT_EQ(fs::file_size(dir / v.data_file), fs::file_size(fixture));
    const std::string cmp = "cmp " + (dir / v.data_file).string() + " " + fixture.string();
    EXPECT_EQ(std::system(cmp.c_str()), 0) << "the completed file differs from the uninterrupted build";
    std::cout << v.data_file << ": " << runs << " runs, " << cut << " cut off, " << resumed << " resumed\n";
    if (ended_unlogged) return;  // no run after it had a job left to finish and log
    const std::string log = read_file(dir / "Vorpane.log");
    const size_t ok = log.find(finished + "', total time usage");
    ASSERT_NE(ok, std::string::npos) << log;
    const double total = std::atof(log.c_str() + log.find("usage", ok) + 5);
    EXPECT_GE(total * 1000 + 1, before.t) << "the total includes every earlier run";
    EXPECT_NE(log.find(std::string("Last break point: write to file '") + v.data_file + "', progress"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, TableJobCutOff,
                         ::testing::Values(Variant{"factor", "calvorh", "prim32h.dat", "prim32h.chk", 1, 3},
                                           Variant{"prime", "calvor", "prime32.dat", "prime32.chk", 2, 18}),
                         [](const auto& case_info) { return std::string(case_info.param.argument); });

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
