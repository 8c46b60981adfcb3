// turn_config_test.cpp: a turn's folder by its CPUs, and its configuration: the user's lines with
// threads= and cpus= replaced by the turn's CPUs.
#include "cores/turn_config.hpp"

#include <gtest/gtest.h>

namespace vorpane::cores {
namespace {

TEST(TurnConfig, FolderPerCpusOrPerCount) {
    EXPECT_EQ(turn_folder_name({3}, false), "cpu3");
    EXPECT_EQ(turn_folder_name({0, 4}, false), "cpu0+4");
    EXPECT_EQ(turn_folder_name({0, 1, 2, 3}, true), "all-4");
}

TEST(TurnConfig, ThreadsAndCpusReplaced) {
    const std::string user =
        "# mine\r\nthreads=4\r\ngroup=256\r\ncpus=all\r\nlanguage=2\r\nminimal=1000\r\nmaximum=2000\r\n"
        "threadsX=1\r\n";
    const std::vector<std::string> kept = kept_config_lines(user);
    // "threadsX=" is no key of the calculators and stays, as they would ignore it or refuse it.
    EXPECT_EQ(kept, (std::vector<std::string>{"# mine", "group=256", "language=2", "minimal=1000", "maximum=2000",
                                              "threadsX=1"}));
    EXPECT_EQ(turn_config_text(kept, {0, 4}),
              "# Written by vorpane-cores for one turn: the configuration it was given, on these CPUs.\n# mine\n"
              "group=256\nlanguage=2\nminimal=1000\nmaximum=2000\nthreadsX=1\ncpus=0,4\n");
}

TEST(TurnConfig, OwnIntervalBelowTwoToTheSixtyFour) {
    const std::string text = turn_config_text(own_config_lines(), {2});
    EXPECT_NE(text.find("\nminimal=18446744069414584320\n"), std::string::npos);
    EXPECT_NE(text.find("\nmaximum=18446744073709551615\n"), std::string::npos);
    EXPECT_NE(text.find("\ngroup=1\n"), std::string::npos);
    EXPECT_EQ(kOwnMaximum - kOwnMinimal + 1, uint64_t{1} << 32);
}

}  // namespace
}  // namespace vorpane::cores
