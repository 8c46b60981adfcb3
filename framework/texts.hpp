// texts.hpp: the message pairs that several calculators share (Chinese, then English). Pairs that
// belong to one job live beside that job.
#pragma once

#include <cinttypes>

#include "framework/messages.hpp"

namespace vorpane::texts {

// Start-up and configuration.
inline constexpr MessagePair kCommandTooLong{"命令行参数太长", "Too long of the command parameter"};
inline constexpr MessagePair kFailOpeningConfig{"打开参数设置文件'%s'失败", "Fail opening config file '%s'"};
inline constexpr MessagePair kUnknownParameter{"未知参数'%s'", "Unknown parameter '%s'"};
inline constexpr MessagePair kThreadsNotPowerOfTwo{"iThread值'%s'不是2的幂(1、2、4、8……)",
                                                   "iThread '%s' not power of 2 (1,2,4,8,...)"};
inline constexpr MessagePair kGroupTooLarge{"group*threads的积太大：%u*%u > %u",
                                            "Too large of group*threads : %u*%u > %u"};
// "cpus=": the CPUs a run's workers are pinned to.
inline constexpr MessagePair kInvalidCpuList{"CPU列表'%s'无效（例如cpus=0-7,16-23或cpus=all）",
                                             "Invalid CPU list '%s' (e.g. cpus=0-7,16-23 or cpus=all)"};
inline constexpr MessagePair kTooManyCpus{"CPU列表'%s'列出的CPU超过%u个", "CPU list '%s' lists more than %u CPUs"};
inline constexpr MessagePair kCpuDoesNotExist{"本机没有CPU %u；本进程可以使用的CPU为%s",
                                              "CPU %u does not exist on this machine; this process may use CPUs %s"};
inline constexpr MessagePair kCpuNotUsable{"本进程不能使用CPU %u；本进程可以使用的CPU为%s",
                                           "CPU %u may not be used by this process; it may use CPUs %s"};
inline constexpr MessagePair kCpusUnknown{"系统未告知本进程可以使用哪些CPU",
                                          "The system does not say which CPUs this process may use"};
inline constexpr MessagePair kThreadsIgnored{"已设置cpus=，threads=被忽略：%u个工作线程，各自固定在所列的CPU上",
                                             "threads= is ignored since cpus= is set: %u worker threads, each "
                                             "pinned to its listed CPU"};
inline constexpr MessagePair kInvalidInteger{"'%s'不是有效的整数", "Invalid integer of '%s'"};

// Files.
inline constexpr MessagePair kFailCreatingFile{"创建文件'%s'失败", "Fail creating file '%s'"};
inline constexpr MessagePair kFailOpeningFile{"打开文件'%s'失败", "Fail opening file '%s'"};
inline constexpr MessagePair kFailWritingFile{"写入文件'%s'失败", "Fail writing file '%s'"};
inline constexpr MessagePair kFailSeekingFile{"移动文件指针'%s'失败", "Fail seeking file '%s'"};
inline constexpr MessagePair kErrorReadingFile{"读取文件'%s'出错", "Error reading file '%s'"};

// Threads.
inline constexpr MessagePair kFailStartingThread{"启动工作线程失败", "Fail starting worker thread"};
inline constexpr MessagePair kFailPinningThread{"无法把线程%u固定到CPU %u", "Fail pinning thread %u to CPU %u"};

// Break-point files.
inline constexpr MessagePair kBreakpointNameMismatch{"上次断点：写入文件与当前文件名'%s'不匹配",
                                                     "Last break point: current file name '%s' not match"};
inline constexpr MessagePair kBreakpointValueMismatch{"上次断点：数值'%s'不匹配",
                                                      "Last break point: value '%s' not match"};
inline constexpr MessagePair kBreakpointThreadsMismatch{
    "上次断点：并行线程数与当前设置线程数'%u'不匹配",
    "Last break point: current parallel threads number '%u' not match"};
// What a start does with a break point that a cut-off (a power failure, a crash) left unusable.
inline constexpr MessagePair kBreakpointDamagedUsingCopy{
    "断点文件'%s'已损坏：任务从其副本'%s'继续", "Break point file '%s' is damaged: the job resumes from its copy '%s'"};
inline constexpr MessagePair kBreakpointAheadUsingCopy{
    "断点文件'%s'超前于磁盘上的'%s'：任务从其副本'%s'继续",
    "Break point file '%s' is ahead of '%s' on disk: the job resumes from its copy '%s'"};
inline constexpr MessagePair kBreakpointStartsOver{"断点文件'%s'已损坏且没有可用的副本：任务从头开始",
                                                   "Break point file '%s' is damaged and has no usable copy: the job "
                                                   "starts again from its beginning"};
inline constexpr MessagePair kBreakpointInUse{"断点文件'%s'正被另一个运行中的任务使用",
                                              "Break point file '%s' is in use by another running job"};

// The 64-bit run.
inline constexpr MessagePair kLastBreakPoint{"上次断点：写入文件'%s'，质数%" PRIu64 "，耗时%12.3f 秒",
                                             "Last break point: write to file '%s', prime %" PRIu64
                                             ", time usage %12.3f seconds"};
// A start after a power failure: what it found in the result file behind the break point.
inline constexpr MessagePair kResultRepaired{"结果文件'%s'：已清除%" PRIu64 "字节被中断而不完整的行",
                                             "Result file '%s': %" PRIu64
                                             " bytes of lines that a cut-off left incomplete were blanked or removed"};
inline constexpr MessagePair kAlreadyListed{"结果文件'%s'中已有%" PRIu64 "个在上次断点之后列出的质数，不再重复列出",
                                            "Result file '%s' holds %" PRIu64
                                            " primes listed after the last break point: they are not listed again"};
inline constexpr MessagePair kRunFinished{
    "完成64位质数计算(范围%" PRIu64 " - %" PRIu64 ")，写入文件'%s'结束，总耗时%12.3f 秒",
    "Calculating 64bit primes OK (range %" PRIu64 " -%" PRIu64 "), finish writing file '%s', total time usage %12.3f seconds"};

// Computation checks: every verdict is confirmed by a second method; a disagreement is decided by
// arithmetic independent of the table and the kernels and reported, and a run that met one fails the
// test of the machine.
inline constexpr MessagePair kSelfTestFailed{"%s除法内核自检失败", "Self-test of the %s division kernel failed"};
// A disagreement, by what trial division said; the verdict words stand in the texts themselves, since
// the two languages take different words for the same place.
inline constexpr MessagePair kComputationErrorDivisionSaysPrime{
    "计算错误：%" PRIu64 "（%s）：试除结果为质数，校验结果为合数",
    "Computation error at %" PRIu64 " (%s): trial division says prime, the check says composite"};
inline constexpr MessagePair kComputationErrorDivisionSaysComposite{
    "计算错误：%" PRIu64 "（%s）：试除结果为合数，校验结果为质数",
    "Computation error at %" PRIu64 " (%s): trial division says composite, the check says prime"};
inline constexpr MessagePair kComputationErrorWrongDivisor{
    "计算错误：%" PRIu64 "（%s）：试除给出的因子%u不能整除它",
    "Computation error at %" PRIu64 " (%s): trial division named the divisor %u, which does not divide it"};
inline constexpr MessagePair kComputationErrorOutOfBounds{
    "计算错误：%" PRIu64 "（%s）：除法内核的结果超出范围",
    "Computation error at %" PRIu64 " (%s): a division kernel answered outside its bounds"};
// A number whose methods disagreed, and disagree again when it is examined anew: neither listed nor
// forgotten, it stays in the break point until a later start decides it.
inline constexpr MessagePair kUndecided{"无法判定%" PRIu64 "（%s）：重新计算后各方法仍不一致，它保留在断点中，下次启动时重新检查",
                                        "Undecided %" PRIu64 " (%s): examined again, its methods still disagree; it "
                                        "is kept in the break point and examined again at the next start"};
inline constexpr MessagePair kTooManyUndecided{
    "无法判定的数超过%u个：本机计算太不可靠，任务停止，断点保留",
    "More than %u numbers are undecided: this machine computes too unreliably to go on; the job stops, its "
    "break point kept"};
inline constexpr MessagePair kUndecidedKept{
    "%u个数无法判定：它们保留在断点文件'%s'中，下次启动时重新检查",
    "%u numbers are undecided: they are kept in the break point file '%s', and the next start examines them again"};
// A composite that trial division let through, whose least prime factor the table should have held:
// the fault is in the file, not in the machine, and every run would repeat it.
inline constexpr MessagePair kTableFileDamaged{
    "表文件'%s'已损坏：%" PRIu64 " = %" PRIu64 " × %" PRIu64 "，但该表未给出因子。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: %" PRIu64 " = %" PRIu64 " × %" PRIu64
    ", but the table gave no divisor. Delete '%s' and start again to rebuild it."};
// The table in memory lacks a divisor that the table file on the disk holds, and the file matches its
// digest: the table changed in memory after its checks. Named with the place that met it.
inline constexpr MessagePair kMemoryFault{
    "内存错误（%s）：内存中的表没有%u，而表文件'%s'中有它，因此%" PRIu64 " = %" PRIu64 " × %" PRIu64
    "通过了试除。表文件完好，出错的是本机内存。",
    "Memory fault (%s): the table in memory has no %u where the table file '%s' holds it, so %" PRIu64
    " = %" PRIu64 " × %" PRIu64 " passed trial division. The file is sound; this machine's memory is not."};
// The end of a run that met computation errors: the CPUs they happened on, with their counts.
inline constexpr MessagePair kRunFailedTest{
    "完成64位质数计算，发现%u个计算错误(范围%" PRIu64 " - %" PRIu64 ")，本机未通过测试：%s，总耗时%12.3f 秒",
    "Calculating 64bit primes finished with %u computation errors (range %" PRIu64 " - %" PRIu64
    "), this machine failed the test on %s, total time usage %12.3f seconds"};
// Where a computation error happened: the thread, its CPU (pinned, or where the system had put it at
// that moment) and the core the system names for that CPU (with its package on a machine of several).
inline constexpr MessagePair kPlacePinned{"线程%u，CPU %u%s", "thread %u, CPU %u%s"};
inline constexpr MessagePair kPlaceUnpinned{"线程%u，发生于CPU %u%s，线程未固定", "thread %u, seen on CPU %u%s, not pinned"};
inline constexpr MessagePair kPlaceNoWorker{"非工作线程，发生于CPU %u%s", "no worker thread, seen on CPU %u%s"};
inline constexpr MessagePair kPlaceCore{"，核心%d", ", core %d"};
inline constexpr MessagePair kPlaceCoreAndPackage{"，核心%d，插槽%d", ", core %d, package %d"};
// One CPU of the final list: "CPU 5 (core 2): 3 errors", separated by "; ".
inline constexpr MessagePair kFailedCpu{"%sCPU %u%s：%u个错误", "%sCPU %u%s: %u error%s"};
inline constexpr MessagePair kFailedCpuCore{"（核心%d）", " (core %d)"};
inline constexpr MessagePair kFailedCpuCoreAndPackage{"（核心%d，插槽%d）", " (core %d, package %d)"};
inline constexpr Bilingual kFailedCpuSeparator{"；", "; "};
// A worker ended by a fault of the machine (a divide by zero, a bad address, an illegal instruction):
// the break point is kept, and the fault is a result of the test like any wrong answer.
inline constexpr MessagePair kMachineFaulted{"计算错误（%s）：机器出现故障：%s",
                                             "Computation error (%s): the machine faulted: %s"};
// Logged after each computation error: what the system shows of the CPU at that moment.
inline constexpr MessagePair kCpuClockAndTemperature{"CPU %u：时钟%d MHz，插槽温度%.1f °C",
                                                     "CPU %u: clock %d MHz, package temperature %.1f °C"};
inline constexpr MessagePair kCpuClock{"CPU %u：时钟%d MHz（未找到温度传感器）",
                                       "CPU %u: clock %d MHz (no temperature sensor found)"};
inline constexpr MessagePair kCpuTemperature{"CPU %u：插槽温度%.1f °C（未找到时钟信息）",
                                             "CPU %u: package temperature %.1f °C (no clock found)"};
inline constexpr MessagePair kNoSensors{"未找到时钟和温度传感器：计算错误的记录不含时钟和温度",
                                        "No clock or temperature sensors found: the records of computation errors "
                                        "give neither"};

}  // namespace vorpane::texts
