// op_count_test.cpp: an uncut run counts exactly the client's ops, and a cut at op N kills the client
// in that op, before it takes effect. The client syncs after every change, so the disk a cut leaves
// is what a clean run of the steps up to the last sync before N leaves.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/powercut/scripted_run.hpp"

namespace vorpane::e2e {
namespace {

const FolderFiles kDiskBefore = {{"old", "kept"}, {"spare", "spare"}};

// Every kind of op, each change followed by the sync that makes it durable.
const Script kScript = {
    Step::create("a"),
    Step::fsyncdir(),
    Step::write("a", 0, "hello"),
    Step::fsync("a"),
    Step::append("a", " world"),
    Step::fdatasync("a"),
    Step::create("b"),
    Step::fsync("b"),
    Step::write("b", 0, "bee"),
    Step::fsync("b"),
    Step::rename("a", "c"),
    Step::fsyncdir(),
    Step::truncate("c", 5),
    Step::fsync("c"),
    Step::rename("b", "c"),
    Step::fsync("c"),
    Step::open_trunc("c"),
    Step::fsync("c"),
    Step::write("c", 2, "again"),
    Step::fdatasync("c"),
    Step::unlink("old"),
    Step::fsyncdir(),
};

class OpCount : public PowercutFolder {
protected:
    // The disk a clean run of the first `steps` steps leaves.
    FolderFiles clean_run_of(size_t steps) {
        reset_folder(disk, kDiskBefore);
        const Script prefix(kScript.begin(), kScript.begin() + static_cast<std::ptrdiff_t>(steps));
        const ScriptedRun run = run_scripted(disk, work, mnt, report_file, prefix, PowerCut{});
        EXPECT_EQ(run.mount_error, "");
        EXPECT_EQ(run.client.failed_step, -1) << "errno " << run.client.failed_errno;
        EXPECT_TRUE(run.daemon_ended_well);
        EXPECT_EQ(run.ops_counted, steps) << run.report;
        return regular_files(disk);
    }
};

TEST_F(OpCount, UncutRunCountsTheClientsOps) {
    const FolderFiles after = clean_run_of(kScript.size());
    // The run did change the disk: the count is of real ops, not of requests that failed.
    EXPECT_NE(after, kDiskBefore);
}

TEST_F(OpCount, CutAtEveryOpKillsTheClientThereAndKeepsTheSyncsBefore) {
    for (size_t op = 1; op <= kScript.size(); ++op) {
        SCOPED_TRACE("cut at op " + std::to_string(op) + ": " + kScript[op - 1].op_text());
        size_t synced_steps = op - 1;
        while (synced_steps > 0 && !kScript[synced_steps - 1].is_sync()) --synced_steps;
        const FolderFiles expected = clean_run_of(synced_steps);

        reset_folder(disk, kDiskBefore);
        const ScriptedRun run = run_scripted(disk, work, mnt, report_file, kScript, PowerCut{op});
        ASSERT_EQ(run.mount_error, "");
        EXPECT_TRUE(run.client.killed);
        EXPECT_EQ(run.client.steps_started, op);
        EXPECT_TRUE(run.daemon_ended_well);
        EXPECT_EQ(run.cut_line, "cut at op " + std::to_string(op) + ": " + kScript[op - 1].op_text());
        EXPECT_EQ(run.ops_counted, op);
        EXPECT_EQ(regular_files(disk), expected) << run.report;
    }
}

TEST_F(OpCount, CutBeyondTheLastOpIsACleanRun) {
    reset_folder(disk, kDiskBefore);
    const Script changes_only = {Step::create("a"), Step::write("a", 0, "never synced")};
    const ScriptedRun run = run_scripted(disk, work, mnt, report_file, changes_only, PowerCut{changes_only.size() + 1});
    ASSERT_EQ(run.mount_error, "");
    EXPECT_FALSE(run.client.killed);
    EXPECT_EQ(run.cut_line, "");
    EXPECT_EQ(run.ops_counted, changes_only.size());
    FolderFiles expected = kDiskBefore;
    expected["a"] = "never synced";
    EXPECT_EQ(regular_files(disk), expected) << run.report;
}

}  // namespace
}  // namespace vorpane::e2e
