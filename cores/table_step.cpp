// table_step.cpp: the table file, built once before the turns. A missing table is built in
// cores/table/ (its run lists nothing, so the working folder's result file and log stay as they were)
// and then moved into the working folder, where every turn's folder reaches it; an unfinished one in
// the working folder is completed there, where its break point is.
#include <filesystem>
#include <string>
#include <tuple>

#include "cores/cores_system.hpp"
#include "cores/cycle.hpp"
#include "cores/texts.hpp"
#include "cores/turn_config.hpp"
#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "split/job_scripts.hpp"

namespace vorpane::cores {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTableConfig = "cores-table.ini";

// "prime32.dat" -> "prime32.chk": the table job's break point.
std::string table_breakpoint(const std::string& table) {
    return table.substr(0, table.rfind('.')) + ".chk";
}

void move_into_working(const fs::path& from, const fs::path& working, const std::string& name) {
    std::error_code error;
    if (!fs::exists(from / name, error)) return;
    const std::string target = (working / name).string();
    if (!platform::rename_file((from / name).string().c_str(), target.c_str()) ||
        !platform::sync_folder_of(target.c_str())) {
        fail(texts::kTableMoveFailed, name.c_str());
    }
}
}  // namespace

void build_table(const Cycle& cycle) {
    if (cycle.calculator->table_file == nullptr) return;
    const std::string table = cycle.calculator->table_file;
    std::error_code error;
    const bool unfinished = fs::exists(cycle.working / table_breakpoint(table), error);
    if (fs::exists(cycle.working / table, error) && !unfinished) return;

    const fs::path folder = unfinished ? cycle.working : cycle.working / kTurnsFolder / kTableFolder;
    fs::create_directories(folder, error);
    const std::string config = (folder / kTableConfig).string();
    if (!platform::replace_file_durably(config.c_str(), split::table_config(settings())))
        fail(vorpane::texts::kFailCreatingFile, config.c_str());
    say(Route::log_and_print, texts::kBuildingTable, table.c_str(), folder.string().c_str());

    CalculatorProcess run;
    if (!run.start(cycle.program, kTableConfig, folder.string())) fail(texts::kStartFailed, cycle.program.c_str());
    // The table job's own progress is the one to watch here, so its output goes to the console as it is.
    for (std::string output; run.read(output, 1000); output.clear()) print_text(output.c_str());
    const ProcessEnd end = run.wait();
    // Its threads are not pinned, so whatever went wrong, it says nothing of a core.
    if (end.by_signal || end.code != 0) fail(texts::kTableFailed, folder.string().c_str(), end.code);
    std::ignore = platform::remove_file(config.c_str());  // a stale one is rewritten next time
    if (unfinished) return;
    // The digest first: a cut-off between the two leaves the table still to move, and the next start
    // finds it complete in cores/table/ and moves it then.
    move_into_working(folder, cycle.working, table + ".digest");
    move_into_working(folder, cycle.working, table);
}

}  // namespace vorpane::cores
