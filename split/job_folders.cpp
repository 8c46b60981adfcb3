// job_folders.cpp: the folder a split leaves behind. Jobs reach one table file in table/, so it is
// built once and every job on a machine reads the same file; the scripts and the way a job reaches the
// table are the system's (job_system.hpp).
#include "split/job_folders.hpp"

#include <system_error>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/texts.hpp"
#include "split/job_system.hpp"
#include "split/manifest.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
// A split reports OK only once all it made is on the disk, the manifest last: a copy or a power cut
// after it never finds a job file or a script with its name but without its bytes (a batch engine
// would run an empty script and record a success), and a manifest names only jobs that are whole.

// Scripts: bytes as given, with the line ends their interpreter wants.
void write_script(const fs::path& path, const std::string& text, bool executable = false) {
    platform::File out;
    if (!out.open(path.string().c_str(), platform::OpenMode::create_write) || !out.write(text.data(), text.size())) {
        fail(vorpane::texts::kFailCreatingFile, path.string().c_str());
    }
    out.close();
    if (executable) {
        std::error_code error;
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, error);
        if (error) fail(vorpane::texts::kFailCreatingFile, path.string().c_str());
    }
}

// Configuration files, in the suite's text mode like every configuration file it writes.
void write_config(const fs::path& path, const std::string& text) {
    platform::File out;
    if (!out.open(path.string().c_str(), platform::OpenMode::create_write) || !out.write_text(text)) {
        fail(vorpane::texts::kFailCreatingFile, path.string().c_str());
    }
}

// Everything written into the split's folder reaches the disk: in one call for the whole file system
// where the system has one (20,000 jobs would otherwise cost 40,000 syncs), else file by file. Links
// to the table are names only: their folder's sync keeps them.
void make_durable(const fs::path& folder) {
    if (platform::sync_file_system_of(folder.string().c_str())) return;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        platform::File file;
        const std::string name = it->path().string();
        if (!file.open(name.c_str(), platform::OpenMode::update) || !file.sync_data()) {
            fail(vorpane::texts::kFailWritingFile, name.c_str());
        }
    }
    if (error) fail(vorpane::texts::kFailWritingFile, folder.string().c_str());
}

void make_folder(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) fail(vorpane::texts::kFailCreatingFile, path.string().c_str());
}
}  // namespace

bool holds_jobs(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (is_job_folder_name(name) || is_split_script_name(name) || name == kManifestFile) {
            return true;
        }
    }
    return false;
}

void write_split(const SplitPlan& plan, const Settings& settings) {
    const fs::path folder = plan.folder;
    make_folder(folder);
    const char* table = plan.calculator->table_file;
    if (table != nullptr) {
        // With node-local tables, table/ holds only the table step's configuration, which each node
        // copies into its own table folder.
        make_folder(folder / kTableFolder);
        write_config(folder / kTableFolder / "table.ini", table_config(settings));
    }
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        const fs::path job = folder / job_folder_name(i);
        make_folder(job);
        write_config(job / kJobConfig, job_config(settings, plan.jobs[i]));
        if (table != nullptr) {
            // Every job reads the one file in table/ (or in its node's table folder), built once by
            // the table step, and checks it against the digest the table step wrote beside it.
            for (const std::string& name : {std::string(table), std::string(table) + ".digest"}) {
                reach_table_file(plan, job, name);
            }
        }
    }
    for (const ScriptFile& script : split_scripts(plan)) {
        write_script(folder / script.name, script.text, script.executable);
    }
    make_durable(folder);
    // Last: a folder with a manifest holds every job it names. The CRCs are of the files as written.
    Manifest manifest{plan.calculator->name, plan.jobs.front().low, plan.jobs.back().high, {}};
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        const std::string name = job_folder_name(i);
        const auto crc = file_crc(folder / name / kJobConfig);
        if (!crc) fail(vorpane::texts::kFailCreatingFile, (folder / name / kJobConfig).string().c_str());
        manifest.jobs.push_back({name, plan.jobs[i].low, plan.jobs[i].high, *crc});
    }
    // Whole or not there: written aside, synced, renamed in, the folder synced.
    const std::string manifest_path = (folder / kManifestFile).string();
    if (!platform::replace_file_durably(manifest_path.c_str(), manifest_text(manifest))) {
        fail(vorpane::texts::kFailCreatingFile, manifest_path.c_str());
    }
}

}  // namespace vorpane::split
