// turn_runner.cpp: the rounds and turns of a cycle. A turn runs the calculator on its CPUs until the
// turn's time is up, starting it again when a run completes; every computation error its messages
// name is counted against the CPU they name, at once and durably. A run that ends badly without
// naming one stops the whole test: it says nothing of a core.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cores/cores_system.hpp"
#include "cores/cycle.hpp"
#include "cores/error_lines.hpp"
#include "cores/summary.hpp"
#include "cores/texts.hpp"
#include "cores/turn_config.hpp"
#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/platform/tick.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "split/job_report.hpp"

namespace vorpane::cores {

namespace fs = std::filesystem;

namespace {
// How long one wait for the calculator's output lasts: the longest a stop or a progress line is late.
constexpr uint32_t kReadMilliseconds = 200;
constexpr uint32_t kProgressMilliseconds = 1000;
// The state is saved at least this often while a turn runs: what a cut-off can cost the turn.
constexpr uint32_t kSaveMilliseconds = 5000;
constexpr const char* kResultFile = "calvor.txt";

CpuTally* tally_of(Cycle& c, uint32_t cpu) {
    for (CpuTally& t : c.state.tallies) {
        if (t.cpu == cpu) return &t;
    }
    return nullptr;
}

bool core_failed(Cycle& c, const Core& core) {
    return std::any_of(core.cpus.begin(), core.cpus.end(), [&](uint32_t cpu) {
        const CpuTally* t = tally_of(c, cpu);
        return t != nullptr && t->errors > 0;
    });
}

const Core& core_of(const Cycle& c, uint32_t cpu) {
    for (const Core& core : c.cores) {
        if (std::find(core.cpus.begin(), core.cpus.end(), cpu) != core.cpus.end()) return core;
    }
    return c.cores.front();  // every tested CPU is on a core of the plan
}

// The turn's CPUs less those of cores that failed, which are skipped from their first error on
// unless the user keeps going.
std::vector<uint32_t> active_cpus(Cycle& c, const Turn& turn) {
    std::vector<uint32_t> cpus;
    for (const uint32_t cpu : turn.cpus) {
        if (c.options.keep_going || !core_failed(c, core_of(c, cpu))) cpus.push_back(cpu);
    }
    return cpus;
}

std::string core_names(const Cycle& c, const Turn& turn) {
    std::string names;
    for (const std::size_t i : turn.cores) {
        if (!names.empty()) names += ',';
        names += core_name(c.cores[i], c.several_packages);
    }
    return names;
}

std::vector<SummaryRow> rows_of(const Cycle& c) {
    std::vector<SummaryRow> rows;
    for (const CpuTally& t : c.state.tallies) {
        const Core& core = core_of(c, t.cpu);
        rows.push_back({t.cpu, core.core, core.package, t.milliseconds, t.runs, t.errors});
    }
    return rows;
}

void save(const Cycle& c) {
    if (!write_state((c.working / kStateFile).string(), c.state)) fail(vorpane::texts::kFailWritingFile, kStateFile);
}

void summarize(const Cycle& c) {
    const SummaryHead head{c.options.program,
                           c.options.config.empty() ? std::string("vorpane-cores' own interval") : c.options.config,
                           c.options.seconds_per_core,
                           c.options.rounds,
                           c.state.round,
                           c.state.complete};
    if (!write_summary(c.working.string(), head, rows_of(c))) fail(vorpane::texts::kFailWritingFile, kSummaryText);
}

// A progress line on the console only, in one language (the line has room for one).
void print_progress(MessagePair pair, ...) {
    char line[512] = "\r";
    va_list arguments;
    va_start(arguments, pair);
    std::vsnprintf(line + 1, sizeof line - 1, settings().language == 1 ? pair.chinese : pair.english, arguments);
    va_end(arguments);
    print_text(line);
}

// The folder of a run on `cpus`, made ready: its configuration and its way to the table file.
fs::path prepare_folder(const Cycle& c, const std::vector<uint32_t>& cpus) {
    const fs::path folder = c.working / kTurnsFolder / turn_folder_name(cpus, c.options.all_at_once);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) fail(vorpane::texts::kFailCreatingFile, folder.string().c_str());
    if (const char* table = c.calculator->table_file; table != nullptr) {
        for (const std::string& name : {std::string(table), std::string(table) + ".digest"}) {
            if (!reach_working_file(c.working, folder, name)) {
                fail(vorpane::texts::kFailCreatingFile, (folder / name).string().c_str());
            }
        }
    }
    const std::string config = (folder / kTurnConfig).string();
    const std::string text = turn_config_text(c.config, cpus);
    // Rewritten only when it changes; the calculator reads it as CR LF text.
    std::string on_disk(2 * text.size(), '\0');
    on_disk.resize(platform::to_crlf(text, on_disk.data(), on_disk.size()));
    if (split::read_whole(config) != on_disk && !platform::replace_file_durably(config.c_str(), text)) {
        fail(vorpane::texts::kFailCreatingFile, config.c_str());
    }
    return folder;
}

struct TurnTotals {
    uint32_t runs = 0;
    uint32_t errors = 0;
};

// One calculator run on `cpus` in `folder`, until it ends, its time is up, or (without keep-going)
// it names an error.
void run_once(Cycle& c, const Turn& turn, const std::vector<uint32_t>& cpus, const fs::path& folder,
              TurnTotals& totals) {
    const uint64_t length = uint64_t{c.options.seconds_per_core} * 1000;
    CycleState& s = c.state;
    std::vector<uint32_t> before;  // each CPU's errors before this run
    for (const uint32_t cpu : cpus) {
        CpuTally* t = tally_of(c, cpu);
        t->runs += 1;
        before.push_back(t->errors);
    }
    totals.runs += 1;
    save(c);

    CalculatorProcess run;
    if (!run.start(c.program, kTurnConfig, folder.string())) fail(texts::kStartFailed, c.program.c_str());
    ErrorCounter counter;
    const std::string names = core_names(c, turn);
    const std::string cpu_text = cpu_list_text(cpus);
    uint32_t last = platform::tick_ms();
    uint32_t last_progress = last - kProgressMilliseconds;
    uint32_t last_save = last;
    bool stopped = false;
    for (bool open = true; open;) {
        std::string output;
        open = run.read(output, kReadMilliseconds);
        std::string errors = counter.take(output);
        if (!open) errors += counter.finish();
        const uint32_t now = platform::tick_ms();
        const uint32_t passed = now - last;
        last = now;
        if (!stopped) {
            // Time counts while the calculator runs on the turn's CPUs, its start and any table load
            // included; the moments after a stop, while it ends, are no one's.
            s.turn_milliseconds += passed;
            for (const uint32_t cpu : cpus) tally_of(c, cpu)->milliseconds += passed;
        }
        if (!errors.empty()) {
            print_text(("\n" + errors).c_str());
            for (std::size_t i = 0; i < cpus.size(); ++i)
                tally_of(c, cpus[i])->errors = before[i] + counter.errors_on(cpus[i]);
            // An error is a result: on the disk before anything else happens.
            save(c);
            last_save = now;
        }
        const bool failed =
            std::any_of(cpus.begin(), cpus.end(), [&](uint32_t cpu) { return counter.errors_on(cpu) > 0; });
        if (!stopped && ((failed && !c.options.keep_going) || s.turn_milliseconds >= length)) {
            run.stop();
            stopped = true;
        }
        if (!stopped && now - last_progress >= kProgressMilliseconds) {
            const uint64_t left = (length - s.turn_milliseconds + 999) / 1000;
            print_progress(texts::kProgress, s.round + 1, c.options.rounds, names.c_str(), cpu_text.c_str(),
                           static_cast<unsigned>(left), totals.errors + counter.total());
            last_progress = now;
        }
        if (now - last_save >= kSaveMilliseconds) {
            save(c);
            last_save = now;
        }
    }
    const ProcessEnd end = run.wait();
    totals.errors += counter.total();
    save(c);
    if (!stopped && counter.total() == 0 && (end.by_signal || end.code != 0)) {
        // What the calculator said last is the reason; it goes out before the verdict-less end.
        print_text(("\n" + counter.tail() + "\n").c_str());
        if (end.by_signal) fail(texts::kCalculatorEnded, c.calculator->name, folder.string().c_str(), end.code);
        fail(texts::kCalculatorStopped, c.calculator->name, folder.string().c_str(), end.code);
    }
    // A run that completed deleted its break point: the interval starts again, with a fresh result
    // file. A run stopped, or ended by a fault of a worker, left its break point and resumes from it
    // (a run stopped before it made one has not begun its result file either).
    std::error_code error;
    if (!fs::exists(folder / c.calculator->breakpoint_file, error)) {
        std::ignore = platform::remove_file((folder / kResultFile).string().c_str());
    }
}

TurnTotals run_turn(Cycle& c, const Turn& turn) {
    const uint64_t length = uint64_t{c.options.seconds_per_core} * 1000;
    TurnTotals totals;
    for (;;) {
        const std::vector<uint32_t> cpus = active_cpus(c, turn);
        if (cpus.empty() || c.state.turn_milliseconds >= length) break;
        run_once(c, turn, cpus, prepare_folder(c, cpus), totals);
    }
    print_text("\n");
    return totals;
}
}  // namespace

