// cpus.cpp: logical CPUs on Linux: the affinity mask through sched_getaffinity, the topology and the
// sensors from sysfs (/sys/devices/system/cpu, cpufreq, hwmon), pinning through sched_setaffinity.
#include "framework/platform/cpus.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorpane::platform {

namespace {
// A small sysfs file's text through open and read: no stdio buffer, so the sensors can be read while
// workers run (nothing allocated) and from a fault report.
bool read_text(const char* path, char* out, std::size_t capacity) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = read(fd, out, capacity - 1);
    close(fd);
    if (got <= 0) return false;
    out[got] = '\0';
    out[std::strcspn(out, "\n")] = '\0';
    return true;
}

// The first integer of a small sysfs file; false when it cannot be read.
bool read_number(const char* path, long& value) {
    char text[32];
    if (!read_text(path, text, sizeof text)) return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text;
}

// The hwmon input that stands for the package holding `cpu`: coretemp's "Package id N" label, else
// the first temperature of a CPU sensor driver (k10temp, zenpower, cpu_thermal on boards).
bool package_temperature(int32_t package, long& millicelsius) {
    char path[160];
    char label[64];
    for (int hwmon = 0; hwmon < 64; ++hwmon) {
        std::snprintf(path, sizeof path, "/sys/class/hwmon/hwmon%d/name", hwmon);
        char name[64];
        if (!read_text(path, name, sizeof name)) continue;
        if (std::strcmp(name, "coretemp") == 0) {
            char wanted[32];
            std::snprintf(wanted, sizeof wanted, "Package id %d", package < 0 ? 0 : package);
            for (int input = 1; input < 256; ++input) {
                std::snprintf(path, sizeof path, "/sys/class/hwmon/hwmon%d/temp%d_label", hwmon, input);
                if (!read_text(path, label, sizeof label)) continue;
                if (std::strcmp(label, wanted) != 0) continue;
                std::snprintf(path, sizeof path, "/sys/class/hwmon/hwmon%d/temp%d_input", hwmon, input);
                return read_number(path, millicelsius);
            }
        } else if (std::strcmp(name, "k10temp") == 0 || std::strcmp(name, "zenpower") == 0 ||
                   std::strcmp(name, "cpu_thermal") == 0) {
            std::snprintf(path, sizeof path, "/sys/class/hwmon/hwmon%d/temp1_input", hwmon);
            if (read_number(path, millicelsius)) return true;
        }
    }
    return false;
}
}  // namespace

uint32_t usable_cpus(uint32_t* out, uint32_t capacity) {
    cpu_set_t set;
    CPU_ZERO(&set);
    static_assert(CPU_SETSIZE >= kMaxCpus, "the affinity mask must reach every CPU a run may name");
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    uint32_t count = 0;
    for (uint32_t cpu = 0; cpu < kMaxCpus && count < capacity; ++cpu) {
        if (CPU_ISSET(cpu, &set)) out[count++] = cpu;
    }
    return count;
}

bool cpu_exists(uint32_t cpu) {
    char path[64];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u", cpu);
    return access(path, F_OK) == 0;
}

CpuPlace cpu_place(uint32_t cpu) {
    CpuPlace place;
    char path[96];
    long value = 0;
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/core_id", cpu);
    if (read_number(path, value)) place.core = static_cast<int32_t>(value);
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/physical_package_id", cpu);
    if (read_number(path, value)) place.package = static_cast<int32_t>(value);
    return place;
}

bool pin_current_thread(uint32_t cpu) {
    if (cpu >= kMaxCpus) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // pid 0: the calling thread, not the whole process.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

uint32_t current_cpu() {
    const int cpu = sched_getcpu();
    return cpu < 0 ? 0 : static_cast<uint32_t>(cpu);
}

CpuSensors read_cpu_sensors(uint32_t cpu) {
    CpuSensors sensors;
    char path[96];
    long value = 0;
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/cpufreq/scaling_cur_freq", cpu);
    if (read_number(path, value)) sensors.clock_mhz = static_cast<int32_t>(value / 1000);
    if (package_temperature(cpu_place(cpu).package, value)) sensors.package_millicelsius = static_cast<int32_t>(value);
    return sensors;
}

}  // namespace vorpane::platform
