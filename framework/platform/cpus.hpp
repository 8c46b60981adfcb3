// cpus.hpp: the logical CPUs of the machine, which of them this process may use, where each sits
// (core and package), pinning a thread to one, and the clock and temperature the system shows for
// it. A run that pins its workers can name the core a computation error happened on.
#pragma once

#include <cstdint>

namespace vorpane::platform {

// Logical CPUs a run may name. Windows numbers the CPUs of all processor groups one after another
// (group 0's first, then group 1's), as Task Manager shows them; Linux numbers them as
// /sys/devices/system/cpu does.
inline constexpr uint32_t kMaxCpus = 1024;

// Where a logical CPU sits; -1 where the system does not say.
struct CpuPlace {
    int32_t core = -1;     // the core's number within its package (Linux core_id)
    int32_t package = -1;  // the physical package (socket)
};

// The CPUs this process may run on (its affinity: taskset, a cgroup cpuset, a Windows job object),
// ascending, at most `capacity` of them; returns how many. 0 when the system does not say.
uint32_t usable_cpus(uint32_t* out, uint32_t capacity);

// Whether the machine has logical CPU `cpu` at all (online or not).
bool cpu_exists(uint32_t cpu);

// The core and package of `cpu`.
CpuPlace cpu_place(uint32_t cpu);

// Pins the calling thread to `cpu`; false when the system refuses.
[[nodiscard]] bool pin_current_thread(uint32_t cpu);

// The CPU the calling thread runs on at this moment (an unpinned thread may be moved the next).
uint32_t current_cpu();

// What the system shows of `cpu` at this moment; a field is negative where it shows nothing.
struct CpuSensors {
    int32_t clock_mhz = -1;           // the core's current clock (Linux cpufreq)
    int32_t package_millicelsius = -1000000;  // the package temperature (Linux hwmon)
    bool has_clock() const { return clock_mhz >= 0; }
    bool has_temperature() const { return package_millicelsius > -1000000; }
};
CpuSensors read_cpu_sensors(uint32_t cpu);

}  // namespace vorpane::platform
