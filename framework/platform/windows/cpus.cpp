// cpus.cpp: logical CPUs on Windows across processor groups, so that a machine with more than 64 of
// them is used whole: group 0's CPUs numbered first, then group 1's; the topology read once into
// fixed arrays; pinning by group affinity. Windows shows no clock or temperature to a plain program.
#include "framework/platform/cpus.hpp"

#include <windows.h>

namespace vorpane::platform {

namespace {
// Windows makes groups of at most 64 processors (one KAFFINITY) and a few dozen groups at most.
constexpr WORD kMaxGroups = 64;
constexpr uint32_t kGroupWidth = 64;
// The records of every core and package of a machine of kMaxCpus CPUs (a core's record is 48 to 80
// bytes, a package's grows by 16 bytes per group it spans). A larger machine keeps its places
// unknown rather than allocate.
constexpr DWORD kRecordBytes = kMaxCpus * 96 + 32 * 1024;

struct Topology {
    WORD groups = 0;
    uint32_t first[kMaxGroups] = {};   // the number of each group's processor 0
    uint32_t active[kMaxGroups] = {};  // a group's active processors are its bits 0 to active - 1
    uint32_t cpus = 0;
    CpuPlace places[kMaxCpus];
};

alignas(8) unsigned char g_records[kRecordBytes];

// The number of processor `index` of `group`, or kMaxCpus when the machine has no such CPU.
uint32_t number_of(const Topology& topology, WORD group, uint32_t index) {
    if (group >= topology.groups || index >= topology.active[group]) return kMaxCpus;
    const uint32_t cpu = topology.first[group] + index;
    return cpu < topology.cpus ? cpu : kMaxCpus;
}

bool locate(const Topology& topology, uint32_t cpu, WORD& group, uint32_t& index) {
    for (WORD g = 0; g < topology.groups; ++g) {
        if (cpu >= topology.first[g] && cpu - topology.first[g] < topology.active[g]) {
            group = g;
            index = cpu - topology.first[g];
            return cpu < topology.cpus;
        }
    }
    return false;
}

// The records of one relationship in g_records; false when the system refuses or they do not fit.
bool read_records(LOGICAL_PROCESSOR_RELATIONSHIP relationship, DWORD& bytes) {
    bytes = kRecordBytes;
    auto* records = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(g_records);
    return GetLogicalProcessorInformationEx(relationship, records, &bytes) != 0;
}

// Calls `each(group, mask)` for every group mask of every record of `relationship`, with the index
// of the record among those of its kind.
template <typename Each>
void for_each_record(LOGICAL_PROCESSOR_RELATIONSHIP relationship, Each each) {
    DWORD bytes = 0;
    if (!read_records(relationship, bytes)) return;
    uint32_t ordinal = 0;
    for (DWORD at = 0; at < bytes;) {
        const auto* record = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(g_records + at);
        if (record->Size == 0) break;
        if (record->Relationship == relationship) {
            for (WORD mask = 0; mask < record->Processor.GroupCount; ++mask) {
                each(ordinal, record->Processor.GroupMask[mask].Group, record->Processor.GroupMask[mask].Mask);
            }
            ++ordinal;
        }
        at += record->Size;
    }
}

template <typename Each>
void for_each_bit(KAFFINITY mask, Each each) {
    for (uint32_t bit = 0; bit < kGroupWidth; ++bit) {
        if ((mask >> bit) & 1) each(bit);
    }
}

Topology read_topology() {
    Topology topology;
    const WORD groups = GetActiveProcessorGroupCount();
    topology.groups = groups < kMaxGroups ? groups : kMaxGroups;
    for (WORD group = 0; group < topology.groups; ++group) {
        topology.first[group] = topology.cpus;
        const DWORD active = GetActiveProcessorCount(group);
        topology.active[group] = active < kGroupWidth ? active : kGroupWidth;
        topology.cpus += topology.active[group];
        if (topology.cpus >= kMaxCpus) {
            topology.active[group] -= topology.cpus - kMaxCpus;
            topology.cpus = kMaxCpus;
            topology.groups = static_cast<WORD>(group + 1);
            break;
        }
    }
    // Packages first, so that each core is numbered among the cores of its own package.
    for_each_record(RelationProcessorPackage, [&](uint32_t package, WORD group, KAFFINITY mask) {
        for_each_bit(mask, [&](uint32_t index) {
            const uint32_t cpu = number_of(topology, group, index);
            if (cpu < kMaxCpus) topology.places[cpu].package = static_cast<int32_t>(package);
        });
    });
    uint32_t cores_of_package[kMaxCpus] = {};
    uint32_t unplaced_cores = 0;  // cores of CPUs whose package the system did not name
    for_each_record(RelationProcessorCore, [&](uint32_t, WORD group, KAFFINITY mask) {
        int32_t core = -1;
        for_each_bit(mask, [&](uint32_t index) {
            const uint32_t cpu = number_of(topology, group, index);
            if (cpu >= kMaxCpus) return;
            CpuPlace& place = topology.places[cpu];
            if (core < 0) {
                const bool known = place.package >= 0 && static_cast<uint32_t>(place.package) < kMaxCpus;
                core = static_cast<int32_t>(known ? cores_of_package[place.package]++ : unplaced_cores++);
            }
            place.core = core;
        });
    });
    return topology;
}

const Topology& topology() {
    static const Topology read = read_topology();
    return read;
}

// Read as the program starts, so that a fault report, which may run on the last bytes of a blown
// stack, finds the places ready.
[[maybe_unused]] const Topology& g_read_at_start = topology();

// The processors of `group` a job object lets the process use: every one when it sets no limit.
KAFFINITY job_allows(WORD group) {
    GROUP_AFFINITY limits[kMaxGroups];
    DWORD bytes = 0;
    // A null job: the job of the calling process; fails when the process is in none.
    if (!QueryInformationJobObject(nullptr, JobObjectGroupInformationEx, limits, sizeof limits, &bytes)) {
        return ~KAFFINITY{0};
    }
    const DWORD count = bytes / sizeof(GROUP_AFFINITY);
    if (count == 0) return ~KAFFINITY{0};
    KAFFINITY allowed = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (limits[i].Group == group) allowed |= limits[i].Mask;
    }
    return allowed;
}
}  // namespace

