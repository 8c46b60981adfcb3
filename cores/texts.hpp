// texts.hpp: the message pairs of vorpane-cores (Chinese, then English), and the Chinese words of the
// calculators' computation errors that it reads back (GBK in the Windows build, as the calculators
// print them there).
#pragma once

#include <cinttypes>

#include "framework/messages.hpp"

namespace vorpane::cores::texts {

// The defaults it states must track the code: 2^64 - 2^32 to 2^64 - 1 and group=1 are kOwnMinimal,
// kOwnMaximum and the group line of own_config_lines, and cores.txt and cores.csv are kSummaryText
// and kSummaryCsv.
inline constexpr MessagePair kUsage{
    "\n命令行用法：\n  vorpane-cores [-f config_file] [--program 计算程序] [--cpus 列表] [--seconds-per-core 秒数]\n"
    "                [--rounds 轮数] [--smt] [--keep-going] [--all-at-once]\n说明：\n"
    "  逐个核心运行计算程序(每次只用一个核心的CPU)，找出出现计算错误的核心。\n"
    "  -f config_file -- 设置文件(默认：vorpane-cores自己的区间，2^64 - 2^32至2^64 - 1，group=1)\n"
    "  --program -- calvor(默认)、calvor_f、calvorh、calvorh_f或calvorl，与vorpane-cores在同一文件夹\n"
    "  --cpus -- 要测试的核心，以其CPU编号给出，如0-3,8；all(默认)为本进程可用的全部CPU\n"
    "  --seconds-per-core -- 每个核心每轮的测试秒数(默认60)\n"
    "  --rounds -- 轮数(默认1)\n"
    "  --smt -- 每个核心的每个逻辑CPU各一个线程(默认：只用核心的第一个CPU)\n"
    "  --keep-going -- 核心出错后继续测试它(默认：首个错误后跳过该核心)\n"
    "  --all-at-once -- 所有核心同时测试，仍按核心给出结果\n"
    "结果写入当前文件夹的cores.txt和cores.csv；中断后再次运行将从中断处继续。\n"
    "例：\n  vorpane-cores --seconds-per-core 300 --rounds 3\n",
    "\nCommand usage:\n  vorpane-cores [-f config_file] [--program calculator] [--cpus list] [--seconds-per-core "
    "seconds]\n"
    "                [--rounds rounds] [--smt] [--keep-going] [--all-at-once]\n"
    "Description:\n"
    "  Runs a calculator on one core at a time (on that core's CPUs only) and names the cores that fail.\n"
    "  -f config_file -- Config file (default: vorpane-cores' own interval, 2^64 - 2^32 to 2^64 - 1, group=1)\n"
    "  --program -- calvor (default), calvor_f, calvorh, calvorh_f or calvorl, beside vorpane-cores\n"
    "  --cpus -- The cores to test, by their CPU numbers, e.g. 0-3,8; all (default): every CPU this process may use\n"
    "  --seconds-per-core -- Seconds of each core's turn in each round (default 60)\n"
    "  --rounds -- Number of rounds (default 1)\n"
    "  --smt -- One thread on each logical CPU of the core (default: the core's first CPU only)\n"
    "  --keep-going -- Go on testing a core after its first error (default: skip it from then on)\n"
    "  --all-at-once -- Test every core at once, with the same summary per core\n"
    "The summary goes to cores.txt and cores.csv in the current folder; started again after a cut-off,\n"
    "it goes on where it stopped.\n"
    "Example:\n  vorpane-cores --seconds-per-core 300 --rounds 3\n"};
inline constexpr MessagePair kBadOption{"无效的命令行参数'%s'", "Invalid command line argument '%s'"};
inline constexpr MessagePair kBadValue{"值'%s'不能用于参数%s", "Invalid value '%s' of %s"};
inline constexpr MessagePair kBadCpuList{"CPU列表'%s'无效：应为如0-3,8的编号和范围，或all",
                                         "Invalid CPU list '%s': CPU numbers and ranges such as 0-3,8, or all"};
inline constexpr MessagePair kCpuNotUsable{"CPU %u不可用：本进程不能在其上运行",
                                           "CPU %u is not usable: this process may not run on it"};
inline constexpr MessagePair kNoCpus{"系统未给出本进程可用的CPU", "The system names no CPU this process may use"};
// build_table gives the table's name and the folder it is built in: the working folder when a
// break point shows an unfinished table, else cores/table.
inline constexpr MessagePair kBuildingTable{
    "先建立表文件'%s'(不计入任何核心的测试时间)，在文件夹'%s'中",
    "Building the table file '%s' first (not counted against any core), in folder '%s'"};
// The status is the table run's exit code, shown whether the run was ended by a signal or just
// exited nonzero.
inline constexpr MessagePair kTableFailed{"在文件夹'%s'中建立表文件失败(状态%d)：原因见计算程序的信息",
                                          "Building the table file in folder '%s' failed (status %d): the "
                                          "calculator's messages say why"};
// Named with the file that failed to move, which may be the table itself or its ".digest", moved
// first.
inline constexpr MessagePair kTableMoveFailed{"无法把表文件'%s'移入工作文件夹",
                                              "Cannot move the table file '%s' into the working folder"};
// Both the table build and every turn's run use this with the calculator's path when the process
// cannot be started.
inline constexpr MessagePair kStartFailed{"无法启动计算程序'%s'", "Fail starting the calculator '%s'"};
// run_once reports this only for a run it did not stop itself that counted no error and exited
// nonzero; the calculator's last words are printed just before it.
inline constexpr MessagePair kCalculatorStopped{
    "计算程序%s在文件夹'%s'中以状态%d结束，没有计算错误：这不是对核心的判定，测试中止",
    "The calculator %s in folder '%s' ended with status %d without a computation error: no verdict on any "
    "core, the test stops"};
// Chosen over kCalculatorStopped when the end was by signal; on Windows that means an exit code of
// 0xC0000000 or above, such as an access fault.
inline constexpr MessagePair kCalculatorEnded{
    "计算程序%s在文件夹'%s'中被信号或异常%d终止，没有计算错误：这不是对核心的判定，测试中止",
    "The calculator %s in folder '%s' was ended by signal or exception %d without a computation error: no "
    "verdict on any core, the test stops"};
// PRIu64 is spliced into the format so the 64-bit seconds count prints correctly on every
// platform.
inline constexpr MessagePair kResuming{"从中断处继续：第%u轮(共%u轮)，第%u个测试(共%u个)，已测%" PRIu64 "秒",
                                       "Resuming the cycle: round %u of %u, turn %u of %u, %" PRIu64 " seconds done"};
inline constexpr MessagePair kOtherPlan{"状态文件'%s'属于另一组选项或CPU：重新开始测试",
                                        "The state file '%s' belongs to other options or CPUs: the cycle starts anew"};
inline constexpr MessagePair kStateDamaged{"状态文件'%s'已损坏：重新开始测试",
                                           "The state file '%s' is damaged: the cycle starts anew"};
// The folder is given relative to the working folder, as cores/ followed by the turn folder name,
// e.g. cores/cpu0+4 or cores/all-8.
inline constexpr MessagePair kTurnBegins{"第%u轮(共%u轮)：测试核心%s(CPU %s)%u秒，计算程序%s，文件夹'%s'",
                                         "Round %u of %u: testing core %s (CPU %s) for %u seconds with %s in "
                                         "folder '%s'"};
// The runs and errors are this turn's totals only, not the CPU's running tallies kept in the state
// file.
inline constexpr MessagePair kTurnEnds{"第%u轮：核心%s(CPU %s)测试结束，运行%u次，计算错误%u个",
                                       "Round %u: core %s (CPU %s) done, %u runs, %u computation errors"};
// Shown when every CPU of the turn belongs to a core that already has an error and keep-going is
// off.
inline constexpr MessagePair kCoreSkipped{"第%u轮：跳过核心%s(CPU %s)，它已出现计算错误",
                                          "Round %u: core %s (CPU %s) skipped, it failed before"};
// Printed after a carriage return in one language only; the trailing spaces blank what a longer
// previous line left behind. Seconds left round up: 60000 ms less 59001 ms done gives (999 + 999)
// / 1000 = 1 s.
inline constexpr MessagePair kProgress{"第%u/%u轮 核心%s(CPU %s)：剩余%u秒，计算错误%u个   ",
                                       "Round %u/%u, core %s (CPU %s): %u s left, %u computation errors   "};
// The CPU count is the number of summary rows, one per tallied CPU, so with --smt it can exceed
// the core count.
inline constexpr MessagePair kCoresPassed{
    "核心测试通过：%u个核心(%u个CPU)，%u轮，每轮每核心%u秒；结果在cores.txt和cores.csv中",
    "Testing cores OK: %u cores (%u CPUs), %u rounds of %u seconds per core; summary in cores.txt and cores.csv"};
// The final %s is failed_list over all rows, naming each failed CPU with its core and error count.
inline constexpr MessagePair kCoresFailed{
    "核心测试完成：%u个核心中有%u个未通过测试：%s；结果在cores.txt和cores.csv中",
    "Testing cores finished: %u cores tested, %u failed the test: %s; summary in cores.txt and cores.csv"};

// The Chinese words of a calculator's computation error, as its texts write them:
// "计算错误：…（线程T，CPU C，核心K）…".
inline constexpr const char* kChineseErrorStart = "计算错误";
// The parenthesis and comma in these words are the full-width characters, not ASCII ( and ,.
inline constexpr const char* kChineseOpen = "（线程";
inline constexpr const char* kChineseComma = "，";
inline constexpr const char* kChineseCore = "核心";
inline constexpr const char* kChineseClose = "）";

}  // namespace vorpane::cores::texts
