// scripted_run.hpp: one mount of powercut_fs with one scripted client, and the disk folder's files as a
// map, for tests that compare what the disk kept with what the model says it keeps.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/powercut/client_script.hpp"
#include "tests/e2e/support/powercut_mount.hpp"

namespace vorpane::e2e {

// Name -> content of each regular file of a folder (symbolic links left out).
using FolderFiles = std::map<std::string, std::string>;

FolderFiles regular_files(const std::filesystem::path& folder);
// Makes `folder` hold exactly `files`.
void reset_folder(const std::filesystem::path& folder, const FolderFiles& files);

struct ScriptedRun {
    std::string mount_error;  // empty when the daemon mounted
    ClientRun client;
    bool daemon_ended_well = false;  // status 0, after the cut or the clean unmount
    std::string report;              // the mount's block
    std::string cut_line;
    uint64_t ops_counted = 0;
};

// Mounts `disk` at `mount`, runs `script` as the client, and ends the mount: by the cut if it came,
// else by a clean unmount.
ScriptedRun run_scripted(const std::filesystem::path& disk, const std::filesystem::path& work,
                         const std::filesystem::path& mount, const std::filesystem::path& report, const Script& script,
                         PowerCut cut);

}  // namespace vorpane::e2e
