// lose_all_test.cpp: under lose-all the disk keeps exactly what was synced: a file's data by its own
// fsync or fdatasync, every earlier create, unlink and rename by any sync at all. Each case's client
// ends with one more create, the op the power fails at, so that all its other changes are made.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/powercut/scripted_run.hpp"

namespace vorpane::e2e {
namespace {

// One parameterized case: `what` names it, `disk_before` is laid down before mounting, `script` is
// run as the client, and `disk_after` is the exact set of regular files expected once the power
// has failed.
struct LoseAllCase {
    const char* what;
    FolderFiles disk_before;
    Script script;
    FolderFiles disk_after;
};

// Example: in "an fsync commits other files' creates but not their data", the fsync of b makes the
// earlier create of a durable, so a survives but empty. In "changes after the last sync are lost",
// only "1" was fsynced, so the later write and the rename to z both vanish and the file stays a.
const std::vector<LoseAllCase> kCases = {
    {"an unsynced create and write are lost", {}, {Step::create("a"), Step::write("a", 0, "data")}, {}},
    {"an fsynced file keeps its data",
     {},
     {Step::create("a"), Step::write("a", 0, "data"), Step::fsync("a")},
     {{"a", "data"}}},
    {"an fsync commits other files' creates but not their data",
     {},
     {Step::create("a"), Step::write("a", 0, "aaa"), Step::create("b"), Step::write("b", 0, "bbb"), Step::fsync("b")},
     {{"a", ""}, {"b", "bbb"}}},
    {"an fdatasync commits earlier unlinks and renames of other files",
     {{"old", "o"}, {"gone", "g"}},
     {Step::rename("old", "new"), Step::unlink("gone"), Step::create("c"), Step::fdatasync("c")},
     {{"new", "o"}, {"c", ""}}},
    {"an fsyncdir commits a rename over an existing name",
     {{"a", "A"}, {"b", "B"}},
     {Step::rename("a", "b"), Step::fsyncdir()},
     {{"b", "A"}}},
    {"an fsyncdir commits no data",
     {{"a", "A"}},
     {Step::write("a", 1, "BC"), Step::create("b"), Step::append("b", "b"), Step::fsyncdir()},
     {{"a", "A"}, {"b", ""}}},
    {"changes after the last sync are lost",
     {},
     {Step::create("a"), Step::write("a", 0, "1"), Step::fsync("a"), Step::write("a", 1, "2"), Step::rename("a", "z")},
     {{"a", "1"}}},
    {"a synced size change is kept", {{"a", "hello"}}, {Step::truncate("a", 2), Step::fdatasync("a")}, {{"a", "he"}}},
    {"an unsynced size change is lost", {{"a", "hello"}}, {Step::truncate("a", 2)}, {{"a", "hello"}}},
    {"an unsynced O_TRUNC is lost", {{"a", "hello"}}, {Step::open_trunc("a")}, {{"a", "hello"}}},
    {"a synced O_TRUNC is kept", {{"a", "hello"}}, {Step::open_trunc("a"), Step::fsync("a")}, {{"a", ""}}},
    {"a removed file's data never reaches the disk",
     {},
     {Step::create("a"), Step::write("a", 0, "x"), Step::unlink("a"), Step::write("a", 1, "more"), Step::fsync("a")},
     {}},
    {"a renamed file's fsync lands under its new name",
     {{"a", "A"}},
     {Step::write("a", 1, "BC"), Step::rename("a", "b"), Step::fsync("b")},
     {{"b", "ABC"}}},
};

// Joins the PowercutFolder fixture, which gives disk, work, mnt and report_file, with one
// LoseAllCase as the parameter.
class LoseAll : public PowercutFolder, public ::testing::WithParamInterface<LoseAllCase> {};

TEST_P(LoseAll, DiskKeepsWhatWasSynced) {
    const LoseAllCase& c = GetParam();
    reset_folder(disk, c.disk_before);
    Script script = c.script;
    // The cut op is counted after this push. A two-step script becomes three steps and is cut at
    // op 3, the create of cut-here, so both real steps have run before the power fails.
    script.push_back(Step::create("cut-here"));
    const PowerCut cut{script.size(), PowerCut::Mode::lose_all, 1};
    const ScriptedRun run = run_scripted(disk, work, mnt, report_file, script, cut);
    ASSERT_EQ(run.mount_error, "");
    // A client that is not killed never reached the cut, so the failed step is printed to show
    // where it stopped.
    ASSERT_TRUE(run.client.killed) << "failed step " << run.client.failed_step << ": " << run.report;
    EXPECT_EQ(run.client.steps_started, script.size());
    EXPECT_TRUE(run.daemon_ended_well);
    EXPECT_EQ(run.cut_line, "cut at op " + std::to_string(script.size()) + ": create cut-here");
    EXPECT_NE(run.report.find("\nmode: lose-all"), std::string::npos) << run.report;
    // Only top-level regular files are compared, so disk_after must list every surviving file,
    // empty ones included.
    EXPECT_EQ(regular_files(disk), c.disk_after) << run.report;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoseAll, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoseAllCase>& param) {
                             std::string name = param.param.what;
                             for (char& c : name) {
                                 // gtest parameter names take only letters, digits and
                                 // underscores. "other files' creates" becomes
                                 // "other_files__creates". Two cases whose descriptions map to the
                                 // same name would clash. The cast keeps isalnum defined for chars
                                 // with the high bit set.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vorpane::e2e
