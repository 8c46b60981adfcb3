// cores_command.hpp: vorpane-cores, which runs a calculator on one core at a time and names the cores
// whose runs report computation errors.
#pragma once

namespace vorpane::cores {

// The whole program: 0 when every tested core passed, 1 when any failed or the test could not run.
int run_cores(int argc, char** argv);

}  // namespace vorpane::cores
