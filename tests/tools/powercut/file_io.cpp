// file_io.cpp: copy_file_range first (no bytes through user space, a reflink where the file system
// has them), pread/pwrite where the kernel refuses it between file systems.
#include "tests/tools/powercut/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace powercut {

// Tries an unnamed O_TMPFILE first and falls back to a named file only when errno shows the file
// system or kernel lacks that flag (EOPNOTSUPP, EISDIR, EINVAL); any other openat failure is
// returned as -1 with its errno.
int make_scratch_file(int dir_fd) {
    const int fd = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // File systems without O_TMPFILE: a named file removed at once has the same life.
    static unsigned serial = 0;
    // Each name joins the process id with a serial that is static, so later calls keep counting;
    // O_EXCL makes an existing name fail with EEXIST, which moves on to the next serial, for at
    // most 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = ".powercut-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        const int named = openat(dir_fd, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (named >= 0) {
            // The open descriptor keeps the data alive once the name is gone; unlinkat's result is
            // not checked.
            unlinkat(dir_fd, name.c_str(), 0);
            return named;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// pwrite may write fewer bytes than asked, so the pointer, remaining length and offset all advance
// by each result until nothing is left.
bool write_all_at(int fd, const void* data, size_t length, uint64_t offset) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t done = pwrite(fd, bytes, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        // A result of 0 also gives false, since retrying it would make no progress.
        if (done <= 0) return false;
        bytes += done;
        length -= static_cast<size_t>(done);
        offset += static_cast<uint64_t>(done);
    }
    return true;
}

namespace {
// One static 1 MiB buffer serves every call, and copies go in chunks of at most that size; pread
// returning 0 marks the source's end, so the count can fall short, e.g. 3 MiB asked with 2.5 MiB
// left returns 2.5 MiB.
int64_t copy_through_buffer(int in_fd, uint64_t in_offset, int out_fd, uint64_t out_offset, uint64_t length) {
    static std::vector<char> buffer(1 << 20);
    uint64_t copied = 0;
    while (copied < length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - copied));
        const ssize_t got = pread(in_fd, buffer.data(), want, static_cast<off_t>(in_offset + copied));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        if (!write_all_at(out_fd, buffer.data(), static_cast<size_t>(got), out_offset + copied)) return -1;
        copied += static_cast<uint64_t>(got);
    }
    return static_cast<int64_t>(copied);
}
}  // namespace

int64_t copy_range(int in_fd, uint64_t in_offset, int out_fd, uint64_t out_offset, uint64_t length) {
    uint64_t copied = 0;
    while (copied < length) {
        // Both positions are recomputed from `copied` on each pass instead of being carried over
        // from the kernel's updates.
        loff_t from = static_cast<loff_t>(in_offset + copied), to = static_cast<loff_t>(out_offset + copied);
        const ssize_t done = copy_file_range(in_fd, &from, out_fd, &to, length - copied, 0);
        if (done < 0 && errno == EINTR) continue;
        // Where copy_file_range is refused, the buffer copy finishes only the rest, and its count
        // is added to what the kernel already copied.
        if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            const int64_t rest =
                copy_through_buffer(in_fd, in_offset + copied, out_fd, out_offset + copied, length - copied);
            return rest < 0 ? -1 : static_cast<int64_t>(copied) + rest;
        }
        if (done < 0) return -1;
        // 0 bytes means the source ended, so fewer than `length` bytes come back.
        if (done == 0) break;
        copied += static_cast<uint64_t>(done);
    }
    return static_cast<int64_t>(copied);
}

int64_t file_size(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

}  // namespace powercut
