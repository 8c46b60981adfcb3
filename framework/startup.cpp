// startup.cpp: command line and configuration, the first steps of every calculator.
#include "framework/startup.hpp"

#include <cstring>

#include "framework/banner.hpp"
#include "framework/config.hpp"
#include "framework/messages.hpp"
#include "framework/platform/fault_signals.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "framework/worker_places.hpp"

namespace vorpane {

namespace {
// A fault of the machine in any thread (a worker's division, a table walk) is a computation error of
// the CPU it happened on: reported and logged, the break point kept for the run's resumption, status 1.
// The job lock is not taken: the faulting thread may hold it.
void report_machine_fault(const char* fault) {
    const Place place = place_of_this_thread();
    report_computation_error(place, texts::kMachineFaulted, place.text(), fault);
    end_process(1);
}
}  // namespace

void start_up(int argc, char** argv, const char* program_name) {
    platform::catch_machine_faults(report_machine_fault);
    Settings& s = settings();
    s = Settings{};
    if (argc != 3 || std::strncmp(argv[1], "-f", 2) != 0) {
        print_banner();
        print_usage(program_name, argc > 0 ? argv[0] : nullptr);
        end_process(1);
    }
    if (std::strlen(argv[2]) >= kConfigNameCapacity) {
        print_banner();
        fail(texts::kCommandTooLong);
    }
    std::strcpy(s.config_name, argv[2]);
    read_configuration();
}

}  // namespace vorpane
