// machine_cpus.hpp: the test machine's CPUs as Linux names them, read by the tests themselves (affinity
// and sysfs), so that what a calculator says of its CPUs is checked against the system, not itself.
#pragma once

#include <string>

namespace vorpane::e2e {

// Whether this test process (and so a program it starts) may run on logical CPU `cpu`.
bool may_use_cpu(unsigned cpu);

// The CPUs this process may use as the calculators list them: ascending, runs joined ("0-3,6").
std::string usable_cpu_list();

// The core of `cpu` as the system names it (/sys/devices/system/cpu/cpuN/topology/core_id).
std::string core_of_cpu(unsigned cpu);

}  // namespace vorpane::e2e
