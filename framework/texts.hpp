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
inline constexpr MessagePair kInvalidInteger{"'%s'不是有效的整数", "Invalid integer of '%s'"};

// Files.
inline constexpr MessagePair kFailCreatingFile{"创建文件'%s'失败", "Fail creating file '%s'"};
inline constexpr MessagePair kFailOpeningFile{"打开文件'%s'失败", "Fail opening file '%s'"};
inline constexpr MessagePair kFailWritingFile{"写入文件'%s'失败", "Fail writing file '%s'"};
inline constexpr MessagePair kFailSeekingFile{"移动文件指针'%s'失败", "Fail seeking file '%s'"};
inline constexpr MessagePair kErrorReadingFile{"读取文件'%s'出错", "Error reading file '%s'"};

// Threads.
inline constexpr MessagePair kFailStartingThread{"启动工作线程失败", "Fail starting worker thread"};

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
    "计算错误：%" PRIu64 "（线程%u）：试除结果为质数，校验结果为合数",
    "Computation error at %" PRIu64 " (thread %u): trial division says prime, the check says composite"};
inline constexpr MessagePair kComputationErrorDivisionSaysComposite{
    "计算错误：%" PRIu64 "（线程%u）：试除结果为合数，校验结果为质数",
    "Computation error at %" PRIu64 " (thread %u): trial division says composite, the check says prime"};
inline constexpr MessagePair kComputationErrorWrongDivisor{
    "计算错误：%" PRIu64 "（线程%u）：试除给出的因子%u不能整除它",
    "Computation error at %" PRIu64 " (thread %u): trial division named the divisor %u, which does not divide it"};
inline constexpr MessagePair kComputationErrorOutOfBounds{
    "计算错误：%" PRIu64 "（线程%u）：除法内核的结果超出范围",
    "Computation error at %" PRIu64 " (thread %u): a division kernel answered outside its bounds"};
// A composite that trial division let through, whose least prime factor the table should have held:
// the fault is in the file, not in the machine, and every run would repeat it.
inline constexpr MessagePair kTableFileDamaged{
    "表文件'%s'已损坏：%" PRIu64 " = %" PRIu64 " × %" PRIu64 "，但该表未给出因子。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: %" PRIu64 " = %" PRIu64 " × %" PRIu64
    ", but the table gave no divisor. Delete '%s' and start again to rebuild it."};
inline constexpr MessagePair kRunFailedTest{
    "完成64位质数计算，发现%u个计算错误(范围%" PRIu64 " - %" PRIu64 ")，本机未通过测试，总耗时%12.3f 秒",
    "Calculating 64bit primes finished with %u computation errors (range %" PRIu64 " - %" PRIu64
    "), this machine failed the test, total time usage %12.3f seconds"};

}  // namespace vorpane::texts
