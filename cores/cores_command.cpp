// cores_command.cpp: vorpane-cores' command line and its cycle: the table built once, then round after
// round a turn per core, each a calculator pinned to the core's CPUs through cpus=, stopped when its
// time is up; the state saved as it goes, so a cut-off cycle goes on where it stopped.
#include "cores/cores_command.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cores/core_groups.hpp"
#include "cores/cycle.hpp"
#include "cores/options.hpp"
#include "cores/texts.hpp"
#include "cores/turn_config.hpp"
#include "framework/banner.hpp"
#include "framework/config.hpp"
#include "framework/messages.hpp"
#include "framework/platform/cpus.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "split/calculators.hpp"
#include "split/command_line.hpp"
#include "split/job_report.hpp"
#include "split/job_system.hpp"
#include "split/texts.hpp"

namespace vorpane::cores {

namespace fs = std::filesystem;

namespace {
ParsedCommandLine read_command_line(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    ParsedCommandLine parsed = parse_command_line(arguments);
    // Only Request::run breaks out to return the parse. Help ends through end_with_usage with
    // status 0, version through end_process(0), and a refusal through end_with_usage with status
    // 1.
    switch (parsed.request) {
        case Request::help: split::end_with_usage(texts::kUsage, 0);
        case Request::version:
            settings().show = 1;
            print_banner();
            end_process(0);
        case Request::refused:
            print_banner();
            // An empty bad_option means the argument itself is unknown. Otherwise the option is
            // known and bad_argument is the value it refused.
            if (parsed.bad_option.empty()) {
                say(Route::print, texts::kBadOption, parsed.bad_argument.c_str());
            } else {
                say(Route::print, texts::kBadValue, parsed.bad_argument.c_str(), parsed.bad_option.c_str());
            }
            split::end_with_usage(texts::kUsage, 1);
        case Request::run: break;
    }
    return parsed;
}

// The configuration's lines for the turns; the file itself goes through the calculators' reader first,
// so a configuration they would refuse is refused here, before any turn.
std::vector<std::string> configuration_lines(const Options& o) {
    Settings& s = settings();
    // With no configuration file the command uses its own lines, group 1 and its own minimal and
    // maximum, and reads no file.
    if (o.config.empty()) {
        s.group = 1;
        s.minimal = kOwnMinimal;
        s.maximum = kOwnMaximum;
        print_banner();
        return own_config_lines();
    }
    // The name must leave room for strcpy's terminating null. A name of kConfigNameCapacity - 1
    // characters still fits; one more is refused.
    if (o.config.size() >= kConfigNameCapacity) {
        print_banner();
        fail(vorpane::texts::kCommandTooLong);
    }
    std::strcpy(s.config_name, o.config.c_str());
    read_configuration();
    return kept_config_lines(split::read_whole(o.config));
}

// The list is read against the usable CPUs. The command fails when none are usable, when the list
// does not parse or comes out empty, or when it names a CPU outside the usable set.
std::vector<uint32_t> chosen_cpus(const std::string& list) {
    static uint32_t usable[platform::kMaxCpus];
    const uint32_t count = platform::usable_cpus(usable, platform::kMaxCpus);
    if (count == 0) fail(texts::kNoCpus);
    const std::vector<uint32_t> all(usable, usable + count);
    const auto cpus = parse_cpu_list(list, all);
    if (!cpus || cpus->empty()) fail(texts::kBadCpuList, list.c_str());
    for (const uint32_t cpu : *cpus) {
        if (std::find(all.begin(), all.end(), cpu) == all.end()) fail(texts::kCpuNotUsable, cpu);
    }
    return *cpus;
}

std::string plan_text(const Options& o, const std::vector<uint32_t>& tested) {
    // Every option that shapes the cycle goes into this text, including the tested CPUs.
    // load_state compares it with the saved plan, so changing any of them starts a fresh cycle
    // instead of resuming the old one.
    return "program=" + o.program + ";config=" + o.config + ";seconds=" + std::to_string(o.seconds_per_core) +
           ";rounds=" + std::to_string(o.rounds) + ";smt=" + (o.smt ? "1" : "0") +
           ";keep-going=" + (o.keep_going ? "1" : "0") + ";all-at-once=" + (o.all_at_once ? "1" : "0") +
           ";cpus=" + cpu_list_text(tested);
}

CycleState fresh_state(const std::string& plan, const std::vector<uint32_t>& tested) {
    CycleState state;
    state.plan = plan;
    // Each tested CPU gets one tally, starting at zero, in the same order as `tested`.
    for (const uint32_t cpu : tested) state.tallies.push_back({cpu, 0, 0, 0});
    return state;
}

CycleState load_state(const std::string& plan, const std::vector<uint32_t>& tested, std::size_t turns,
                      uint32_t rounds) {
    CycleState state;
    switch (read_state(kStateFile, state)) {
        case StateFile::missing: return fresh_state(plan, tested);
        case StateFile::damaged:
            say(Route::log_and_print, texts::kStateDamaged, kStateFile);
            return fresh_state(plan, tested);
        case StateFile::read: break;
    }
    // A saved state that names another plan, another CPU count, or a turn or round past this
    // plan's counts cannot be resumed, so a fresh state replaces it.
    if (state.plan != plan || state.tallies.size() != tested.size() || state.turn > turns || state.round > rounds) {
        say(Route::log_and_print, texts::kOtherPlan, kStateFile);
        return fresh_state(plan, tested);
    }
    // A completed cycle starts anew; its turn folders keep their break points, so the calculators go
    // on through the interval where the last cycle left it.
    if (state.complete) return fresh_state(plan, tested);
    // Round and turn are stored from 0 and shown from 1, with whole seconds taken from the
    // milliseconds. A state at round 0, turn 2 and 45500 ms reads as round 1, turn 3, 45 seconds.
    say(Route::log_and_print, texts::kResuming, state.round + 1, rounds, state.turn + 1, static_cast<unsigned>(turns),
        state.turn_milliseconds / 1000);
    return state;
}
}  // namespace

int run_cores(int argc, char** argv) {
    Settings& s = settings();
    // Settings go back to their defaults before the command line and the configuration fill them
    // in.
    s = Settings{};
    const Options o = read_command_line(argc, argv).options;
    const std::vector<std::string> config = configuration_lines(o);
    const split::Calculator* calculator = split::find_calculator(o.program);
    if (calculator == nullptr) fail(split::texts::kUnknownCalculator, o.program.c_str());
    const std::string program = split::program_path(calculator->name, split::texts::kCalculatorMissing);

    Cycle cycle;
    cycle.options = o;
    cycle.calculator = calculator;
    cycle.program = program;
    cycle.config = config;
    cycle.working = fs::current_path();
    // The chosen CPUs become places, and the places become cores. The turns index into this core
    // list.
    cycle.cores = group_cores(places_of(chosen_cpus(o.cpus)));
    cycle.several_packages = several_packages(cycle.cores);
    cycle.turns = plan_turns(cycle.cores, o.smt, o.all_at_once);
    std::vector<uint32_t> tested;
    // `tested` holds the CPUs the turns actually run, in turn order. Without smt only each core's
    // first CPU is included, so the plan and the tallies cover only CPUs that run a calculator.
    for (const Turn& turn : cycle.turns) tested.insert(tested.end(), turn.cpus.begin(), turn.cpus.end());
    cycle.state = load_state(plan_text(o, tested), tested, cycle.turns.size(), o.rounds);

    // The table is built once, before any turn, so every calculator in the cycle finds it ready.
    build_table(cycle);
    return run_cycle(cycle);
}

}  // namespace vorpane::cores
