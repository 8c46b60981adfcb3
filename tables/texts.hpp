// texts.hpp: the message pairs of the table job and of loading or opening a table file (Chinese,
// then English). The file pairs shared with other jobs are in framework/texts.hpp.
#pragma once

#include <cinttypes>

#include "framework/messages.hpp"

namespace vorpane::tables::texts {

// Looking at an existing data file before the job.
inline constexpr MessagePair kFileNotFound{"文件'%s'找不到", "File '%s' not found"};
inline constexpr MessagePair kUncompletedFile{"文件'%s'未完全生成", "Uncompleted file '%s'"};
inline constexpr MessagePair kWrongLength{"文件'%s'长度不对", "Wrong length of file '%s'"};
inline constexpr MessagePair kWrongData{"文件'%s'数据不对", "Wrong data in file '%s'"};
inline constexpr MessagePair kAlreadyExists{"文件'%s'已存在", "File '%s' already exist"};

// The job itself.
inline constexpr MessagePair kCalculating{"求32位质数...", "Calculating 32bit primes ..."};
inline constexpr MessagePair kLastBreakPoint{"上次断点：写入文件'%s'，%5.2f %%，耗时%12.3f 秒",
                                             "Last break point: write to file '%s', progress %5.2f %%, time "
                                             "usage %12.3f seconds"};
inline constexpr MessagePair kFinished{"完成数据准备，写入文件'%s'结束，总耗时%12.3f 秒",
                                       "Calculating 32bit primes OK, finish writing file '%s', total time usage "
                                       "%12.3f seconds"};
// A record may count entries whose bytes never reached the disk (a power failure), or the file may have
// been cut: the job goes on from what the file proves instead of leaving a hole of zeros in the table.
inline constexpr MessagePair kGoingBack{"文件'%s'只能证明%u个数据，少于断点记录的%u个：任务从那里继续",
                                        "File '%s' proves only %u entries of the %u its break point counts: "
                                        "the job goes on from there"};
inline constexpr MessagePair kBreakpointDamagedCheckingData{
    "断点文件'%s'已损坏且没有可用的副本：任务检查文件'%s'，从其能证明的数据继续",
    "Break point file '%s' is damaged and has no usable copy: the job checks '%s' and goes on from what it "
    "proves"};
// Reached only if the bookkeeping lost entries: the break-point file stays for a later look.
inline constexpr MessagePair kIncompleteEnd{"数据准备结束时文件'%s'只有%u个数据，应为%u个",
                                            "Table job ended with file '%s' holding %u entries, expected %u"};

// A buffer whose entries the check sieve does not confirm: reported when the majority of trial
// division, the check and the portable reference decides, and the end of the job when none agree.
inline constexpr MessagePair kComputationError{
    "计算错误：从%u开始的分段（%s）：试除结果为%u个数据，校验结果为%u个数据",
    "Computation error in segment from %u (%s): trial division gives %u entries, the check gives %u"};

// Presence check of the 64-bit drivers.
inline constexpr MessagePair kPrimesFileMissing{"找不到32位质数文件'%s'", "32bit primes file '%s' not found"};
inline constexpr MessagePair kFactorFileMissing{"找不到32位因子文件'%s'", "32bit factor file '%s' not found"};

// Loading and opening.
inline constexpr MessagePair kGettingPrimes{"取32位质数...", "Getting 32bit primes ..."};
inline constexpr MessagePair kGettingFactors{"取32位因子...", "Getting 32bit factors ..."};
inline constexpr MessagePair kWrongDataLength{"文件'%s'长度不对", "Wrong data length of file '%s'"};
inline constexpr MessagePair kFailLoading{"载入文件'%s'出错", "Fail loading file '%s'"};
// What a calculator proves of a table file before it trusts it: every entry odd, in order and in range,
// and the whole file equal to the digest the table job wrote beside it. A damaged file would repeat
// its fault at every start, so the run ends naming it.
inline constexpr MessagePair kTableEntryDamaged{
    "表文件'%s'已损坏：第%" PRIu64 "项为%u，不是有序的奇数。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: entry %" PRIu64 " holds %u, not an odd number in order. Delete '%s' and start "
    "again to rebuild it."};
inline constexpr MessagePair kTableDigestMismatch{
    "表文件'%s'已损坏：与'%s'中的校验值不符。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: it does not match its digest in '%s'. Delete '%s' and start again to rebuild "
    "it."};
inline constexpr MessagePair kDigestFileDamaged{
    "校验文件'%s'已损坏：其中没有'%s'的校验值。请删除'%s'后重新开始，以检查表文件并重新写入校验值。",
    "Digest file '%s' is damaged: it holds no digest of '%s'. Delete '%s' and start again to check the table "
    "and write its digest anew."};
// A table without a digest (a build that wrote none, or a digest file deleted) was not necessarily
// built by this calculator's table job: before it gets a digest, every entry is held to the check
// sieve's list of the numbers the table holds, and the first one that differs is named.
inline constexpr MessagePair kProvingTable{"表文件'%s'没有校验值：逐项对照校验筛检查其数据...",
                                           "Table file '%s' has no digest: checking every entry against the "
                                           "check sieve ..."};
inline constexpr MessagePair kTableEntryUnlisted{
    "表文件'%s'已损坏：第%" PRIu64 "项为%u，它不属于该表。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: entry %" PRIu64 " holds %u, which does not belong in it. Delete '%s' and start "
    "again to rebuild it."};
inline constexpr MessagePair kTableEntryMissing{
    "表文件'%s'已损坏：第%" PRIu64 "项为%u，但它之前缺少%u。请删除'%s'后重新开始以重建它。",
    "Table file '%s' is damaged: entry %" PRIu64 " holds %u, but %u is missing before it. Delete '%s' and start "
    "again to rebuild it."};
inline constexpr MessagePair kDigestWritten{"表文件'%s'没有校验值：已检查其数据，校验值写入'%s'",
                                            "Table file '%s' had no digest: its entries were checked and its "
                                            "digest written to '%s'"};
inline constexpr MessagePair kLoadTime{"读取文件'%s'，耗时%12.3f 秒", "Load file '%s', time usage %12.3f seconds"};

}  // namespace vorpane::tables::texts
