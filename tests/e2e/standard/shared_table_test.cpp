// shared_table_test.cpp: calvor and calvorh beside another user of their table file map it shared
// instead of loading a private copy; either way they list exactly the primes of factor and print the
// same load lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/standard/table_run.hpp"

namespace vorpane::e2e {
namespace {

// The progress lines of the table load, without their times: the same whichever way it is held.
// The run's own progress lines name their thread; how many of those a console is shown depends on
// the moment, so they are left out.
std::string load_percentages(const std::string& output) {
    std::string percentages;
    for (std::size_t at = output.find('\r'); at != std::string::npos; at = output.find('\r', at + 1)) {
        const std::size_t end = output.find(" % ,", at);
        const std::string line = output.substr(at, output.find_first_of("\r\n", at + 1) - at);
        if (end != std::string::npos && end - at <= 7 && line.find("thread") == std::string::npos)
            percentages += output.substr(at + 1, end - at - 1) + "|";
    }
    return percentages;
}

class SharedTable : public TableFolder, public ::testing::WithParamInterface<std::string> {};

TEST_P(SharedTable, AMappedTableListsWhatALoadedOneLists) {
    const std::string program = GetParam();
    const Config config{1000000000000ull, 1000000002000ull, 2, 1};
    configure(config);
    const RunResult alone = run(program);
    ASSERT_EQ(alone.status, 0) << alone.output;
    expect_exact_run(config, prime_lines(), true);
    std::filesystem::remove(dir / "calvor.txt");

    // This test holds the table as another calculator would, so the run maps it.
    const int user = ::open((dir / table_file_of(program)).c_str(), O_RDONLY);
    ASSERT_GE(user, 0);
    ASSERT_EQ(flock(user, LOCK_SH), 0);
    const RunResult beside = run(program);
    ::close(user);
    ASSERT_EQ(beside.status, 0) << beside.output;
    expect_exact_run(config, prime_lines(), true);
    EXPECT_EQ(load_percentages(beside.output), load_percentages(alone.output));
    EXPECT_FALSE(load_percentages(alone.output).empty()) << alone.output;
}

INSTANTIATE_TEST_SUITE_P(Programs, SharedTable, ::testing::Values("calvor", "calvorh"));

}  // namespace
}  // namespace vorpane::e2e
