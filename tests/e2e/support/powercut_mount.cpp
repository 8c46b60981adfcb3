// powercut_mount.cpp: the daemon is a child of the test; mounted means listed in /proc/self/mountinfo,
// which a test can poll without touching the mount (a stat there would wait for a daemon that may
// have died). Unmounting goes through fusermount3, as a user without root would.
#include "tests/e2e/support/powercut_mount.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

// The spawned children get this process's environment through posix_spawnp's last argument.
extern char** environ;

namespace vorpane::e2e {

namespace {
// The interval of every poll below, both for the mount appearing and for the daemon exiting.
constexpr auto kPoll = std::chrono::milliseconds(5);

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescape_mountinfo(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash is decoded only when three more characters follow it, taking those three as
        // an octal value: "/tmp/a\040b" reads back as "/tmp/a b". A backslash with fewer than
        // three characters after it is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Starts argv[0], looked up on PATH, with stdout and stderr sent to /dev/null when `quiet`. It
// returns the child's pid, or -1 when the child could not be started; the caller must reap the
// child.
pid_t spawn(const std::vector<std::string>& argv, bool quiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args;
    // These pointers point into the strings of `argv`, so `argv` must stay alive until
    // posix_spawnp returns. The list ends with the null the exec interface requires.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp reports failure through its return value, not errno; pid is then forced to -1
    // so callers only test the sign.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Exit status of a quiet helper program; -1 when it could not run or was killed.
int run_quietly(const std::vector<std::string>& argv) {
    const pid_t pid = spawn(argv, true);
    int status = 0;
    // A wait that does not reap this very child counts as not run.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// fusermount3 counts as present when `fusermount3 -V` runs and exits 0.
bool fusermount_found() {
    return run_quietly({"fusermount3", "-V"}) == 0;
}

void detach(const std::filesystem::path& mount) {
    // A lazy unmount (-z) detaches even while files are still open. Without fusermount3 it falls
    // back to umount2 with MNT_DETACH.
    if (run_quietly({"fusermount3", "-u", "-z", mount.string()}) != 0) umount2(mount.c_str(), MNT_DETACH);
}
}  // namespace

bool is_mount_point(const std::filesystem::path& mount) {
    std::error_code error;
    // The path is canonicalised so it can be compared with the resolved absolute mount points that
    // mountinfo lists.
    const std::string wanted = std::filesystem::weakly_canonical(mount, error).string();
    std::ifstream listing("/proc/self/mountinfo");
    for (std::string line; std::getline(listing, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The fifth field of each mountinfo line is the mount point. The file system type is the
        // first field after " - ", so "fuse" matches both "fuse" and "fuse.<name>".
        fields >> id >> parent >> device >> root >> point;
        const size_t separator = line.find(" - ");
        const bool fuse = separator != std::string::npos && line.compare(separator + 3, 4, "fuse") == 0;
        if (fuse && unescape_mountinfo(point) == wanted) return true;
    }
    return false;
}

std::string PowercutMount::unavailable_reason() {
    // VORPANE_POWERCUT_FS is the daemon's path, and it must be executable.
    if (access(VORPANE_POWERCUT_FS, X_OK) != 0) return std::string("powercut_fs is not built: ") + VORPANE_POWERCUT_FS;
    // Opening /dev/fuse read-write proves the device is usable; the descriptor is closed at once.
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    close(fuse);
    // Root can use umount2 directly, so fusermount3 is required only without root.
    if (!fusermount_found() && geteuid() != 0) return "fusermount3 is missing and this is not root";
    return "";
}

bool PowercutMount::absence_allowed() {
    const char* allow = std::getenv("VORPANE_ALLOW_NO_FUSE");
    return allow != nullptr && std::string(allow) == "1";
}

PowercutMount::PowercutMount(const std::filesystem::path& disk, const std::filesystem::path& work,
                             const std::filesystem::path& mount, PowerCut cut, const std::filesystem::path& report)
    : mount_(std::filesystem::absolute(mount)), report_(std::filesystem::absolute(report)) {
    std::error_code none;
    // Several mounts can append to one report file. Its size before this daemon starts marks where
    // this mount's block begins, and report() seeks there; a missing file starts at 0.
    report_offset_ = std::filesystem::exists(report_, none) ? std::filesystem::file_size(report_, none) : 0;
    std::vector<std::string> argv{VORPANE_POWERCUT_FS,
                                  "--disk",
                                  std::filesystem::absolute(disk).string(),
                                  "--work",
                                  std::filesystem::absolute(work).string(),
                                  "--mount",
                                  mount_.string(),
                                  "--report",
                                  report_.string(),
                                  "--mode",
                                  cut.mode == PowerCut::Mode::lose_all ? "lose-all" : "lose-some",
                                  "--seed",
                                  std::to_string(cut.seed)};
    // An at_op of 0 leaves out --cut-at, so the daemon runs without a cut.
    if (cut.at_op != 0) {
        argv.push_back("--cut-at");
        argv.push_back(std::to_string(cut.at_op));
    }
    daemon_ = spawn(argv, false);
    if (daemon_ < 0) {
        error_ = "cannot start powercut_fs";
        return;
    }
    // Polls mountinfo until the mount appears. A daemon that exits meanwhile is reaped and its raw
    // wait status reported. After 10 s the constructor gives up with the daemon still running, and
    // the destructor then stops it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!is_mount_point(mount_)) {
        int status = 0;
        if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            error_ = "powercut_fs ended before mounting (status " + std::to_string(status) + ")";
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = "powercut_fs did not mount " + mount_.string() + " within 10 s";
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

bool PowercutMount::wait_daemon(std::chrono::milliseconds limit) {
    // Once the daemon is reaped (daemon_ is -1), the stored status answers. A daemon that never
    // started leaves daemon_status_ at -1, so the answer is false.
    if (daemon_ < 0) return daemon_status_ == 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polling with WNOHANG bounds the wait by `limit`. On timeout daemon_ stays set, so a later
    // call can still reap the daemon.
    while (waitpid(daemon_, &status, WNOHANG) != daemon_) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    daemon_ = -1;
    // A daemon ended by a signal is recorded as -1, so only a normal exit with status 0 counts as
    // success.
    daemon_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return daemon_status_ == 0;
}

bool PowercutMount::unmount(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // EBUSY while a client still holds a file: wait for it to close rather than detach the mount.
    while (daemon_ >= 0 && is_mount_point(mount_)) {
        // Uses fusermount3 when present, else umount2, and retries every 20 ms. It stops at the
        // first success or at the deadline, and it does not run at all once the mount is gone or
        // the daemon has been reaped.
        const bool done = fusermount_found() ? run_quietly({"fusermount3", "-u", mount_.string()}) == 0
                                             : umount2(mount_.c_str(), 0) == 0;
        if (done || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The rest of the same `limit` goes to waiting for the daemon's exit. It is clamped at zero so
    // that a spent deadline still makes one reaping check.
    return wait_daemon(std::max(left, std::chrono::milliseconds(0)));
}

bool PowercutMount::wait_cut(std::chrono::milliseconds limit) {
    return wait_daemon(limit);
}

PowercutMount::~PowercutMount() {
    // Shutdown escalates in three steps: a clean unmount within 2 s, then a lazy detach with 5 s
    // for the daemon to exit, then SIGKILL and a blocking reap. No live daemon or zombie outlives
    // the object.
    if (daemon_ >= 0 && !unmount(std::chrono::seconds(2))) {
        detach(mount_);
        if (!wait_daemon(std::chrono::seconds(5))) {
            kill(daemon_, SIGKILL);
            waitpid(daemon_, nullptr, 0);
            daemon_ = -1;
        }
    }
    // This also runs when the constructor failed or the daemon was already reaped.
    if (is_mount_point(mount_)) detach(mount_);  // a daemon that died without unmounting
}

std::string PowercutMount::report() const {
    std::ifstream file(report_, std::ios::binary);
    // Reads only this mount's block, starting at the offset taken in the constructor.
    file.seekg(static_cast<std::streamoff>(report_offset_));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

uint64_t PowercutMount::ops_counted() const {
    std::smatch match;
    const std::string text = report();
    // The count line must start the text or follow a newline, and must end with a newline, so a
    // line still being written does not match; without a match the result is 0.
    static const std::regex ops("(^|\n)ops counted: ([0-9]+)\n");
    return std::regex_search(text, match, ops) ? std::stoull(match[2]) : 0;
}

std::string PowercutMount::cut_line() const {
    std::smatch match;
    const std::string text = report();
    // Returns the "cut at op ..." line without its newline, or an empty string when the report
    // holds none.
    static const std::regex cut("(^|\n)(cut at op [^\n]*)\n");
    return std::regex_search(text, match, cut) ? match[2].str() : "";
}

void PowercutFolder::SetUp() {
    // The base SetUp provides `dir`, which all four paths below are built on.
    WorkFolder::SetUp();
    disk = dir / "disk";
    work = dir / "work";
    mnt = dir / "mnt";
    report_file = dir / "powercut-report.txt";
    for (const auto& folder : {disk, work, mnt}) std::filesystem::create_directories(folder);
    // When powercut_fs cannot mount, the test is skipped only if VORPANE_ALLOW_NO_FUSE=1 and
    // failed otherwise. GTEST_SKIP and FAIL both return from SetUp.
    if (const std::string why = PowercutMount::unavailable_reason(); !why.empty()) {
        if (PowercutMount::absence_allowed()) GTEST_SKIP() << why;
        FAIL() << why << " (VORPANE_ALLOW_NO_FUSE=1 skips the power-cut tests instead)";
    }
}

void PowercutFolder::TearDown() {
    // A mount left by a failed test would let remove_all reach through it.
    if (is_mount_point(mnt)) detach(mnt);
    WorkFolder::TearDown();
}

}  // namespace vorpane::e2e
