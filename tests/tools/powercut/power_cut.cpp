// power_cut.cpp: the namespace goes first, as a journal replays at the next mount, so that a file's
// data lands on the name the kept prefix gave it (or nowhere, when its creation was lost).
#include "tests/tools/powercut/power_cut.hpp"

#include <unistd.h>

#include <random>

namespace powercut {

namespace {
// Pluralizes with a plain "s": counted(1, "pending write") gives "1 pending write", and counted(3,
// "pending write") gives "3 pending writes". A count of 0 also takes the "s".
std::string counted(size_t count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// Joins the two counts with " and ", leaving out a zero one. For example, 2 writes and 1 resize
// give "2 pending writes and 1 pending size change lost". With both counts zero, only " lost"
// remains.
std::string changes_lost(const PendingData& pending) {
    std::string text;
    if (pending.writes() > 0) text = counted(pending.writes(), "pending write");
    if (pending.resizes() > 0) {
        text += (text.empty() ? "" : " and ") + counted(pending.resizes(), "pending size change");
    }
    return text + " lost";
}

// Reports what replay_some returned. For example, writes 4, writes_kept 2, resizes 0, torn_to 100,
// torn_length 512 and sizes 0 and 300 give "2 of 4 pending writes kept, last torn to 100 of 512
// bytes, size 0 -> 300 on disk".
std::string changes_kept(const PartialReplay& replay) {
    std::string text;
    if (replay.writes > 0) {
        text = std::to_string(replay.writes_kept) + " of " + counted(replay.writes, "pending write") + " kept";
    }
    if (replay.resizes > 0) {
        text += (text.empty() ? "" : ", ") + std::to_string(replay.resizes_kept) + " of " +
                counted(replay.resizes, "pending size change") + " kept";
    }
    if (replay.torn_to) {
        text += ", last torn to " + std::to_string(*replay.torn_to) + " of " + std::to_string(replay.torn_length) +
                " bytes";
    }
    return text + ", size " + std::to_string(replay.size_before) + " -> " + std::to_string(replay.size_after) +
           " on disk";
}
}  // namespace

const char* mode_name(CutMode mode) {
    return mode == CutMode::lose_all ? "lose-all" : "lose-some";
}

std::vector<std::string> cut_power(Volume& volume, CutMode mode, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::string> lines;
    const size_t namespace_changes = volume.pending_namespace_changes();
    // The kept count is drawn from 0 to namespace_changes inclusive, so keeping none and keeping
    // all are both possible: with 3 pending changes, random() % 4 gives 0 to 3. This draw comes
    // first, and the per-file draws follow in a fixed order, so one seed gives one cut.
    const size_t namespace_kept = mode == CutMode::lose_some ? random() % (namespace_changes + 1) : 0;
    // Committed before any file is visited, so open_durable finds each file under the name the
    // kept prefix gave it. Under lose_all the count is 0: nothing is applied and the journal is
    // still cleared.
    volume.commit_namespace(namespace_kept);
    lines.push_back("namespace: " + std::to_string(namespace_kept) + " of " +
                    counted(namespace_changes, "pending change") + " kept");
    // The nodes come in id order, so the report lines and the random draws follow that order.
    for (Node* node : volume.nodes_with_pending_data()) {
        const std::string name = Volume::display_name(*node);
        // Under lose_all no disk file is opened, so every node takes the lost branch. Under
        // lose_some, -1 means the node's removal is durable or it never got a disk name.
        const int disk = mode == CutMode::lose_some ? volume.open_durable(*node) : -1;
        if (disk < 0) {
            const bool off_disk = mode == CutMode::lose_some;  // under lose-all every file's changes are lost alike
            lines.push_back(name + ": " + changes_lost(*node->pending) +
                            (off_disk ? " (the file is not on disk)" : ""));
        } else {
            lines.push_back(name + ": " + changes_kept(node->pending->replay_some(disk, random)));
            close(disk);
        }
        // Cleared on both branches, so every visited node's pending log is empty once the cut is
        // done.
        node->pending->clear();
    }
    return lines;
}

}  // namespace powercut
