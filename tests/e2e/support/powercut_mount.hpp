// powercut_mount.hpp: end-to-end tests' hold on powercut_fs, the file system that fails the power at a
// chosen op: one object mounts a disk folder for its life, and reads back the report it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

struct PowerCut {
    enum class Mode { lose_all, lose_some };
    uint64_t at_op = 0;  // 0: no cut
    Mode mode = Mode::lose_all;
    uint64_t seed = 1;
};

class PowercutMount {
public:
    // Empty when powercut_fs can mount here; else why it cannot.
    static std::string unavailable_reason();
    static bool available() { return unavailable_reason().empty(); }
    // CI has FUSE, so a missing one fails the tests there; VORPANE_ALLOW_NO_FUSE=1 makes them skip.
    static bool absence_allowed();

    // Starts powercut_fs showing `disk` at `mount` (folders that exist) and waits until it is mounted;
    // `mounted()` tells whether that happened, `error()` why not.
    PowercutMount(const std::filesystem::path& disk, const std::filesystem::path& work,
                  const std::filesystem::path& mount, PowerCut cut, const std::filesystem::path& report);
    ~PowercutMount();  // a clean unmount if still mounted, a lazy one if that fails; never leaves a mount
    PowercutMount(const PowercutMount&) = delete;
    PowercutMount& operator=(const PowercutMount&) = delete;

    bool mounted() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return mount_; }

    // Clean shutdown: everything pending becomes durable. True when the daemon ended with status 0;
    // retries while clients still hold files open, up to `limit`.
    bool unmount(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // After a cut killed its client: true when the daemon then ended with status 0 within `limit`.
    bool wait_cut(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // The block this mount appended to the report (complete once the daemon ended).
    std::string report() const;
    uint64_t ops_counted() const;  // 0 before the daemon ended
    std::string cut_line() const;  // "cut at op N: <kind> <name>", empty without a cut

private:
    bool wait_daemon(std::chrono::milliseconds limit);

    std::filesystem::path mount_, report_;
    uintmax_t report_offset_ = 0;
    pid_t daemon_ = -1;
    int daemon_status_ = -1;
    std::string error_;
};

// Whether a FUSE file system is mounted at `mount` now (as /proc/self/mountinfo lists it).
bool is_mount_point(const std::filesystem::path& mount);

// A fresh temporary folder holding disk/, work/ and mnt/ for one PowercutMount; fails the test, or skips
// it when VORPANE_ALLOW_NO_FUSE=1, where powercut_fs cannot mount.
class PowercutFolder : public WorkFolder {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path disk, work, mnt, report_file;
};

}  // namespace vorpane::e2e
