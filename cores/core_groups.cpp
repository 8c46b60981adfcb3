// core_groups.cpp: grouping CPUs into cores and cores into turns.
#include "cores/core_groups.hpp"

#include <algorithm>

namespace vorpane::cores {

// A sorted copy makes each core's CPU list ascend and makes cores appear in the order of their
// lowest CPU. The search for an existing core is linear in the cores found so far.
std::vector<Core> group_cores(const std::vector<CpuAt>& cpus) {
    std::vector<CpuAt> sorted = cpus;
    std::sort(sorted.begin(), sorted.end(), [](const CpuAt& a, const CpuAt& b) { return a.cpu < b.cpu; });
    std::vector<Core> cores;
    for (const CpuAt& at : sorted) {
        // A CPU with a negative core number never matches, so it becomes a core of its own with
        // core -1. CPUs 3 and 7 with no named core therefore give two cores, not one.
        const bool known = at.place.core >= 0;
        const auto same = std::find_if(cores.begin(), cores.end(), [&](const Core& c) {
            return known && c.core == at.place.core && c.package == at.place.package;
        });
        if (same != cores.end()) {
            same->cpus.push_back(at.cpu);
        } else {
            cores.push_back({at.place.package, at.place.core, {at.cpu}});
        }
    }
    // Cores were met in the order of their first CPUs, which is the order the summary lists them in.
    return cores;
}

std::vector<CpuAt> places_of(const std::vector<uint32_t>& cpus) {
    std::vector<CpuAt> out;
    for (const uint32_t cpu : cpus) out.push_back({cpu, platform::cpu_place(cpu)});
    return out;
}

std::vector<Turn> plan_turns(const std::vector<Core>& cores, bool smt, bool all_at_once) {
    std::vector<Turn> turns;
    Turn all;
    for (std::size_t i = 0; i < cores.size(); ++i) {
        // Without smt a turn runs only on the core's first CPU, which is the lowest, since
        // group_cores sorted them. group_cores always gives each core at least one CPU, so front()
        // has an element.
        Turn turn{{i}, smt ? cores[i].cpus : std::vector<uint32_t>{cores[i].cpus.front()}};
        if (!all_at_once) {
            turns.push_back(std::move(turn));
            continue;
        }
        all.cores.push_back(i);
        all.cpus.insert(all.cpus.end(), turn.cpus.begin(), turn.cpus.end());
    }
    // With all_at_once every core index and CPU goes into one turn, its CPUs sorted. An empty core
    // list gives no turns at all, not one empty turn.
    if (all_at_once && !all.cores.empty()) {
        std::sort(all.cpus.begin(), all.cpus.end());
        turns.push_back(std::move(all));
    }
    return turns;
}

std::string core_name(const Core& core, bool several) {
    if (core.core < 0) return "cpu" + std::to_string(core.cpus.front());
    if (several) return std::to_string(core.package) + ":" + std::to_string(core.core);
    return std::to_string(core.core);
}

bool several_packages(const std::vector<Core>& cores) {
    // Each core is compared with the first. On an empty list any_of calls the lambda on nothing,
    // so front() is never read and the answer is false.
    return std::any_of(cores.begin(), cores.end(), [&](const Core& c) { return c.package != cores.front().package; });
}

}  // namespace vorpane::cores
