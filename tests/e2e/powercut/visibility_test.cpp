// visibility_test.cpp: the mount behaves as a page cache over the disk: every change shows at once to
// every client, the disk folder changes only by syncs, and a clean unmount writes everything. Also
// what clients detect replacement by (st_ino), the table links, and requests it does not support.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/e2e/powercut/scripted_run.hpp"

namespace vorpane::e2e {
namespace {

// Checks, with a default PowerCut so the power never fails, that the mount acts as a cache over
// the disk folder. Each test fills disk, mounts it at mnt, and works only through mnt. Unmount is
// the one step the tests wait for before changes reach disk. The tests cover three things: that
// writes, truncation, renames and removals show at once, that an open handle outlives its name,
// and that st_ino follows the file. They also check that links to tables kept outside disk stay in
// place, and that refused requests set errno and leave the mount usable.
class Visibility : public PowercutFolder {};

TEST_F(Visibility, ChangesShowAtOnceAndACleanUnmountKeepsThem) {
    const FolderFiles before = {{"a", "disk content"}, {"b", "to be replaced"}, {"c", "to be removed"}};
    reset_folder(disk, before);
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    EXPECT_EQ(regular_files(mnt), before);

    // Two separate descriptors on one file, so anything written through writer must be seen
    // through reader with no sync or close in between.
    const int writer = open((mnt / "a").c_str(), O_RDWR), reader = open((mnt / "a").c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(pwrite(writer, "DISK", 4, 0), 4);
    // "disk content" is 12 bytes: "DISK" overwrites bytes 0 to 3 and "+grown" at offset 12 appends
    // 6 more, giving the 18 bytes "DISK content+grown" checked below.
    ASSERT_EQ(pwrite(writer, "+grown", 6, 12), 6);
    char seen[32] = {};
    EXPECT_EQ(pread(reader, seen, sizeof seen, 0), 18);
    EXPECT_EQ(std::string(seen, 18), "DISK content+grown");
    struct stat st {};
    ASSERT_EQ(stat((mnt / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 18);
    // Truncating to 10 leaves "DISK conte", the content expected for a after the renames.
    ASSERT_EQ(ftruncate(writer, 10), 0);
    ASSERT_EQ(stat((mnt / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 10);
    close(writer);
    close(reader);
    write_file(mnt / "new", "fresh");
    // Renaming over the existing b replaces its content with "fresh", and unlinking c drops it, so
    // only a and b remain in the listing.
    ASSERT_EQ(rename((mnt / "new").c_str(), (mnt / "b").c_str()), 0);
    ASSERT_EQ(unlink((mnt / "c").c_str()), 0);

    const FolderFiles shown = regular_files(mnt);
    EXPECT_EQ(shown, (FolderFiles{{"a", "DISK conte"}, {"b", "fresh"}}));
    // Comparing disk before and after the unmount shows that only the unmount moved the changes
    // there, and work must be empty once the daemon is gone.
    EXPECT_EQ(regular_files(disk), before) << "nothing was synced";
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(regular_files(disk), shown);
    EXPECT_EQ(regular_files(work), FolderFiles{}) << "scratch files outlived the daemon";
}

TEST_F(Visibility, RemovedFileStaysUsableThroughItsHandle) {
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::filesystem::path path = mnt / "temp";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    // After the name is gone, the descriptor still reads and writes: 3 bytes before plus 3 after
    // give size 6, with st_nlink 0.
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(write(fd, "def", 3), 3);
    char seen[8] = {};
    EXPECT_EQ(pread(fd, seen, sizeof seen, 0), 6);
    EXPECT_EQ(std::string(seen, 6), "abcdef");
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, 6);
    // fsync of a file with no name must succeed yet leave nothing behind, so disk stays empty
    // after unmount.
    ASSERT_EQ(fsync(fd), 0);
    close(fd);
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(regular_files(disk), FolderFiles{});
}

TEST_F(Visibility, InodeNumbersFollowTheFileNotTheName) {
    reset_folder(disk, {{"record", "one"}});
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::filesystem::path record = mnt / "record", moved = mnt / "moved";
    const int fd = open(record.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // fstat of the open descriptor and two stats by name must agree on st_ino and st_dev before
    // the rename.
    struct stat open_file {
    }, by_name{}, again{};
    ASSERT_EQ(fstat(fd, &open_file), 0);
    ASSERT_EQ(stat(record.c_str(), &by_name), 0);
    ASSERT_EQ(stat(record.c_str(), &again), 0);
    EXPECT_EQ(by_name.st_ino, open_file.st_ino);
    EXPECT_EQ(again.st_ino, by_name.st_ino);
    EXPECT_EQ(by_name.st_dev, open_file.st_dev);
    ASSERT_EQ(rename(record.c_str(), moved.c_str()), 0);
    ASSERT_EQ(stat(moved.c_str(), &by_name), 0);
    EXPECT_EQ(by_name.st_ino, open_file.st_ino);
    // Another file renamed over the name is another file.
    write_file(mnt / "replacement", "two");
    ASSERT_EQ(rename((mnt / "replacement").c_str(), moved.c_str()), 0);
    ASSERT_EQ(stat(moved.c_str(), &by_name), 0);
    // The inode seen under moved is now the replacement's, so it differs from the one still open
    // through fd.
    EXPECT_NE(by_name.st_ino, open_file.st_ino);
    close(fd);
}

TEST_F(Visibility, SymbolicLinksShowTheirTargetsAndStay) {
    // The target lies in dir, outside disk, so the mount must show an absolute symlink and follow
    // it for reads.
    const std::filesystem::path table = dir / "prime32.dat";
    write_file(table, "table bytes");
    std::filesystem::create_symlink(table, disk / "prime32.dat");
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::filesystem::path link = mnt / "prime32.dat";
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), table);
    EXPECT_EQ(read_file(link), "table bytes");
    // Removing or renaming the link is refused, and after unmount the link on disk is unchanged.
    EXPECT_NE(unlink(link.c_str()), 0);
    EXPECT_NE(rename(link.c_str(), (mnt / "elsewhere").c_str()), 0);
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(std::filesystem::read_symlink(disk / "prime32.dat"), table);
}

// Pairs a label for failure messages with a request made against the mount root.
struct Unsupported {
    const char* what;
    std::function<int(const std::filesystem::path& mount)> call;  // -1 with errno on refusal
};

TEST_F(Visibility, UnsupportedRequestsFailWithAnErrnoAndTheMountStaysUsable) {
    reset_folder(disk, {{"a", "a"}});
    PowercutMount powercut(disk, work, mnt, PowerCut{}, report_file);
    ASSERT_TRUE(powercut.mounted()) << powercut.error();
    const std::vector<Unsupported> calls = {
        {"mkdir", [](const auto& m) { return mkdir((m / "sub").c_str(), 0755); }},
        {"rmdir", [](const auto& m) { return rmdir((m / "a").c_str()); }},
        {"symlink", [](const auto& m) { return symlink("/etc/hostname", (m / "link").c_str()); }},
        {"link", [](const auto& m) { return link((m / "a").c_str(), (m / "b").c_str()); }},
        {"chmod", [](const auto& m) { return chmod((m / "a").c_str(), 0600); }},
        {"mkfifo", [](const auto& m) { return mkfifo((m / "fifo").c_str(), 0644); }},
        {"setxattr", [](const auto& m) { return setxattr((m / "a").c_str(), "user.x", "1", 1, 0); }},
    };
    for (const Unsupported& unsupported : calls) {
        // Cleared before each call, so a nonzero errno can only come from that call.
        errno = 0;
        EXPECT_EQ(unsupported.call(mnt), -1) << unsupported.what;
        EXPECT_NE(errno, 0) << unsupported.what;
    }
    // After every refusal, statvfs must still answer and a write-then-read round trip and clean
    // unmount must still work.
    struct statvfs space {};
    ASSERT_EQ(statvfs(mnt.c_str(), &space), 0);
    EXPECT_GT(space.f_bsize, 0u);
    EXPECT_GT(space.f_blocks, 0u);
    write_file(mnt / "a", "still works");
    EXPECT_EQ(read_file(mnt / "a"), "still works");
    ASSERT_TRUE(powercut.unmount());
    EXPECT_EQ(regular_files(disk), (FolderFiles{{"a", "still works"}}));
}

}  // namespace
}  // namespace vorpane::e2e
