// sharing_test.cpp: what clients sharing files on the mount rely on: appends from several handles and
// processes all land at the end, and flock and POSIX locks exclude each other across processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/powercut/scripted_run.hpp"

namespace vorpane::e2e {
namespace {

class Sharing : public PowercutFolder {};

// Both handles are O_APPEND on the same file, so each write lands at the current end. The expected
// text is "start\n" followed by alternating "first i" and "second i" lines for i from 0 to 9.
TEST_F(Sharing, AppendsFromTwoHandlesInterleaveAtTheEnd) {
    reset_folder(disk, {{"log", "start\n"}});
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::string path = (mnt / "log").string();
    const int first = open(path.c_str(), O_WRONLY | O_APPEND), second = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    std::string expected = "start\n";
    for (int i = 0; i < 10; ++i) {
        const std::string one = "first " + std::to_string(i) + "\n", two = "second " + std::to_string(i) + "\n";
        ASSERT_EQ(write(first, one.data(), one.size()), static_cast<ssize_t>(one.size()));
        ASSERT_EQ(write(second, two.data(), two.size()), static_cast<ssize_t>(two.size()));
        expected += one + two;
    }
    close(first);
    close(second);
    EXPECT_EQ(read_file(mnt / "log"), expected);
    // The disk copy is checked only after a clean unmount, because that is when the mount is ended
    // without a cut.
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(read_file(disk / "log"), expected);
}

TEST_F(Sharing, AppendsFromTwoProcessesLoseNothing) {
    reset_folder(disk, {{"log", ""}});
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const int lines_each = 300;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t child = fork();
        // The child leaves by _exit, so the parent's atexit handlers and stdio buffers are not run
        // twice from the forked copy.
        if (child == 0) {
            const int fd = open((mnt / "log").c_str(), O_WRONLY | O_APPEND);
            for (int i = 0; i < lines_each; ++i) {
                char line[32];
                const int length = std::snprintf(line, sizeof line, "writer %d line %04d\n", writer, i);
                // A failed open or a short write makes the child exit with status 1, which the
                // parent's EXPECT on the exit status reports.
                if (fd < 0 || write(fd, line, static_cast<size_t>(length)) != length) _exit(1);
            }
            _exit(0);
        }
        writers.push_back(child);
    }
    for (const pid_t child : writers) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every line whole, each writer's lines in its own order, none lost.
    const std::string text = read_file(mnt / "log");
    int next[2] = {0, 0};
    // Each line must end in a newline and parse as writer and number. next[writer] must equal the
    // number read, so a writer's lines appear in order with none duplicated or skipped. The final
    // counts then rule out lost lines.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        int writer = -1, line = -1;
        ASSERT_EQ(std::sscanf(text.substr(start, end - start).c_str(), "writer %d line %d", &writer, &line), 2)
            << text.substr(start, end - start);
        ASSERT_TRUE(writer == 0 || writer == 1);
        EXPECT_EQ(line, next[writer]++);
        start = end + 1;
    }
    EXPECT_EQ(next[0], lines_each);
    EXPECT_EQ(next[1], lines_each);
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(read_file(disk / "log"), text);
}

enum class LockCall { flock, fcntl };

// Neither call waits: flock uses LOCK_NB and fcntl uses F_SETLK. The zeroed struct leaves l_start
// and l_len at 0, which for POSIX locks covers the whole file.
bool try_exclusive(int fd, LockCall call) {
    if (call == LockCall::flock) return flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &whole) == 0;
}

void unlock(int fd, LockCall call) {
    if (call == LockCall::flock) {
        flock(fd, LOCK_UN);
        return;
    }
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &whole);
}

// Whether another process gets the exclusive lock on `path` at once.
bool other_process_gets_lock(const std::filesystem::path& path, LockCall call) {
    // The child opens its own descriptor, so it contends with the parent's lock as a separate
    // process. It exits at once, which releases any lock it took, so one probe does not affect the
    // next.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDWR);
        _exit(fd >= 0 && try_exclusive(fd, call) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Locks : public PowercutFolder, public ::testing::WithParamInterface<LockCall> {};

TEST_P(Locks, ExclusiveLockKeepsOtherProcessesOut) {
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::filesystem::path path = mnt / "calvorl.chk";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The parent's lock is taken first; the first probe must then fail and, after unlock, the
    // second must succeed.
    ASSERT_TRUE(try_exclusive(fd, GetParam()));
    EXPECT_FALSE(other_process_gets_lock(path, GetParam()));
    unlock(fd, GetParam());
    EXPECT_TRUE(other_process_gets_lock(path, GetParam()));
    close(fd);
    ASSERT_TRUE(powercut.unmount());
    // Over the whole mount exactly one op is expected, the O_CREAT open. The lock calls and the
    // children's opens of the existing file add none.
    EXPECT_EQ(powercut.ops_counted(), 1u) << "locks are no ops; the create is";
}

INSTANTIATE_TEST_SUITE_P(Calls, Locks, ::testing::Values(LockCall::flock, LockCall::fcntl),
                         [](const ::testing::TestParamInfo<LockCall>& param) {
                             // Instance names are just "flock" and "fcntl", one per LockCall
                             // value.
                             return std::string(param.param == LockCall::flock ? "flock" : "fcntl");
                         });

}  // namespace
}  // namespace vorpane::e2e