uint32_t usable_cpus(uint32_t* out, uint32_t capacity) {
    const Topology& cpus = topology();
    const HANDLE process = GetCurrentProcess();
    USHORT groups[kMaxGroups];
    USHORT group_count = kMaxGroups;
    if (!GetProcessGroupAffinity(process, &group_count, groups) || group_count == 0) {
        // A system without groups: the process lives in the group of its threads.
        GROUP_AFFINITY own{};
        if (!GetThreadGroupAffinity(GetCurrentThread(), &own)) return 0;
        groups[0] = own.Group;
        group_count = 1;
    }
    for (USHORT i = 1; i < group_count; ++i) {  // ascending, so the numbers come out ascending
        for (USHORT j = i; j > 0 && groups[j - 1] > groups[j]; --j) {
            const USHORT swap = groups[j];
            groups[j] = groups[j - 1];
            groups[j - 1] = swap;
        }
    }
    // The process mask speaks of one group only: zero when the process spans several (Windows 11).
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(process, &process_mask, &system_mask)) process_mask = 0;
    uint32_t count = 0;
    for (USHORT i = 0; i < group_count; ++i) {
        const WORD group = groups[i];
        KAFFINITY allowed = job_allows(group);
        if (group_count == 1 && process_mask != 0) allowed &= process_mask;
        for_each_bit(allowed, [&](uint32_t index) {
            const uint32_t cpu = number_of(cpus, group, index);
            if (cpu < kMaxCpus && count < capacity) out[count++] = cpu;
        });
    }
    return count;
}

bool cpu_exists(uint32_t cpu) {
    return cpu < topology().cpus;
}

CpuPlace cpu_place(uint32_t cpu) {
    const Topology& cpus = topology();
    return cpu < cpus.cpus ? cpus.places[cpu] : CpuPlace{};
}

bool pin_current_thread(uint32_t cpu) {
    WORD group = 0;
    uint32_t index = 0;
    if (!locate(topology(), cpu, group, index)) return false;
    GROUP_AFFINITY affinity{};
    affinity.Mask = KAFFINITY{1} << index;
    affinity.Group = group;
    // A thread running elsewhere is moved before the call returns.
    return SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr) != 0;
}

uint32_t current_cpu() {
    PROCESSOR_NUMBER number{};
    GetCurrentProcessorNumberEx(&number);
    const uint32_t cpu = number_of(topology(), number.Group, number.Number);
    return cpu < kMaxCpus ? cpu : 0;
}

CpuSensors read_cpu_sensors(uint32_t) {
    return CpuSensors{};
}

}  // namespace vorpane::platform
