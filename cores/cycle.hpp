// cycle.hpp: one cycle of vorpane-cores as planned from its command line: the calculator, the
// configuration, the cores and their turns, and the state that says how far it is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cores/core_groups.hpp"
#include "cores/cycle_state.hpp"
#include "cores/options.hpp"
#include "split/calculators.hpp"

namespace vorpane::cores {

struct Cycle {
    Options options;
    const split::Calculator* calculator = nullptr;
    std::string program;              // the calculator's path, beside vorpane-cores
    std::vector<std::string> config;  // the configuration's lines, threads= and cpus= left out
    std::filesystem::path working;    // where the table, the state and the summary are
    std::vector<Core> cores;
    bool several_packages = false;
    std::vector<Turn> turns;
    CycleState state;
};

// Builds the calculator's table file in the working folder when it is missing or unfinished, before
// any turn, so no core's time goes to it (table_step.cpp). Ends the process when the build fails.
void build_table(const Cycle& cycle);

// Runs the rounds and turns from where the state stands; returns 0 when every tested core passed,
// 1 when any failed (turn_runner.cpp).
int run_cycle(Cycle& cycle);

}  // namespace vorpane::cores
