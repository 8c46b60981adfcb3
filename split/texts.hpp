// texts.hpp: the message pairs of vorpane-split and vorpane-merge (Chinese, then English).
#pragma once

#include <cinttypes>

#include "framework/messages.hpp"

namespace vorpane::split::texts {

// Printed by end_with_usage, with status 1 after a refused command line and 0 after -h or --help;
// the three -t forms are the ones read_tables accepts.
inline constexpr MessagePair kSplitUsage{
    "\n命令行用法：\n  vorpane-split -f config_file -j jobs -o folder [-c calculator] [-t tables]\n说明：\n"
    "  config_file -- 设置文件\n  jobs -- 任务数(1至100000)\n  folder -- 输出文件夹\n"
    "  calculator -- calvor(默认)、calvor_f、calvorh、calvorh_f或calvorl\n"
    "  tables -- shared(默认：所有任务共用folder/table中的表文件)、local(每个节点一份，在/var/tmp中)"
    "或local:/节点/文件夹(每个节点一份，在该绝对路径文件夹中)\n"
    "例：\n  vorpane-split -f prime.ini -j 64 -o /shared/run1\n",
    "\nCommand usage:\n  vorpane-split -f config_file -j jobs -o folder [-c calculator] [-t tables]\nDescription:\n"
    "  config_file -- Config file\n  jobs -- Number of jobs (1 to 100000)\n  folder -- Output folder\n"
    "  calculator -- calvor (default), calvor_f, calvorh, calvorh_f or calvorl\n"
    "  tables -- shared (default: one table in folder/table), local (one per node, in /var/tmp) or "
    "local:/node/folder (one per node, in that absolute folder)\n"
    "Example:\n  vorpane-split -f prime.ini -j 64 -o /shared/run1\n"};
// The two forms match run_merge: a single argument is a split's folder, while "--job" and one
// argument check a single job.
inline constexpr MessagePair kMergeUsage{
    "\n命令行用法：\n  vorpane-merge folder\n  vorpane-merge --job job_folder\n说明：\n"
    "  folder -- vorpane-split的输出文件夹\n"
    "  job_folder -- 单个任务的文件夹：核对该任务并写入记录job.done(run-job.sh在任务结束后调用)\n"
    "例：\n  vorpane-merge /shared/run1\n",
    "\nCommand usage:\n  vorpane-merge folder\n  vorpane-merge --job job_folder\nDescription:\n"
    "  folder -- Output folder of vorpane-split\n"
    "  job_folder -- One job's folder: checks the job and writes its record job.done (run-job.sh does this "
    "when the job ends)\n"
    "Example:\n  vorpane-merge /shared/run1\n"};

// Takes the -j text as given and kMaxJobs; said when the parsed count is zero or above kMaxJobs.
inline constexpr MessagePair kInvalidJobs{"任务数'%s'无效：一次拆分可有1至%u个任务",
                                          "Invalid number of jobs '%s': a split holds 1 to %u jobs"};
// Takes the job count and odd_candidates(low, high); said when cut_interval returns nothing.
inline constexpr MessagePair kTooManyJobs{"任务数太多：%u个任务，范围内只有%" PRIu64 "个奇数候选数",
                                          "Too many jobs: %u jobs for %" PRIu64
                                          " odd candidates in the range"};
inline constexpr MessagePair kUnknownCalculator{"未知计算程序'%s'", "Unknown calculator '%s'"};
inline constexpr MessagePair kFolderHoldsJobs{"文件夹'%s'中已有其他任务",
                                              "Folder '%s' already holds other jobs"};
// Said by program_path with the full path it looked for, when that file cannot be read or lacks
// the owner's execute bit.
inline constexpr MessagePair kCalculatorMissing{"找不到计算程序'%s'", "Calculator '%s' not found"};
// Said by check_script_folder when slurm_can_name refuses the folder's name.
inline constexpr MessagePair kFolderNotForSlurm{
    "文件夹'%s'无法写入slurm.sh：名字中含反斜杠或换行符",
    "Folder '%s' cannot be named in slurm.sh: its name holds a backslash or a line break"};
inline constexpr MessagePair kProgramMissing{"找不到程序'%s'", "Program '%s' not found"};
// Takes the bounds after ordering (low first even when the configuration gave them the other way
// round), the job count, the calculator's name and the folder without a trailing separator.
inline constexpr MessagePair kSplitDone{
    "拆分完成(范围%" PRIu64 " - %" PRIu64 ")：%u个任务，计算程序%s，写入文件夹'%s'",
    "Splitting OK (range %" PRIu64 " - %" PRIu64 "): %u jobs of %s, written to folder '%s'"};

// Said by printing only, when the merge cannot make the given folder its current one.
inline constexpr MessagePair kNoJobs{"文件夹'%s'中没有任务", "Folder '%s' holds no jobs"};
// Said once for each job whose report counts computation errors; any such job makes the merge end
// with status 1.
inline constexpr MessagePair kJobComputationErrors{"任务'%s'发现%u个计算错误",
                                                   "Job '%s' finished with %u computation errors"};
// Takes the job count, the primes written, the result file, the sum of the jobs' seconds and the
// span from the earliest start to the latest end, which is 0 when no start is known or the end
// lies before it.
inline constexpr MessagePair kMergeDone{"合并完成：%u个任务，%" PRIu64
                                        "个质数，写入文件'%s'，任务耗时合计%12.3f 秒，实际耗时%12.3f 秒",
                                        "Merging OK: %u jobs, %" PRIu64
                                        " primes, finish writing file '%s', sum of job times %12.3f seconds, "
                                        "wall time %12.3f seconds"};
// Same as kMergeDone, with the count of jobs that had errors and their error total placed before
// the two times; the say call must keep this order.
inline constexpr MessagePair kMergeFailedTest{
    "合并完成：%u个任务，%" PRIu64
    "个质数，写入文件'%s'；%u个任务共发现%u个计算错误，本机未通过测试，"
    "任务耗时合计%12.3f 秒，实际耗时%12.3f 秒",
    "Merging finished: %u jobs, %" PRIu64
    " primes, finish writing file '%s'; %u jobs met %u computation errors, "
    "this machine failed the test, sum of job times %12.3f seconds, wall time %12.3f seconds"};

// Why a job is not completed, one pair each; a job is named by its folder.
inline constexpr MessagePair kJobBreakpointLeft{
    "任务'%s'未完成：断点文件仍在", "Job '%s' not completed: its break-point file is still there"};
inline constexpr MessagePair kJobNoFinalMessage{
    "任务'%s'未完成：日志未以完成信息结束",
    "Job '%s' not completed: its log does not end with the final message"};
// Takes the job, then the range it ran over, then the range in its job.ini.
inline constexpr MessagePair kJobRangeDiffers{
    "任务'%s'未完成：其运行范围为%" PRIu64 " - %" PRIu64 "，而不是job.ini中的%" PRIu64 " - %" PRIu64,
    "Job '%s' not completed: it ran over %" PRIu64 " - %" PRIu64 ", not over its range %" PRIu64 " - %" PRIu64
    " in job.ini"};
inline constexpr MessagePair kJobNoRunHeader{"任务'%s'未完成：结果文件中没有运行记录",
                                             "Job '%s' not completed: its result file holds no run header"};

// What the merge finds wrong with a split or a job: each names the job and ends the merge with
// nothing written.
inline constexpr MessagePair kNotASplit{"文件夹'%s'不是vorpane-split的输出文件夹：其中没有'%s'",
                                        "Folder '%s' holds no split of vorpane-split: it has no '%s'"};
// Takes the manifest's path and damaged_line; a number one past the file's last line means the
// file was cut short.
inline constexpr MessagePair kManifestDamaged{"拆分清单'%s'已损坏：第%u行无效",
                                              "Manifest '%s' is damaged: line %u does not read"};
// Printed by the --job check when the job folder's name is not among the manifest's jobs.
inline constexpr MessagePair kJobMissing{"任务'%s'缺失：拆分文件夹中没有它",
                                         "Job '%s' is missing: the split's folder does not hold it"};
inline constexpr MessagePair kJobConfigChanged{"任务'%s'的'%s'缺失或已被改动",
                                               "Job '%s': its '%s' is missing or differs from the one the split wrote"};
inline constexpr MessagePair kJobNeverStarted{"任务'%s'从未启动", "Job '%s' never started"};
inline constexpr MessagePair kJobNoRecord{
    "任务'%s'已完成，但没有核对记录'%s'：请用run-job.sh再运行它(不会重新计算)",
    "Job '%s' completed but has no record '%s' of its check: run it with run-job.sh (nothing is computed again)"};
inline constexpr MessagePair kJobRecordDamaged{"任务'%s'的记录'%s'已损坏或不属于此任务",
                                               "Job '%s': its record '%s' is damaged or not its own"};
// write_merged passes the recorded primes and bytes, then 0 primes, since a changed file is not
// counted again, then the file's size now.
inline constexpr MessagePair kJobResultChanged{
    "任务'%s'的结果文件在任务完成后被改动：记录为%" PRIu64 "个质数、%" PRIu64 "字节，现有%" PRIu64
    "个质数、%" PRIu64 "字节",
    "Job '%s': its result file changed after the job completed: its record counts %" PRIu64
    " primes in %" PRIu64 " bytes, the file holds %" PRIu64 " primes in %" PRIu64 " bytes"};
// Arguments in the order checked_prime_lines passes them: job, line number, prime, then the job's
// inclusive bounds.
inline constexpr MessagePair kLineOutside{
    "任务'%s'：结果文件第%u行的%" PRIu64 "不在任务范围%" PRIu64 " - %" PRIu64 "内",
    "Job '%s': line %u of its result file lists %" PRIu64 ", outside the job's range %" PRIu64 " - %" PRIu64};
inline constexpr MessagePair kLineComposite{"任务'%s'：结果文件第%u行的%" PRIu64 "不是质数",
                                            "Job '%s': line %u of its result file lists %" PRIu64
                                            ", which is not prime"};
// The line number is that of the later of the two lines, as the stable sort leaves them.
inline constexpr MessagePair kLineTwice{"任务'%s'：结果文件第%u行的%" PRIu64 "已列出过",
                                        "Job '%s': line %u of its result file lists %" PRIu64 " again"};
inline constexpr MessagePair kLineUnknown{"任务'%s'：结果文件第%u行既不是质数行也不是运行记录",
                                          "Job '%s': line %u of its result file is neither a prime line nor a run header"};
// Gets the count of lines that split_lines found in the file.
inline constexpr MessagePair kLineUnfinished{"任务'%s'：结果文件在第%u行中间结束",
                                             "Job '%s': its result file ends in the middle of line %u"};
// The %s gets the calculator file that the manifest names.
inline constexpr MessagePair kLineOtherProgram{"任务'%s'：结果文件第%u行是其他计算程序的运行记录(应为%s)",
                                               "Job '%s': line %u of its result file is the run header of "
                                               "another calculator (the split's is %s)"};
// Takes the count of jobs that are not sound and the count of all jobs, both from refuse.
inline constexpr MessagePair kMergeRefused{"合并中止：%u个任务(共%u个)未完成或未通过核对，未写入任何文件",
                                           "Merging stopped: %u of %u jobs not completed or not sound, "
                                           "nothing written"};
// Said by refuse for damaged jobs only; such a job is also listed among those to run again.
inline constexpr MessagePair kStartJobAnew{
    "任务'%s'须重新计算：删除其中的calvor.txt、Vorpane.log、*.chk和job.done，再运行它",
    "Job '%s' must start anew: delete its calvor.txt, Vorpane.log, *.chk and job.done, then run it again"};
// Both %s get the same list, such as "5,8-9,12", which job_lists keeps to at most 600 characters;
// jobs_to_run_message returns this pair on POSIX.
inline constexpr MessagePair kJobsToRun{
    "需再运行的任务：%s(run-job.sh逐个运行；GNU parallel加--resume-failed重新运行；Slurm：submit.sh --array=%s)",
    "Jobs to run again: %s (each with run-job.sh; GNU parallel: the same command with --resume-failed; "
    "Slurm: submit.sh --array=%s)"};
inline constexpr MessagePair kJobsToRunBatch{"需再运行的任务：%s(用run-job.bat逐个运行)",
                                             "Jobs to run again: %s (each with run-job.bat)"};
// Takes the job's name, the primes its record counts and the record file's name.
inline constexpr MessagePair kJobChecked{"任务'%s'核对通过：%" PRIu64 "个质数，记录写入'%s'",
                                         "Job '%s' checked: %" PRIu64 " primes, record written to '%s'"};
inline constexpr MessagePair kNoLocalTables{"此系统的任务脚本不支持节点本地表文件(-t local)",
                                            "Node-local tables (-t local) are not available on this system"};

}  // namespace vorpane::split::texts
