// memory_fault_test.cpp: the table in memory goes bad after its checks (VORPANE_FAULT=memory:I:V of the
// fault tree): the entry that holds entry I of the table file, the least factor of a composite of the
// interval, reads V, in the loaded table of calvor and in every window of calvor_f that reads it. The
// composite passes trial division; the table file on the disk holds the factor and matches its digest,
// so the run ends with the memory-fault pair, status 1, the file and its digest as they were. The same
// run over a file that lacks the factor on the disk too (its digest taken after the damage, as an older
// build took it) still blames the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/checks/fault_tree.hpp"
#include "tests/e2e/support/table_edit.hpp"

namespace vorpane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTarget = 1000036000099ull;  // 1000003 x 1000033 (coreutils factor)
constexpr uint32_t kFactor = 1000003;
constexpr uint32_t kSpoiled = 1000001;  // 101 x 9901: odd and in order, so no check of a window sees it

class MemoryFault : public WorkFolder {
protected:
    void SetUp() override {
        WorkFolder::SetUp();
        // Copies, not links: the runs must leave them as the table job wrote them.
        for (const char* name : {"prime32.dat", "prime32.dat.digest"}) fs::copy_file(kData / name, dir / name);
        index_ = table_index_of(dir / "prime32.dat", kFactor);
        ASSERT_EQ(table_entry(dir / "prime32.dat", index_), kFactor);
    }
    RunResult run(const std::string& program, unsigned group) {
        for (const char* name : {"calvor.chk", "calvorl.chk", "calvor.txt", "Vorpane.log"}) fs::remove(dir / name);
        write_file(dir / "c.ini", "language=0\nthreads=2\ngroup=" + std::to_string(group) +
                                      "\nminimal=" + std::to_string(kTarget - 60) +
                                      "\nmaximum=" + std::to_string(kTarget + 60) + "\n");
        return run_with_fault(dir, program, "memory:" + std::to_string(index_) + ":" + std::to_string(kSpoiled));
    }
    // Status 1 (no signal), `english` and `chinese` on the console and in the log, and not `other`; the
    // target never listed, the break point kept.
    void expect_ended(const RunResult& result, const std::string& program, const std::string& english,
                      const std::string& chinese, const std::string& other) const {
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_FALSE(result.killed) << result.output;
        for (const std::string& text : {result.output, read_file(dir / "Vorpane.log")}) {
            EXPECT_NE(text.find(english), std::string::npos) << text;
            EXPECT_NE(text.find(chinese), std::string::npos) << text;
            EXPECT_EQ(text.find(other), std::string::npos) << text;
        }
        const auto lines = parse_prime_lines(fs::exists(dir / "calvor.txt") ? read_file(dir / "calvor.txt") : "");
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const PrimeLine& l) { return l.prime == kTarget; }));
        EXPECT_TRUE(fs::exists(dir / (program == "calvor" ? "calvor.chk" : "calvorl.chk")));
    }

    const fs::path kData = VORPANE_TABLE_DATA;
    uint64_t index_ = 0;
};

// Named with the place that met it: a worker of the unpinned run, and the CPU it was seen on.
const std::string kMemoryEnglish =
    ", not pinned): the table in memory has no 1000003 where the table file 'prime32.dat' holds it";
const std::string kMemoryChinese = "，线程未固定）：内存中的表没有1000003，而表文件'prime32.dat'中有它";
const std::string kFileEnglish =
    "Table file 'prime32.dat' is damaged: 1000036000099 = 1000003 × 1000033, but the table gave no divisor. "
    "Delete 'prime32.dat' and start again to rebuild it.";
const std::string kFileChinese = "表文件'prime32.dat'已损坏：1000036000099 = 1000003 × 1000033，但该表未给出因子。";

TEST_F(MemoryFault, IsNamedAndTheSoundFileKeptAsItWas) {
    struct Case {
        const char* program;
        unsigned group;
    };
    for (const Case& c : {Case{"calvor", 1}, Case{"calvor", 16}, Case{"calvor_f", 1}, Case{"calvor_f", 16}}) {
        SCOPED_TRACE(std::string(c.program) + ", group " + std::to_string(c.group));
        const RunResult result = run(c.program, c.group);
        expect_ended(result, c.program, kMemoryEnglish, kMemoryChinese, "is damaged");
        EXPECT_NE(result.output.find("Memory fault (thread "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("内存错误（线程"), std::string::npos) << result.output;
        const RunResult compared =
            run_program(dir, {"/usr/bin/cmp", (dir / "prime32.dat").string(), (kData / "prime32.dat").string()});
        EXPECT_EQ(compared.status, 0) << compared.output;
        EXPECT_EQ(read_file(dir / "prime32.dat.digest"), read_file(kData / "prime32.dat.digest"));
    }
}

TEST_F(MemoryFault, OverAFileThatLacksTheFactorTooIsBlamedOnTheFile) {
    set_table_entry(dir / "prime32.dat", index_, kSpoiled);
    write_file(dir / "prime32.dat.digest", table_digest_line(dir / "prime32.dat", "prime32.dat"));
    for (const char* program : {"calvor", "calvor_f"}) {
        SCOPED_TRACE(program);
        expect_ended(run(program, 1), program, kFileEnglish, kFileChinese, "Memory fault");
    }
}

}  // namespace
}  // namespace vorpane::e2e
