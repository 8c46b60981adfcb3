// lose_some_test.cpp: under lose-some a cut keeps a random part of what was pending, the way a real
// disk does: namespace changes as a prefix of their order, each write or not, the last kept write torn
// (a prefix of its bytes, perhaps with the size it gave the file but zeros for the rest). What was
// synced is never lost. Each test runs a handful of seeds and checks every outcome against the model.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "tests/e2e/powercut/scripted_run.hpp"

namespace vorpane::e2e {
namespace {

constexpr uint64_t kSeeds = 24;

// Bytes no zero can be mistaken for: `length` letters from `first` on.
std::string letters(char first, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 23);
    return text;
}

bool all_zero(const std::string& text) {
    return text.find_first_not_of('\0') == std::string::npos;
}

class LoseSome : public PowercutFolder {
protected:
    // Runs `script` plus a final create that the power fails at, with seed `seed`.
    ScriptedRun cut_after(const FolderFiles& disk_before, Script script, uint64_t seed) {
        reset_folder(disk, disk_before);
        script.push_back(Step::create("cut-here"));
        const ScriptedRun run = run_scripted(disk, work, mnt, report_file, script,
                                             PowerCut{script.size(), PowerCut::Mode::lose_some, seed});
        EXPECT_EQ(run.mount_error, "");
        EXPECT_TRUE(run.client.killed) << "failed step " << run.client.failed_step;
        EXPECT_TRUE(run.daemon_ended_well);
        return run;
    }
};

TEST_F(LoseSome, TornWriteLeavesAPrefixAndZerosWhereTheSizeGrew) {
    const std::string durable(64, 'd'), write = letters('A', 192);
    const std::regex line(
        "\na: ([01]) of 1 pending write kept(, last torn to ([0-9]+) of 192 bytes)?, "
        "size 64 -> ([0-9]+) on disk\n");
    std::set<std::string> outcomes;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScriptedRun run = cut_after({{"a", durable}}, {Step::append("a", write)}, seed);
        const std::string kept = regular_files(disk)["a"];
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.report, match, line)) << run.report;
        ASSERT_EQ(kept.substr(0, 64), durable);
        EXPECT_EQ(kept.size(), std::stoull(match[4]));
        const std::string tail = kept.substr(64);
        if (match[1] == "0") {
            EXPECT_EQ(tail, "");
            outcomes.insert("lost");
            continue;
        }
        const size_t torn_to = std::stoull(match[3]);
        ASSERT_LT(torn_to, write.size());
        EXPECT_EQ(tail.substr(0, torn_to), write.substr(0, torn_to));
        const std::string rest = tail.substr(std::min(torn_to, tail.size()));
        EXPECT_TRUE(all_zero(rest));
        EXPECT_TRUE(tail.size() == torn_to || tail.size() == write.size()) << tail.size();
        outcomes.insert(tail.size() == write.size() ? "torn, full size" : "torn");
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"lost", "torn", "torn, full size"}));
}

TEST_F(LoseSome, LostWriteBetweenKeptOnesLeavesAHole) {
    const size_t piece = 64;
    const std::string pieces[3] = {letters('a', piece), letters('H', piece), letters('0', piece)};
    const Script script = {Step::create("log"), Step::fsync("log"), Step::append("log", pieces[0]),
                           Step::append("log", pieces[1]), Step::append("log", pieces[2])};
    const std::regex line("\nlog: ([0-3]) of 3 pending writes kept");
    bool hole_seen = false;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScriptedRun run = cut_after({}, script, seed);
        const FolderFiles files = regular_files(disk);
        ASSERT_EQ(files.count("log"), 1u) << "the fsynced create was lost\n" << run.report;
        const std::string kept = files.at("log");
        ASSERT_LE(kept.size(), 3 * piece);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.report, match, line)) << run.report;
        // Each piece shows a prefix of its own bytes, then zeros (a lost write below the size is a hole).
        size_t shown[3] = {}, pieces_with_bytes = 0, last_with_bytes = 0;
        for (size_t i = 0; i < 3; ++i) {
            const std::string region = kept.size() > i * piece ? kept.substr(i * piece, piece) : "";
            while (shown[i] < region.size() && region[shown[i]] == pieces[i][shown[i]]) ++shown[i];
            EXPECT_TRUE(all_zero(region.substr(shown[i]))) << "piece " << i;
            if (shown[i] > 0) {
                ++pieces_with_bytes;
                last_with_bytes = i;
            }
        }
        // Only the last kept write is torn: those before it show all of their bytes or none.
        for (size_t i = 0; i < last_with_bytes; ++i) {
            EXPECT_TRUE(shown[i] == 0 || shown[i] == piece) << "piece " << i;
            hole_seen = hole_seen || shown[i] == 0;
        }
        const size_t reported = std::stoull(match[1]);
        // A write torn to 0 bytes is kept but shows nothing.
        EXPECT_TRUE(reported == pieces_with_bytes || reported == pieces_with_bytes + 1) << run.report;
    }
    EXPECT_TRUE(hole_seen) << "no seed lost a write before a kept one";
}

TEST_F(LoseSome, NamespaceChangesSurviveAsAPrefixOfTheirOrder) {
    const Script script = {Step::create("n1"), Step::create("n2"), Step::rename("n1", "n3"), Step::unlink("n2")};
    // The disk after each prefix of the four changes.
    const std::vector<FolderFiles> prefixes = {
        {}, {{"n1", ""}}, {{"n1", ""}, {"n2", ""}}, {{"n3", ""}, {"n2", ""}}, {{"n3", ""}}};
    std::set<size_t> kept_counts;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScriptedRun run = cut_after({}, script, seed);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.report, match, std::regex("\nnamespace: ([0-4]) of 4 pending changes kept")))
            << run.report;
        const size_t kept = std::stoull(match[1]);
        EXPECT_EQ(regular_files(disk), prefixes[kept]) << run.report;
        kept_counts.insert(kept);
    }
    EXPECT_GE(kept_counts.size(), 3u);
}

TEST_F(LoseSome, SyncedDataIsNeverLost) {
    const std::string untouched = letters('u', 100), grown = letters('g', 100);
    const Script script = {Step::create("new"),
                           Step::write("new", 0, "new"),
                           Step::fsync("new"),
                           Step::append("grow", letters('G', 50)),
                           Step::write("new", 3, "MORE"),
                           Step::append("grow", letters('H', 70)),
                           Step::create("temp"),
                           Step::write("temp", 0, "t")};
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScriptedRun run = cut_after({{"untouched", untouched}, {"grow", grown}}, script, seed);
        FolderFiles files = regular_files(disk);
        EXPECT_EQ(files["untouched"], untouched);
        EXPECT_EQ(files["grow"].substr(0, grown.size()), grown) << run.report;
        EXPECT_EQ(files["new"].substr(0, 3), "new") << run.report;
    }
}

}  // namespace
}  // namespace vorpane::e2e
