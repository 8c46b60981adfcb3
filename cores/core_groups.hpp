// core_groups.hpp: which of the chosen CPUs share a core (SMT siblings share its execution units, so
// a fault of the core shows on each of them), and the turns a cycle gives them: one per core, or one
// for all cores at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/cpus.hpp"

namespace vorpane::cores {

struct CpuAt {
    uint32_t cpu;
    platform::CpuPlace place;
};

struct Core {
    int32_t package = -1;
    int32_t core = -1;           // within its package; -1 where the system does not say
    std::vector<uint32_t> cpus;  // ascending; the first is the one a turn without --smt uses

    bool operator==(const Core&) const = default;
};

// The CPUs grouped by (package, core), ordered by each core's first CPU. A CPU whose core the system
// does not name is a core of its own: nothing says it shares one.
std::vector<Core> group_cores(const std::vector<CpuAt>& cpus);

// The machine's answer for each of `cpus`.
std::vector<CpuAt> places_of(const std::vector<uint32_t>& cpus);

// One turn of a round: the cores it tests and the CPUs the calculator runs on (one thread each).
struct Turn {
    std::vector<std::size_t> cores;  // indexes into the core list
    std::vector<uint32_t> cpus;
};

// Per core (its first CPU, or all its CPUs with `smt`), or one turn of every core at once.
std::vector<Turn> plan_turns(const std::vector<Core>& cores, bool smt, bool all_at_once);

// How a core is named in messages and the summary: "2" on one package, "1:2" (package:core) on more;
// "cpu5" where the system names no core.
std::string core_name(const Core& core, bool several_packages);

// Whether the cores sit on more than one package.
bool several_packages(const std::vector<Core>& cores);

}  // namespace vorpane::cores
