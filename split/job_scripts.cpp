// job_scripts.cpp: the runner, the GNU parallel list and the Slurm script of a split.
#include "split/job_scripts.hpp"

#include <cstdio>

namespace vorpane::split {

// Index 0 gives "job-0001"; the field is padded to four digits and simply grows past 9999 (index
// 12345 gives "job-12346"). slurm.sh builds the same name with printf 'job-%04d', so both must
// keep this form.
std::string job_folder_name(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "job-%04zu", index + 1);
    return name;
}

// A prefix test alone: rfind from position 0 matches only at the start, so any name beginning with
// "job-" counts, whatever follows it.
bool is_job_folder_name(const std::string& name) {
    return name.rfind("job-", 0) == 0;
}

// The word goes in single quotes, inside which the shell expands nothing; each quote in it becomes
// '\'' (close, an escaped quote, reopen). For example it's becomes 'it'\''s', and an empty text
// becomes ''.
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
// Shared by job_config and table_config, so the table step and every job run with the same
// threads, group, checkpoint, language, show and log size; each line ends in "\n".
std::string settings_lines(const Settings& s) {
    return "threads=" + std::to_string(s.threads) + "\ngroup=" + std::to_string(s.group) +
           "\ncheckpoint=" + std::to_string(s.checkpoint) + "\nlanguage=" + std::to_string(s.language) +
           "\nshow=" + std::to_string(s.show) + "\nlogsize=" + std::to_string(s.log_size) + "\n";
}
}  // namespace

// The interval comes last, after the shared settings. run-job.sh refuses a job.ini that is empty,
// since an empty one would run on the calculator's defaults.
std::string job_config(const Settings& settings, const JobBounds& bounds) {
    return "# One job of a split by vorpane-split.\n" + settings_lines(settings) +
           "minimal=" + std::to_string(bounds.low) + "\nmaximum=" + std::to_string(bounds.high) + "\n";
}

std::string table_config(const Settings& settings) {
    // 1 is no candidate, so the run after the table job lists nothing and ends at once.
    return "# The table step of a split by vorpane-split: builds the table file, lists nothing.\n" +
           settings_lines(settings) + "minimal=1\nmaximum=1\n";
}

// Empty means the shared table/ step: either no local folder was asked for, or the calculator
// reads no table.
std::string local_table_folder(const SplitPlan& plan) {
    if (plan.local_tables.empty() || plan.calculator->table_file == nullptr) return {};
    // "prime32.dat" lives in ".../prime32": one folder per table, whichever calculator builds it.
    const std::string table = plan.calculator->table_file;
    // The folder is the table file's name up to its last dot: "prime32.dat" under
    // "/var/tmp/vorpane-tables-1000" gives ".../prime32". A name without a dot gives npos, so the
    // whole name is used.
    return plan.local_tables + "/" + table.substr(0, table.rfind('.'));
}

