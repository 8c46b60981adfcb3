// scripted_run.cpp: a run ends the same way whatever the test checks next, so that no test can leave
// the daemon or its mount behind.
#include "tests/e2e/powercut/scripted_run.hpp"

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

// Looks only at the folder's top level; subfolders and symbolic links are skipped, and each
// regular file is read whole.
FolderFiles regular_files(const std::filesystem::path& folder) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = read_file(entry.path());
    }
    return files;
}

void reset_folder(const std::filesystem::path& folder, const FolderFiles& files) {
    // Removing the whole folder first drops any file that is not in `files`, so an empty map
    // leaves an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, content] : files) write_file(folder / name, content);
}

ScriptedRun run_scripted(const std::filesystem::path& disk, const std::filesystem::path& work,
                         const std::filesystem::path& mount, const std::filesystem::path& report, const Script& script,
                         PowerCut cut) {
    ScriptedRun run;
    PowercutMount powercut(disk, work, mount, cut, report);
    // On a failed mount, every field but mount_error keeps its default, including
    // daemon_ended_well = false.
    if (!powercut.mounted()) {
        run.mount_error = powercut.error();
        return run;
    }
    run.client = run_client(mount, script);
    // A killed client means the cut came, so the daemon is awaited after it. Otherwise the mount
    // is ended by a clean unmount. The report, cut line and count are read only after the mount
    // has ended.
    run.daemon_ended_well = run.client.killed ? powercut.wait_cut() : powercut.unmount();
    run.report = powercut.report();
    run.cut_line = powercut.cut_line();
    run.ops_counted = powercut.ops_counted();
    return run;
}

}  // namespace vorpane::e2e
