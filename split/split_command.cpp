// split_command.cpp: vorpane-split's command line, checks and messages. The configuration goes
// through the calculators' own reader, so a split accepts and refuses exactly what they do.
#include "split/split_command.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/banner.hpp"
#include "framework/config.hpp"
#include "framework/messages.hpp"
#include "framework/settings.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"
#include "split/command_line.hpp"
#include "split/job_folders.hpp"
#include "split/job_system.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
struct SplitArguments {
    const char* config = nullptr;
    const char* jobs = nullptr;
    const char* folder = nullptr;
    const char* calculator = kDefaultCalculator;
    const char* tables = nullptr;
    std::string local_base;  // -t local: the folder on each node; empty: the shared table/
};

[[noreturn]] void usage() {
    end_with_usage(split::texts::kSplitUsage, 1);
}

// -t shared (one table in table/), local (one per node, under /var/tmp) or local:FOLDER; FOLDER names a
// folder on every node, so it is absolute.
bool read_tables(const std::string& value, std::string& local_base) {
    if (value == "shared") return true;
    if (value == "local") {
        local_base = "/var/tmp";
        return true;
    }
    if (value.rfind("local:", 0) != 0) return false;
    const fs::path base = fs::path(value.substr(6)).lexically_normal();
    if (!base.is_absolute()) return false;
    local_base = base.string();
    return true;
}

// Options come in pairs, in any order, each once; -c and -t may be left out.
SplitArguments parse_arguments(int argc, char** argv) {
    SplitArguments a;
    bool calculator_given = false;
    if (argc % 2 == 0) usage();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        const char** slot = option == "-f"   ? &a.config
                            : option == "-j" ? &a.jobs
                            : option == "-o" ? &a.folder
                            : option == "-c" ? &a.calculator
                            : option == "-t" ? &a.tables
                                             : nullptr;
        if (slot == nullptr) usage();
        if (option == "-c") {
            if (calculator_given) usage();
            calculator_given = true;
        } else if (*slot != nullptr) {
            usage();
        }
        *slot = value;
    }
    if (a.config == nullptr || a.jobs == nullptr || a.folder == nullptr) usage();
    if (a.tables != nullptr && !read_tables(a.tables, a.local_base)) usage();
    return a;
}
}  // namespace

int run_split(int argc, char** argv) {
    Settings& s = settings();
    s = Settings{};
    if (asks_for_help(argc, argv)) end_with_usage(split::texts::kSplitUsage, 0);
    const SplitArguments a = parse_arguments(argc, argv);
    if (std::strlen(a.config) >= kConfigNameCapacity) {
        print_banner();
        fail(vorpane::texts::kCommandTooLong);
    }
    std::strcpy(s.config_name, a.config);
    read_configuration();

    const uint32_t jobs = parse_decimal(a.jobs, 6);
    if (jobs == 0 || jobs > kMaxJobs) fail(split::texts::kInvalidJobs, a.jobs, kMaxJobs);
    const Calculator* calculator = find_calculator(a.calculator);
    if (calculator == nullptr) fail(split::texts::kUnknownCalculator, a.calculator);
    // The calculators order the bounds themselves; so does the split.
    const uint64_t low = std::min(s.minimal, s.maximum);
    const uint64_t high = std::max(s.minimal, s.maximum);
    auto bounds = cut_interval(low, high, jobs, calculator->log_power);
    if (!bounds) fail(split::texts::kTooManyJobs, jobs, odd_candidates(low, high));

    std::error_code error;
    const fs::path folder = fs::absolute(a.folder, error).lexically_normal();
    if (error) fail(vorpane::texts::kFailCreatingFile, a.folder);
    if (holds_jobs(folder)) fail(split::texts::kFolderHoldsJobs, folder.string().c_str());

    SplitPlan plan;
    // "out/" names "out"; a root stays as it is.
    const bool trailing_separator = !folder.has_filename() && folder.has_relative_path();
    plan.folder = (trailing_separator ? folder.parent_path() : folder).string();
    check_script_folder(plan.folder);
    plan.calculator_path = program_path(calculator->name, split::texts::kCalculatorMissing);
    plan.merge_path = program_path("vorpane-merge", split::texts::kProgramMissing);
    plan.calculator = calculator;
    plan.threads = s.threads;
    plan.jobs = std::move(*bounds);
    // A calculator without a table (calvorl) takes -t local and has nothing to place.
    if (!a.local_base.empty() && calculator->table_file != nullptr) {
        plan.local_tables = local_tables_under(a.local_base);
    }
    write_split(plan, s);
    say(Route::log_and_print, split::texts::kSplitDone, low, high, jobs, calculator->name,
        plan.folder.c_str());
    return 0;
}

}  // namespace vorpane::split