// The script runs its steps in a fixed order: refuse a truncated copy, check the job name and
// job.ini, take the flock on descriptor 9 (status 75 if another process holds it), stop when
// job.done exists, check a finished-looking job, build the table, run the calculator, then run the
// merge check. The case patterns clear $job for "job-" alone or for any non-digit after it. The
// merge's --job status picks the path: 0 means done, 2 means run it, and anything else prints what
// the merge said and exits 1. breakpoint is placed into test -e without quoting.
std::string runner_script(const SplitPlan& plan) {
    const std::string breakpoint = plan.calculator->breakpoint_file;
    std::string text =
        "#!/bin/sh\n"
        "# run-job.sh: runs one job of this split (job-0001 ...) in its own folder. A job cut off before\n"
        "# resumes from its break point; a job that completed ends at once with status 0; a job that\n"
        "# another process is running is refused with status 75. Once the calculator ends, vorpane-merge\n"
        "# checks the job and records it in job.done. Written by vorpane-split.\n"
        "# A copy of this script cut short must not run half of itself and report a success.\n"
        "test \"$(tail -n 1 \"$0\")\" = \"# end of run-job.sh\" || {\n"
        "    echo \"run-job.sh: '$0' is cut short: split the interval again\" >&2\n"
        "    exit 2\n"
        "}\n"
        "split=" +
        shell_quoted(plan.folder) +
        "\n"
        "calculator=" +
        shell_quoted(plan.calculator_path) +
        "\n"
        "merge=" +
        shell_quoted(plan.merge_path) +
        "\n"
        "job=$1\n"
        "case $job in\n"
        "job-*[!0-9]* | job-) job= ;;\n"
        "job-*) ;;\n"
        "*) job= ;;\n"
        "esac\n"
        "if test -z \"$job\" || ! test -f \"$split/$job/job.ini\"; then\n"
        "    echo \"run-job.sh: no job '$1' in $split\" >&2\n"
        "    exit 2\n"
        "fi\n"
        "# A job file a copy or a power cut left empty would run the calculator's defaults instead.\n"
        "if ! test -s \"$split/$job/job.ini\"; then\n"
        "    echo \"run-job.sh: the job file '$split/$job/job.ini' is empty: split the interval again\" >&2\n"
        "    exit 2\n"
        "fi\n"
        "cd \"$split/$job\" || exit 2\n"
        "# The job's lock is held on descriptor 9 by this shell and by the calculator it starts, so it\n"
        "# lasts as long as the calculator runs, even when whatever started this script is gone.\n"
        "exec 9>>job.lock\n"
        "if ! flock -n 9; then\n"
        "    echo \"run-job.sh: job '$job' is being run by another process; run it again once that ends\" >&2\n"
        "    exit 75\n"
        "fi\n"
        "if test -f job.done; then\n"
        "    echo \"run-job.sh: job '$job' completed before\"\n"
        "    exit 0\n"
        "fi\n"
        "# A job that ran to its end without this script, or whose check was cut off, is checked now:\n"
        "# nothing is computed again. One that completed but fails its check is not run either.\n"
        "if test -f calvor.txt && ! test -e " +
        breakpoint +
        "; then\n"
        "    checked=0\n"
        "    said=$(\"$merge\" --job . 2>&1) || checked=$?\n"
        "    case $checked in\n"
        "    0) echo \"run-job.sh: job '$job' completed before\"; exit 0 ;;\n"
        "    2) ;;\n"
        "    *) echo \"$said\" >&2; exit 1 ;;\n"
        "    esac\n"
        "fi\n";
    // Shared table/ case: flock serializes the jobs, so only the first builds the table and writes
    // table.done; the rest find it. The trailing "|| exit" passes a failed build's status on, so
    // the calculator never runs without its table.
    const std::string local = local_table_folder(plan);
    if (plan.calculator->table_file != nullptr && local.empty()) {
        text +=
            "# The table file is built once, in table/, by the first job that gets here; the others wait\n"
            "# for the lock and then find it done. The jobs link to it.\n"
            "flock \"$split/table/table.lock\" sh -c 'cd \"$1\" && { test -e table.done || "
            "{ \"$2\" -f table.ini && touch table.done; }; }' sh \"$split/table\" \"$calculator\" || exit\n";
    } else if (plan.calculator->table_file != nullptr) {
        // The same step in a folder of the node, which every split of this user there shares. A table
        // whose file or digest is gone (a cleaner of /var/tmp) is built again.
        const std::string table = plan.calculator->table_file;
        // The node-local case rebuilds unless table.done, the table file and its .digest all
        // exist. The build first removes table.done and copies table.ini from the split's table/
        // (passed as $3), so a build cut off midway leaves no table.done.
        text +=
            "# The table file is built once per node, in a folder of the node that this user's splits\n"
            "# share, by the first job there; the others wait for the lock and then find it done. The\n"
            "# jobs link to it. A node's table is cleared by deleting that folder.\n"
            "tables=" +
            shell_quoted(local) +
            "\n"
            "if ! { mkdir -p \"$tables\" && touch \"$tables/table.lock\"; }; then\n"
            "    echo \"run-job.sh: cannot write the table folder '$tables' on node $(uname -n)\" >&2\n"
            "    exit 1\n"
            "fi\n"
            "if ! flock \"$tables/table.lock\" sh -c 'cd \"$1\" && { test -e table.done && test -e " +
            table + " && test -e " + table +
            ".digest || { rm -f table.done && cp \"$3\" table.ini && \"$2\" -f table.ini && touch table.done; "
            "}; }' sh \"$tables\" \"$calculator\" \"$split/table/table.ini\"; then\n"
            "    echo \"run-job.sh: the table step in '$tables' on node $(uname -n) failed\" >&2\n"
            "    exit 1\n"
            "fi\n";
    }
    // The merge check runs even when the calculator failed. A failed check only changes the status
    // when the calculator returned 0, so the calculator's own nonzero status is what gets
    // reported. "# end of run-job.sh" must stay the last line, because the first test compares
    // against it.
    text +=
        "status=0\n"
        "\"$calculator\" -f job.ini || status=$?\n"
        "# Checked after an error too: a job that met computation errors completed all the same.\n"
        "if ! \"$merge\" --job . && test \"$status\" -eq 0; then\n"
        "    status=1\n"
        "fi\n"
        "exit \"$status\"\n"
        "# end of run-job.sh\n";
    return text;
}