int run_cycle(Cycle& c) {
    CycleState& s = c.state;
    const uint32_t rounds = c.options.rounds;
    summarize(c);
    while (s.round < rounds) {
        while (s.turn < c.turns.size()) {
            const Turn& turn = c.turns[s.turn];
            const std::string names = core_names(c, turn);
            const std::string cpu_text = cpu_list_text(turn.cpus);
            const std::vector<uint32_t> cpus = active_cpus(c, turn);
            if (cpus.empty()) {
                say(Route::log_and_print, texts::kCoreSkipped, s.round + 1, names.c_str(), cpu_text.c_str());
            } else {
                const std::string folder =
                    (fs::path(kTurnsFolder) / turn_folder_name(cpus, c.options.all_at_once)).string();
                say(Route::log_and_print, texts::kTurnBegins, s.round + 1, rounds, names.c_str(), cpu_text.c_str(),
                    c.options.seconds_per_core, c.calculator->name, folder.c_str());
                const TurnTotals totals = run_turn(c, turn);
                say(Route::log_and_print, texts::kTurnEnds, s.round + 1, names.c_str(), cpu_text.c_str(), totals.runs,
                    totals.errors);
            }
            s.turn += 1;
            s.turn_milliseconds = 0;
            save(c);
            summarize(c);
        }
        s.round += 1;
        s.turn = 0;
        save(c);
    }
    s.complete = true;
    save(c);
    summarize(c);

    const std::vector<SummaryRow> rows = rows_of(c);
    unsigned failed_cores = 0;
    for (const Core& core : c.cores) failed_cores += core_failed(c, core) ? 1 : 0;
    unsigned tested_cpus = static_cast<unsigned>(rows.size());
    if (failed_cores == 0) {
        say(Route::log_and_print, texts::kCoresPassed, static_cast<unsigned>(c.cores.size()), tested_cpus, rounds,
            c.options.seconds_per_core);
        return 0;
    }
    say(Route::log_and_print, texts::kCoresFailed, static_cast<unsigned>(c.cores.size()), failed_cores,
        failed_list(rows).c_str());
    return 1;
}

}  // namespace vorpane::cores
