// table_run.cpp: the shared work folder and checks of the table users' end-to-end tests.
#include "tests/e2e/standard/table_run.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace vorpane::e2e {

// The test `rfind(..., 0) == 0` checks for a prefix, so any program name that begins with
// "calvorh" gets "prim32h.dat"; every other name, "calvor" included, gets "prime32.dat".
std::string table_file_of(const std::string& program) {
    return program.rfind("calvorh", 0) == 0 ? "prim32h.dat" : "prime32.dat";
}

void TableFolder::SetUp() {
    WorkFolder::SetUp();
    // The digests the table job wrote beside them too, as a user's folder holds them.
    for (const char* name : {"prime32.dat", "prim32h.dat", "prime32.dat.digest", "prim32h.dat.digest"}) {
        const std::filesystem::path data = std::filesystem::path(VORPANE_TABLE_DATA) / name;
        // Only the files present in VORPANE_TABLE_DATA are linked into the work folder. A missing
        // one is skipped here without an error, and a program that needs it finds it absent.
        if (std::filesystem::exists(data)) std::filesystem::create_symlink(data, dir / name);
    }
}

void TableFolder::configure(const Config& config) {
    // Each call overwrites the whole file, so only the last configuration counts. A default Config
    // writes minimal=18446744073709547520, maximum=18446744073709551615, threads=2 and group=1,
    // always with language=2.
    write_file(dir / "c.ini", "language=2\nminimal=" + std::to_string(config.minimal) +
                                  "\nmaximum=" + std::to_string(config.maximum) +
                                  "\nthreads=" + std::to_string(config.threads) +
                                  "\ngroup=" + std::to_string(config.group) + "\n");
}

RunResult TableFolder::run(const std::string& program) {
    return run_program(dir, {program_path(program), "-f", "c.ini"});
}

std::vector<PrimeLine> TableFolder::prime_lines() const {
    int malformed = 0;
    auto lines = parse_prime_lines(read_file(dir / "calvor.txt"), &malformed);
    // Malformed lines fail the test, but the lines that did parse are still returned for the later
    // checks.
    EXPECT_EQ(malformed, 0);
    return lines;
}

void expect_exact_run(const Config& config, const std::vector<PrimeLine>& lines, bool single) {
    // The bounds are ordered first, so the reversed case {5000, 0} is checked against the primes
    // of [0, 5000].
    const uint64_t low = std::min(config.minimal, config.maximum);
    const uint64_t high = std::max(config.minimal, config.maximum);
    std::vector<uint64_t> listed;
    for (const PrimeLine& line : lines) listed.push_back(line.prime);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, oracle_primes(low, high)) << "primes of [" << low << ", " << high << "]";
    // Thread k examines top - 2k, top - 2k - 2T, ...: the class of an odd prime names its thread.
    const uint64_t top = high % 2 == 1 ? high : high - 1;
    std::map<unsigned, uint64_t> previous;
    for (const PrimeLine& line : lines) {
        // The even prime 2 lies outside every odd class, so its thread is not checked.
        if (line.prime == 2) continue;
        EXPECT_EQ(line.thread, (top - line.prime) / 2 % config.threads + 1) << line.prime;
        // The descending order is checked per thread, against the last prime that same thread
        // listed, and only when `single` is true.
        if (single && previous.count(line.thread)) {
            EXPECT_LT(line.prime, previous[line.thread]);
        }
        previous[line.thread] = line.prime;
    }
}

void IntervalRun::run_and_check() {
    const auto& [program, c] = GetParam();
    configure(c.config);
    const RunResult result = run(program);
    ASSERT_EQ(result.status, 0) << result.output;
    // Group 0 and group 1 both count as one candidate at a time, so they get the per-thread order
    // check.
    expect_exact_run(c.config, prime_lines(), c.config.group <= 1);
    // A run that ends normally leaves no break-point file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / break_point_of(program)));
}

std::string interval_run_name(const ::testing::TestParamInfo<std::tuple<std::string, IntervalCase>>& info) {
    // The name joins program and case, for example "calvor_top_one_thread".
    return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
}

}  // namespace vorpane::e2e