// One command line per job for GNU parallel: the quoted runner path and the job's folder name. A
// plan with no jobs gives an empty text.
std::string job_list(const SplitPlan& plan) {
    const std::string runner = shell_quoted(plan.folder + "/" + kRunnerName);
    std::string text;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) text += runner + " " + job_folder_name(i) + "\n";
    return text;
}

namespace {
// A value for an #SBATCH line naming `folder`, taken whole by sbatch's reader: in double quotes, with
// '"' and '\' escaped. Given a file name pattern (for --output), the value is the folder with the
// pattern appended, the folder's own '%' doubled so that only the pattern's expand.
std::string slurm_quoted(const std::string& folder, const char* file_pattern = nullptr) {
    // Example: folder /data/a%b with "slurm-%A_%a.out" gives "/data/a%%b/slurm-%A_%a.out". Without
    // a pattern (for --chdir) a '%' is left single.
    std::string quoted = "\"";
    for (const char c : folder) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '%' && file_pattern != nullptr) quoted += '%';
        quoted += c;
    }
    if (file_pattern != nullptr) quoted += std::string("/") + file_pattern;
    return quoted + "\"";
}
}  // namespace

// Double quotes are allowed, since slurm_quoted escapes them. Only a backslash or a line end makes
// the folder unusable.
bool slurm_can_name(const std::string& folder) {
    return folder.find_first_of("\\\r\n") == std::string::npos;
}

std::string slurm_script(const SplitPlan& plan) {
    const std::string jobs = std::to_string(plan.jobs.size());
    // 1000 jobs or fewer fit one array, task ids 1 to 1000 below the default MaxArraySize. Beyond
    // that the script carries no --array line, and submit.sh passes --array together with an
    // offset.
    const bool one_array = plan.jobs.size() <= kSlurmDefaultArray;
    std::string text =
        "#!/bin/sh\n"
        "# slurm.sh: the " +
        jobs +
        " jobs of this split as Slurm job arrays: task i runs job i + OFFSET in its\n"
        "# folder, OFFSET being the first argument (0 when none). A task that is preempted, requeued or\n"
        "# cut off resumes from its break point when it runs again. Written by vorpane-split.\n";
    text += one_array ? "# Submit with ./submit.sh, or sbatch slurm.sh (sbatch --array=5,8-9 slurm.sh: some jobs).\n"
                      : "# Submit with ./submit.sh: " + jobs +
                            " jobs exceed Slurm's default MaxArraySize (1001), so this script\n"
                            "# has no --array line; submit.sh cuts the jobs into arrays the cluster takes.\n";
    text += "#SBATCH --job-name=vorpane\n";
    // Only in the one-array case; the id range 1-N equals the job numbers, since the offset
    // defaults to 0.
    if (one_array) text += "#SBATCH --array=1-" + jobs + "\n";
    text +=
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=" +
        std::to_string(plan.threads) +
        "\n"
        "#SBATCH --requeue\n"
        "#SBATCH --open-mode=append\n"
        "#SBATCH --chdir=" +
        slurm_quoted(plan.folder) +
        "\n"
        "#SBATCH --output=" +
        slurm_quoted(plan.folder, "slurm-%A_%a.out") + "\n";
    // Commented out: a cluster without memory accounting would refuse it; one that enforces limits
    // needs it (calvor and calvorh hold their whole table).
    text +=
        "# Where the cluster enforces memory limits, remove one '#' below.\n"
        "##SBATCH --mem=" +
        std::string(plan.calculator->memory) + "\n";
    // The runner's status becomes the task's status, since exec replaces the shell.
    text += "job=$((SLURM_ARRAY_TASK_ID + ${1:-0}))\nexec " + shell_quoted(plan.folder + "/" + kRunnerName) +
            " \"$(printf 'job-%04d' \"$job\")\"\n";
    return text;
}

