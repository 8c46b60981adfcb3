// job_system.cpp (Windows): calculators found as .exe files beside this program, a batch file for
// cmd.exe as the runner with a job list for a plain loop (no Slurm here), and the table reached by
// hard links that the runner makes once the table step has built the file.
#include "split/job_system.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
// The runner's file name; it is written by split_scripts, called on every line of the job list,
// and recognised by is_split_script_name, so these three stay in step.
constexpr const char* kBatchRunner = "run-job.bat";

// cmd.exe reads a batch file line by line and wants CR LF; the texts below are written with "\n".
std::string with_crlf(const std::string& text) {
    // The buffer is sized for the worst case, where every character is a line feed and each one
    // grows to two bytes.
    std::string out(2 * text.size(), '\0');
    // Cuts the buffer back to the length that to_crlf reports it wrote.
    out.resize(platform::to_crlf(text, out.data(), out.size()));
    return out;
}

// A value for `set "name=value"`: quotes keep & ^ | < > literal, but % still expands.
std::string batch_literal(const std::string& text) {
    std::string out;
    // Each percent sign is doubled, because %% in a batch file yields one literal %. For example,
    // a folder named "50%" is written as "50%%".
    for (const char c : text) {
        if (c == '%') out += '%';
        out += c;
    }
    return out;
}

// Builds the runner in a fixed order: variables, the checks on the job argument, the table step,
// the calculator run, and the labels. The :reach subroutine comes after every exit /b, so control
// enters it only through call.
std::string batch_runner(const SplitPlan& plan) {
    std::string text =
        "@echo off\n"
        "rem run-job.bat: runs one job of this split (job-0001 ...) in its own folder, where it resumes\n"
        "rem from its break point when it was cut off before. Once the calculator ends, vorpane-merge\n"
        "rem checks the job and records it in job.done; a job with that record is not run again, so the\n"
        "rem whole list can be run again after a cut-off. Written by vorpane-split.\n"
        "setlocal\n"
        "set \"split=" +
        batch_literal(plan.folder) +
        "\"\n"
        "set \"calculator=" +
        batch_literal(plan.calculator_path) +
        "\"\n"
        "set \"merge=" +
        batch_literal(plan.merge_path) +
        "\"\n"
        "set \"job=%~1\"\n"
        "if \"%job%\"==\"\" goto no_job\n"
        "if not exist \"%split%\\%job%\\job.ini\" goto no_job\n"
        "if exist \"%split%\\%job%\\job.done\" goto done_before\n"
        "rem A job that ran to its end without this file, or whose check was cut off, is checked now\n"
        "rem (status 2: not completed, so it runs; 1: completed but not sound, so it does not).\n"
        "if not exist \"%split%\\%job%\\calvor.txt\" goto run_it\n"
        "if exist \"%split%\\%job%\\*.chk\" goto run_it\n"
        "\"%merge%\" --job \"%split%\\%job%\" >nul 2>nul\n"
        "if \"%errorlevel%\"==\"0\" goto done_before\n"
        "if not \"%errorlevel%\"==\"2\" goto not_sound\n"
        ":run_it\n";
    // The table step is emitted only for a calculator that names a table file, and it comes before
    // the job's own cd, so the table is built and linked before the calculator starts in the job
    // folder.
    if (plan.calculator->table_file != nullptr) {
        const std::string table = plan.calculator->table_file;
        text +=
            "rem The table file is built once, in table\\, by the first job that finds it missing. A batch\n"
            "rem file has no lock like flock that a killed holder gives back, so the calculators' own one\n"
            "rem serves: one process at a time holds the table's break-point file, and a job started while\n"
            "rem another builds ends with status 1, the build untouched; run it again later, or let one job\n"
            "rem build before starting several loops at once.\n"
            "if exist \"%split%\\table\\table.done\" if exist \"%split%\\table\\" +
            table +
            "\" goto table_done\n"
            "cd /d \"%split%\\table\"\n"
            "\"%calculator%\" -f table.ini\n"
            "if not \"%errorlevel%\"==\"0\" exit /b %errorlevel%\n"
            "type nul > table.done\n"
            ":table_done\n"
            "rem Jobs reach the table by hard links, which need no privilege on NTFS (symbolic links do);\n"
            "rem where the volume has none, by a copy.\n"
            "call :reach " +
            table +
            "\n"
            "if errorlevel 1 exit /b 1\n"
            "call :reach " +
            table +
            ".digest\n"
            "if errorlevel 1 exit /b 1\n";
    }
    // After the calculator exits, vorpane-merge checks the job. A failed check turns a status of 0
    // into 1, and any nonzero status from the calculator is kept as it is.
    text +=
        "cd /d \"%split%\\%job%\"\n"
        "\"%calculator%\" -f job.ini\n"
        "set \"status=%errorlevel%\"\n"
        "rem Checked after an error too: a job that met computation errors completed all the same.\n"
        "\"%merge%\" --job \"%split%\\%job%\"\n"
        "if not \"%errorlevel%\"==\"0\" if \"%status%\"==\"0\" set \"status=1\"\n"
        "exit /b %status%\n"
        ":not_sound\n"
        "\"%merge%\" --job \"%split%\\%job%\" 1>&2\n"
        "exit /b 1\n"
        ":done_before\n"
        "echo run-job.bat: job '%job%' completed before\n"
        "exit /b 0\n"
        ":no_job\n"
        "echo run-job.bat: no job '%job%' in %split% 1>&2\n"
        "exit /b 2\n";
    // This uses the same condition as the table step above, so :reach exists exactly when
    // something calls it.
    if (plan.calculator->table_file != nullptr) {
        text +=
            "rem A copy is made under another name and renamed, so that a cut-off never leaves half a\n"
            "rem table under the table's name (the calculator would take it for a table to complete).\n"
            ":reach\n"
            "if exist \"%split%\\%job%\\%~1\" exit /b 0\n"
            "if not exist \"%split%\\table\\%~1\" exit /b 0\n"
            "mklink /h \"%split%\\%job%\\%~1\" \"%split%\\table\\%~1\" >nul 2>nul\n"
            "if exist \"%split%\\%job%\\%~1\" exit /b 0\n"
            "copy /b /y \"%split%\\table\\%~1\" \"%split%\\%job%\\%~1.part\" >nul\n"
            "if errorlevel 1 goto no_copy\n"
            "move /y \"%split%\\%job%\\%~1.part\" \"%split%\\%job%\\%~1\" >nul\n"
            "if exist \"%split%\\%job%\\%~1\" exit /b 0\n"
            ":no_copy\n"
            "echo run-job.bat: cannot link or copy '%split%\\table\\%~1' into %job% 1>&2\n"
            "exit /b 1\n";
    }
    // The whole script is converted to CR LF at once, after every part has been appended with
    // plain "\n".
    return with_crlf(text);
}

