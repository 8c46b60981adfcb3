// machine_cpus.cpp: the CPUs of the test machine from sched_getaffinity and sysfs.
#include "tests/e2e/support/machine_cpus.hpp"

#include <sched.h>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

namespace {
// Fills `set` with the CPUs the calling process may run on (pid 0 means the caller), and returns
// false when sched_getaffinity fails; the set was zeroed first.
bool affinity(cpu_set_t& set) {
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0;
}
}  // namespace

bool may_use_cpu(unsigned cpu) {
    cpu_set_t set;
    // A failed affinity query, or a CPU number at or past CPU_SETSIZE, answers false instead of
    // reading outside the set.
    return affinity(set) && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &set);
}

std::string usable_cpu_list() {
    cpu_set_t set;
    EXPECT_TRUE(affinity(set));
    std::string text;
    // Walks the set once and skips each run of set CPUs in a single step. For CPUs 0,1,2,3,6 it
    // emits "0", widens that to "0-3", then adds ",6"; a lone CPU gets no dash.
    for (int cpu = 0; cpu < CPU_SETSIZE;) {
        if (!CPU_ISSET(cpu, &set)) {
            ++cpu;
            continue;
        }
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
        if (!text.empty()) text += ',';
        text += std::to_string(cpu);
        if (last > cpu) text += '-' + std::to_string(last);
        cpu = last + 1;
    }
    return text;
}

std::string core_of_cpu(unsigned cpu) {
    // The core_id file ends with a newline, so trailing newlines and carriage returns are stripped
    // to leave the bare number for comparison.
    std::string text = read_file("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/core_id");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace vorpane::e2e