// The awk step reads the list and groups the wanted jobs into chunks of MaxArraySize-1. With the
// default 1001, job 1500 lands in chunk int(1499/1000)=1, offset 1000, task 500, so every task id
// stays below the maximum. Runs of consecutive jobs become ranges: 5,6,7 gives "5-7". A max that
// is not a number falls back to 1001.
std::string submit_script(const SplitPlan& plan) {
    const std::string jobs = std::to_string(plan.jobs.size());
    const std::string slurm = plan.folder + "/" + kSlurmScript;
    // shown is quoted twice so that the echoed sbatch line can be pasted back into a shell. sbatch
    // reads from /dev/null so it cannot consume the chunk lines feeding the loop. After the first
    // failing sbatch, no further chunk is submitted; their job numbers are gathered in left, which
    // the closing message offers back as --array=LIST.
    return "#!/bin/sh\n"
           "# submit.sh: submits the " +
           jobs +
           " jobs of this split to Slurm, all of them or those listed:\n"
           "#   submit.sh                every job\n"
           "#   submit.sh --array=LIST   the jobs of LIST, written as for sbatch: 5,8-9,1500 (or 1-99:2)\n"
           "# A job array's task ids stay below the cluster's MaxArraySize (scontrol show config; 1001\n"
           "# when it says nothing), so the jobs go in chunks of MaxArraySize-1: chunk k is slurm.sh with\n"
           "# the offset k*(MaxArraySize-1), and its task i runs job i + offset. Any other sbatch option\n"
           "# goes through the SBATCH_* environment variables, e.g.\n"
           "#   SBATCH_PARTITION=long SBATCH_TIMELIMIT=4:00:00 ./submit.sh\n"
           "# Written by vorpane-split.\n"
           "script=" +
           shell_quoted(slurm) + "\nshown=" + shell_quoted(shell_quoted(slurm)) + "\njobs=" + jobs + "\n" +
           R"sh(case $# in
0) list=1-$jobs ;;
1) list=${1#--array=} ;;
*) echo "submit.sh: one argument at most, --array=LIST" >&2; exit 2 ;;
esac
max=$(scontrol show config 2>/dev/null | awk '$1 == "MaxArraySize" { print $3 }')
case $max in
'' | *[!0-9]*) max=1001 ;;
esac
# One line per chunk: its offset, its task ids and its job numbers, both as sbatch ranges.
plan=$(LIST=$list awk -v jobs="$jobs" -v max="$max" '
function refuse(item) {
    where = item == ENVIRON["LIST"] ? "" : " at \"" item "\""
    print "submit.sh: invalid job list \"" ENVIRON["LIST"] "\"" where ": the jobs are 1 to " jobs \
        "; list them as for sbatch, e.g. --array=5,8-9,1500" | "cat 1>&2"
    exit 2
}
function end_range() {
    if (first == "") return
    tasks = tasks sep (first - offset) (last > first ? "-" (last - offset) : "")
    numbers = numbers sep first (last > first ? "-" last : "")
    sep = ","
}
function end_chunk() {
    end_range()
    if (tasks != "") print offset, tasks, numbers
    tasks = numbers = sep = first = ""
}
BEGIN {
    count = split(ENVIRON["LIST"], items, ",")
    if (count == 0) refuse("")
    for (i = 1; i <= count; i++) {
        item = items[i]
        if (item !~ /^[0-9]+(-[0-9]+(:[0-9]+)?)?$/) refuse(item)
        step = 1
        if (item ~ /:/) {
            step = substr(item, index(item, ":") + 1) + 0
            item = substr(item, 1, index(item, ":") - 1)
        }
        low = high = item + 0
        if (item ~ /-/) high = substr(item, index(item, "-") + 1) + 0
        if (low < 1 || high > jobs + 0 || low > high || step < 1) refuse(items[i])
        for (j = low; j <= high; j += step) wanted[j] = 1
    }
    if (max < 2) {
        print "submit.sh: this cluster takes no job arrays (MaxArraySize " max ")" | "cat 1>&2"
        exit 1
    }
    size = max - 1
    chunk = -1
    for (j = 1; j <= jobs + 0; j++) {
        if (!(j in wanted)) continue
        if (int((j - 1) / size) != chunk) {
            end_chunk()
            chunk = int((j - 1) / size)
            offset = chunk * size
        }
        if (first != "" && j == last + 1) {
            last = j
            continue
        }
        end_range()
        first = last = j
    }
    end_chunk()
}') || exit
chunks=0 submitted=0 status=0 sent= left=
while read -r offset tasks numbers; do
    chunks=$((chunks + 1))
    if [ "$status" -ne 0 ]; then
        left=$left,$numbers
        continue
    fi
    printf 'sbatch --array=%s %s %s\n' "$tasks" "$shown" "$offset"
    sbatch --array="$tasks" "$script" "$offset" </dev/null
    status=$?
    if [ "$status" -eq 0 ]; then
        submitted=$((submitted + 1))
        sent=${sent:+$sent,}$numbers
    else
        left=$numbers
    fi
done <<CHUNKS
$plan
CHUNKS
if [ "$status" -ne 0 ]; then
    echo "submit.sh: sbatch ended with status $status; chunks submitted: $submitted of $chunks" \
        "(jobs ${sent:-none}); not submitted: jobs $left (./submit.sh --array=$left submits them)" >&2
    exit "$status"
fi
)sh";
}

}  // namespace vorpane::split