std::string batch_job_list(const SplitPlan& plan) {
    // The runner path is quoted so that a split folder with spaces still works when each list line
    // is run by cmd.exe.
    const std::string runner = "\"" + plan.folder + "\\" + kBatchRunner + "\"";
    std::string text;
    // Writes one line per job, the runner followed by job_folder_name(i). A plan with three jobs
    // gives three lines, for i = 0, 1 and 2.
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) text += runner + " " + job_folder_name(i) + "\n";
    return with_crlf(text);
}
}  // namespace

std::string program_path(const char* name, MessagePair missing) {
    // GetModuleFileNameW truncates a path that does not fit and then returns the buffer size. Any
    // return below the size is therefore a complete path.
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) {
            self.clear();
            break;
        }
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        // Doubles the buffer and asks again. A 300-character path first returns 260 against
        // MAX_PATH, then 300 against 520, and the buffer is cut to 300.
        self.resize(self.size() * 2);
    }
    std::error_code error;
    // A return of 0 clears the name, and the folder then falls back to the current directory. The
    // error_code overloads report problems without throwing.
    const fs::path folder = self.empty() ? fs::current_path(error) : fs::path(self).parent_path();
    const fs::path path = folder / (std::string(name) + ".exe");
    // Only a regular file counts as present, so a directory named like the calculator is also
    // reported through the missing message, with the path that was looked for.
    if (!fs::is_regular_file(path, error)) fail(missing, path.string().c_str());
    return path.string();
}

std::vector<ScriptFile> split_scripts(const SplitPlan& plan) {
    // The runner and the job list are the only two scripts written on this platform.
    return {{kBatchRunner, batch_runner(plan), false}, {kJobList, batch_job_list(plan), false}};
}

MessagePair jobs_to_run_message() {
    return split::texts::kJobsToRunBatch;
}

bool is_split_script_name(const std::string& name) {
    // Matches exactly the two names that split_scripts writes.
    return name == kJobList || name == kBatchRunner;
}

// No slurm.sh here, and a Windows name holds no line break.
void check_script_folder(const std::string&) {}

// Nothing at split time: a hard link needs the file, which the table step builds later; the runner
// links it then.
void reach_table_file(const SplitPlan&, const fs::path&, const std::string&) {}

// run-job.bat has no lock a killed holder gives back, which a table shared by splits would need.
std::string local_tables_under(const std::string&) {
    // Every call ends in fail with kNoLocalTables, so no table folder is ever shared between
    // splits here.
    fail(split::texts::kNoLocalTables);
}

}  // namespace vorpane::split
