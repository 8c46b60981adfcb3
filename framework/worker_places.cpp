// worker_places.cpp: pinning, naming and counting by CPU. Everything here runs without allocating:
// the places are formed in fixed buffers and the counts kept in a fixed array by CPU.
#include "framework/worker_places.hpp"

#include <atomic>
#include <cstdio>

#include "framework/platform/cpus.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"

#if VORPANE_FAULT_INJECTION
#include "framework/kernel/fault.hpp"
#endif

namespace vorpane {

namespace {
static_assert(kMaxWorkers <= platform::kMaxCpus, "every listed CPU must be one a run can name");

// The worker number of the calling thread, from 1; 0 for a thread that is no worker.
thread_local unsigned t_worker = 0;

// Total of computation errors, atomic so concurrent increments are not lost; g_errors_on splits it
// by CPU index for failed_cpus.
std::atomic<uint32_t> g_errors{0};
uint32_t g_errors_on[platform::kMaxCpus] = {};
// Set on the first report without sensor readings, so kNoSensors is logged once per process.
bool g_sensors_missing_logged = false;

// Whether the usable CPUs lie in more than one package; read once, on the first report.
bool several_packages() {
    // Computed once by the static's initialiser: false with no usable CPU or a single package,
    // true as soon as any CPU's package differs from the first.
    static const bool several = [] {
        uint32_t cpus[platform::kMaxCpus];
        const uint32_t count = platform::usable_cpus(cpus, platform::kMaxCpus);
        const int32_t first = count > 0 ? platform::cpu_place(cpus[0]).package : -1;
        for (uint32_t i = 1; i < count; ++i) {
            if (platform::cpu_place(cpus[i]).package != first) return true;
        }
        return false;
    }();
    return several;
}

// Two fixed buffers; text() points into them, so the Bilingual it returns is valid only while this
// Texts lives.
struct Texts {
    char chinese[64];
    char english[64];
    Bilingual text() const { return {chinese, english}; }
};

// The core of `cpu` (and its package on a machine of several) by one of the two pairs; empty where
// the system does not say.
Texts core_of(uint32_t cpu, MessagePair core_only, MessagePair core_and_package) {
    Texts out{};
    const platform::CpuPlace where = platform::cpu_place(cpu);
    if (where.core < 0) return out;
    // The package is named only when it is known and the usable CPUs span several packages;
    // snprintf cuts either text at 64 bytes.
    if (several_packages() && where.package >= 0) {
        std::snprintf(out.chinese, sizeof out.chinese, core_and_package.chinese, where.core, where.package);
        std::snprintf(out.english, sizeof out.english, core_and_package.english, where.core, where.package);
    } else {
        std::snprintf(out.chinese, sizeof out.chinese, core_only.chinese, where.core);
        std::snprintf(out.english, sizeof out.english, core_only.english, where.core);
    }
    return out;
}

template <typename... Args>
void form(char* chinese, char* english, std::size_t capacity, MessagePair pair, const Args&... args) {
    std::snprintf(chinese, capacity, pair.chinese, message_detail::pick(args, true)...);
    std::snprintf(english, capacity, pair.english, message_detail::pick(args, false)...);
}

void log_sensors(uint32_t cpu) {
    const platform::CpuSensors sensors = platform::read_cpu_sensors(cpu);
    // Thousandths of a degree to degrees: 65000 millicelsius becomes 65.0.
    const double celsius = sensors.package_millicelsius * 0.001;
    // The fullest message the readings allow is logged; with neither reading, kNoSensors is logged
    // once per process whatever the CPU.
    if (sensors.has_clock() && sensors.has_temperature()) {
        say(Route::log, texts::kCpuClockAndTemperature, cpu, sensors.clock_mhz, celsius);
    } else if (sensors.has_clock()) {
        say(Route::log, texts::kCpuClock, cpu, sensors.clock_mhz);
    } else if (sensors.has_temperature()) {
        say(Route::log, texts::kCpuTemperature, cpu, celsius);
    } else if (!g_sensors_missing_logged) {
        g_sensors_missing_logged = true;
        say(Route::log, texts::kNoSensors);
    }
}
}  // namespace

void place_worker(unsigned k) {
    // Stored as k + 1 so that 0 keeps meaning no worker: worker index 0 is numbered 1.
    t_worker = k + 1;
#if VORPANE_FAULT_INJECTION
    fault::lie_on_this_worker();
#endif
    const Settings& s = settings();
    // With no CPUs configured the thread stays unpinned; a pin that fails ends the run through
    // fail.
    if (s.cpu_count == 0) return;
    if (!platform::pin_current_thread(s.cpus[k])) fail(texts::kFailPinningThread, k + 1, s.cpus[k]);
}

Place place_of_this_thread() {
    Place place;
    const Settings& s = settings();
    const unsigned worker = t_worker;
    // A pinned worker's CPU comes from the settings; any other thread asks the system, which tells
    // only where it runs at that moment.
    const bool pinned = worker != 0 && s.cpu_count != 0;
    place.cpu = pinned ? s.cpus[worker - 1] : platform::current_cpu();
    const Texts core = core_of(place.cpu, texts::kPlaceCore, texts::kPlaceCoreAndPackage);
    const std::size_t capacity = sizeof place.english;
    // Three patterns: a thread that is no worker, a pinned worker, an unpinned one; the worker
    // patterns also take the worker number.
    if (worker == 0) {
        form(place.chinese, place.english, capacity, texts::kPlaceNoWorker, place.cpu, core.text());
    } else if (pinned) {
        form(place.chinese, place.english, capacity, texts::kPlacePinned, worker, place.cpu, core.text());
    } else {
        form(place.chinese, place.english, capacity, texts::kPlaceUnpinned, worker, place.cpu, core.text());
    }
    return place;
}

void count_computation_error(const Place& place) {
    ++g_errors;
    // The total always counts; the per-CPU count only for an index inside the array; sensors are
    // then logged for that CPU.
    if (place.cpu < platform::kMaxCpus) ++g_errors_on[place.cpu];
    log_sensors(place.cpu);
}

uint32_t computation_errors() { return g_errors.load(); }

Bilingual failed_cpus() {
    // Static buffers: the returned Bilingual points into them, and every call rebuilds them from
    // the counts.
    static char chinese[2048];
    static char english[2048];
    std::size_t used_chinese = 0;
    std::size_t used_english = 0;
    chinese[0] = english[0] = '\0';
    for (uint32_t cpu = 0; cpu < platform::kMaxCpus; ++cpu) {
        const uint32_t errors = g_errors_on[cpu];
        if (errors == 0) continue;
        const Texts core = core_of(cpu, texts::kFailedCpuCore, texts::kFailedCpuCoreAndPackage);
        // No separator before the first entry, one before each later entry.
        const Bilingual separator = used_english == 0 ? Bilingual{"", ""} : texts::kFailedCpuSeparator;
        char one_chinese[160];
        char one_english[160];
        form(one_chinese, one_english, sizeof one_english, texts::kFailedCpu, separator, cpu, core.text(), errors,
             errors == 1 ? "" : "s");
        // snprintf returns the length it wanted to write, so a used count can pass the buffer
        // size; the check below then stops the walk.
        used_chinese += static_cast<std::size_t>(
            std::snprintf(chinese + used_chinese, sizeof chinese - used_chinese, "%s", one_chinese));
        used_english += static_cast<std::size_t>(
            std::snprintf(english + used_english, sizeof english - used_english, "%s", one_english));
        if (used_chinese >= sizeof chinese || used_english >= sizeof english) break;
    }
    return {chinese, english};
}

}  // namespace vorpane
