// texts.hpp: the message pairs of vorpane-split and vorpane-merge (Chinese, then English).
#pragma once

#include <cinttypes>

#include "framework/messages.hpp"

namespace vorpane::split::texts {

inline constexpr MessagePair kSplitUsage{
    "\n命令行用法：\n  vorpane-split -f config_file -j jobs -o folder [-c calculator]\n说明：\n"
    "  config_file -- 设置文件\n  jobs -- 任务数\n  folder -- 输出文件夹\n"
    "  calculator -- calvor(默认)、calvor_f、calvorh、calvorh_f或calvorl\n"
    "例：\n  vorpane-split -f prime.ini -j 64 -o /shared/run1\n",
    "\nCommand usage:\n  vorpane-split -f config_file -j jobs -o folder [-c calculator]\nDescription:\n"
    "  config_file -- Config file\n  jobs -- Number of jobs\n  folder -- Output folder\n"
    "  calculator -- calvor (default), calvor_f, calvorh, calvorh_f or calvorl\n"
    "Example:\n  vorpane-split -f prime.ini -j 64 -o /shared/run1\n"};
inline constexpr MessagePair kMergeUsage{
    "\n命令行用法：\n  vorpane-merge folder\n说明：\n  folder -- vorpane-split的输出文件夹\n"
    "例：\n  vorpane-merge /shared/run1\n",
    "\nCommand usage:\n  vorpane-merge folder\nDescription:\n  folder -- Output folder of vorpane-split\n"
    "Example:\n  vorpane-merge /shared/run1\n"};

inline constexpr MessagePair kInvalidJobs{"任务数'%s'无效", "Invalid number of jobs '%s'"};
inline constexpr MessagePair kTooManyJobs{"任务数太多：%u个任务，范围内只有%" PRIu64 "个奇数候选数",
                                          "Too many jobs: %u jobs for %" PRIu64
                                          " odd candidates in the range"};
inline constexpr MessagePair kUnknownCalculator{"未知计算程序'%s'", "Unknown calculator '%s'"};
inline constexpr MessagePair kFolderHoldsJobs{"文件夹'%s'中已有其他任务",
                                              "Folder '%s' already holds other jobs"};
inline constexpr MessagePair kCalculatorMissing{"找不到计算程序'%s'", "Calculator '%s' not found"};
inline constexpr MessagePair kSplitDone{
    "拆分完成(范围%" PRIu64 " - %" PRIu64 ")：%u个任务，计算程序%s，写入文件夹'%s'",
    "Splitting OK (range %" PRIu64 " - %" PRIu64 "): %u jobs of %s, written to folder '%s'"};

inline constexpr MessagePair kNoJobs{"文件夹'%s'中没有任务", "Folder '%s' holds no jobs"};
inline constexpr MessagePair kMergeStopped{"合并中止：%u个任务(共%u个)未完成",
                                           "Merging stopped: %u of %u jobs not completed"};
inline constexpr MessagePair kJobComputationErrors{"任务'%s'发现%u个计算错误",
                                                   "Job '%s' finished with %u computation errors"};
inline constexpr MessagePair kMergeDone{"合并完成：%u个任务，%" PRIu64
                                        "个质数，写入文件'%s'，任务耗时合计%12.3f 秒，实际耗时%12.3f 秒",
                                        "Merging OK: %u jobs, %" PRIu64
                                        " primes, finish writing file '%s', sum of job times %12.3f seconds, "
                                        "wall time %12.3f seconds"};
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
inline constexpr MessagePair kJobNoRunHeader{"任务'%s'未完成：结果文件中没有运行记录",
                                             "Job '%s' not completed: its result file holds no run header"};

}  // namespace vorpane::split::texts
