// job_scripts.cpp: the runner, the GNU parallel list and the Slurm script of a split.
#include "split/job_scripts.hpp"

#include <cstdio>

namespace vorpane::split {

std::string job_folder_name(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "job-%04zu", index + 1);
    return name;
}

bool is_job_folder_name(const std::string& name) {
    return name.rfind("job-", 0) == 0;
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

namespace {
std::string settings_lines(const Settings& s) {
    return "threads=" + std::to_string(s.threads) + "\ngroup=" + std::to_string(s.group) +
           "\ncheckpoint=" + std::to_string(s.checkpoint) + "\nlanguage=" + std::to_string(s.language) +
           "\nshow=" + std::to_string(s.show) + "\nlogsize=" + std::to_string(s.log_size) + "\n";
}
}  // namespace

std::string job_config(const Settings& settings, const JobBounds& bounds) {
    return "# One job of a split by vorpane-split.\n" + settings_lines(settings) +
           "minimal=" + std::to_string(bounds.low) + "\nmaximum=" + std::to_string(bounds.high) + "\n";
}

std::string table_config(const Settings& settings) {
    // 1 is no candidate, so the run after the table job lists nothing and ends at once.
    return "# The table step of a split by vorpane-split: builds the table file, lists nothing.\n" +
           settings_lines(settings) + "minimal=1\nmaximum=1\n";
}

std::string runner_script(const SplitPlan& plan) {
    std::string text =
        "#!/bin/sh\n"
        "# run-job.sh: runs one job of this split (job-0001 ...) in its own folder, where it resumes from\n"
        "# its break point when it was cut off before. Written by vorpane-split.\n"
        "set -e\n"
        "split=" +
        shell_quoted(plan.folder) +
        "\n"
        "calculator=" +
        shell_quoted(plan.calculator_path) +
        "\n"
        "test -f \"$split/$1/job.ini\" || { echo \"run-job.sh: no job '$1' in $split\" >&2; exit 2; }\n";
    if (plan.calculator->table_file != nullptr) {
        text +=
            "# The table file is built once, in table/, by the first job that gets here; the others wait\n"
            "# for the lock and then find it done. The jobs link to it.\n"
            "flock \"$split/table/table.lock\" sh -c 'cd \"$1\" && { test -e table.done || "
            "{ \"$2\" -f table.ini && touch table.done; }; }' sh \"$split/table\" \"$calculator\"\n";
    }
    text += "cd \"$split/$1\"\nexec \"$calculator\" -f job.ini\n";
    return text;
}

std::string job_list(const SplitPlan& plan) {
    const std::string runner = shell_quoted(plan.folder + "/" + kRunnerName);
    std::string text;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) text += runner + " " + job_folder_name(i) + "\n";
    return text;
}

std::string slurm_script(const SplitPlan& plan) {
    const std::string jobs = std::to_string(plan.jobs.size());
    std::string text =
        "#!/bin/sh\n"
        "# slurm.sh: the " +
        jobs +
        " jobs of this split as one Slurm job array: task i runs job i in its\n"
        "# folder. A task that is preempted, requeued or cut off resumes from its break point when it runs\n"
        "# again. Written by vorpane-split; submit with: sbatch slurm.sh\n"
        "#SBATCH --job-name=vorpane\n"
        "#SBATCH --array=1-" +
        jobs +
        "\n"
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=" +
        std::to_string(plan.threads) +
        "\n"
        "#SBATCH --requeue\n"
        "#SBATCH --open-mode=append\n"
        "#SBATCH --chdir=" +
        plan.folder +
        "\n"
        "#SBATCH --output=" +
        plan.folder + "/slurm-%A_%a.out\n";
    // Commented out: a cluster without memory accounting would refuse it; one that enforces limits
    // needs it (calvor and calvorh hold their whole table).
    text +=
        "# Where the cluster enforces memory limits, remove one '#' below.\n"
        "##SBATCH --mem=" +
        std::string(plan.calculator->memory) + "\n";
    text += "exec " + shell_quoted(plan.folder + "/" + kRunnerName) +
            " \"$(printf 'job-%04d' \"$SLURM_ARRAY_TASK_ID\")\"\n";
    return text;
}

}  // namespace vorpane::split
