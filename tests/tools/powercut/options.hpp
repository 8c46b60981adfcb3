// options.hpp: powercut_fs's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/tools/powercut/power_cut.hpp"

namespace powercut {

struct Options {
    std::string disk, work, mount, report;
    uint64_t cut_at = 0;  // 0: no cut
    CutMode mode = CutMode::lose_all;
    uint64_t seed = 1;
    bool trace = false;  // every counted op on standard error
};

constexpr const char* kUsage =
    "usage: powercut_fs --disk <dir> --work <dir> --mount <mountpoint> [--cut-at N]\n"
    "                   [--mode lose-all|lose-some] [--seed S] [--report <file>] [--trace]\n";

// The options, or nothing with the reason in `error`.
std::optional<Options> parse_options(int argc, char** argv, std::string* error);

}  // namespace powercut
