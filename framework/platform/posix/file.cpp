// file.cpp: POSIX descriptors behind the File class; short writes and EINTR are retried here so
// callers see only "all written" or a failure.
#include "framework/platform/file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace vorpane::platform {

namespace {
// The descriptor a File holds in its handle.
int fd(NativeHandle handle) { return static_cast<int>(handle); }
}  // namespace

// Closes any descriptor this File already holds, so reopening never leaks one. Each mode maps to
// open flags, and the system's umask filters 0666. O_CLOEXEC keeps the descriptor out of programs
// this process starts.
bool File::open(const char* path, OpenMode mode) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::read: flags |= O_RDONLY; break;
        case OpenMode::append: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
        case OpenMode::update: flags |= O_RDWR; break;
        case OpenMode::create_rw: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case OpenMode::create_write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OpenMode::create_new: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    int opened;
    // A signal arriving during the open makes it fail with EINTR, so the call is repeated until it
    // succeeds or fails for another reason.
    do {
        opened = ::open(path, flags, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened >= 0) {
        handle_ = opened;
        struct stat info{};
        // POSIX lets a folder be opened read-only, so a folder is closed and refused here. errno
        // then reads EISDIR, including when fstat failed.
        if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {
            close();
            errno = EISDIR;
        }
    }
    return is_open();
}

void File::close() {
    // The counts are reset too, so a reopened File never serves bytes read ahead from the old
    // descriptor.
    if (is_open()) std::ignore = ::close(fd(handle_));  // nothing is buffered, so nothing can be lost here
    handle_ = kNoHandle;
    buffered_ = consumed_ = 0;
}

int64_t File::size() const {
    struct stat info{};
    if (!is_open() || fstat(fd(handle_), &info) != 0) return -1;
    return info.st_size;
}

// The kernel offset runs ahead of the caller by the bytes read into buffer_ but not yet handed
// out. For example, after one refill of 4096 bytes with 10 consumed, lseek reports 4096 and this
// returns 10.
int64_t File::position() const {
    if (!is_open()) return -1;
    const off_t at = lseek(fd(handle_), 0, SEEK_CUR);
    if (at < 0) return -1;
    return static_cast<int64_t>(at) - static_cast<int64_t>(buffered_ - consumed_);
}

// Moves the kernel offset back to the caller's logical position. Any call that uses that offset
// after read_byte needs this, or it would skip the read-ahead bytes.
void File::drop_read_buffer() {
    if (buffered_ != consumed_) {
        std::ignore = lseek(fd(handle_), -static_cast<off_t>(buffered_ - consumed_), SEEK_CUR);
    }
    buffered_ = consumed_ = 0;
}

bool File::seek(int64_t offset) {
    if (!is_open() || offset < 0) return false;
    // The buffered bytes belong to the old position, so they are discarded before moving.
    buffered_ = consumed_ = 0;
    return lseek(fd(handle_), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// Refills the whole buffer only when it is used up. It returns -1 at the end of the file, on an
// error, or when the File is closed.
int File::read_byte() {
    if (consumed_ == buffered_) {
        if (!is_open()) return -1;
        ssize_t got;
        do {
            got = ::read(fd(handle_), buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return -1;
        buffered_ = static_cast<size_t>(got);
        consumed_ = 0;
    }
    return buffer_[consumed_++];
}

namespace {
// Whether `call()` (a system call returning 0 on success) succeeded, retried while a signal interrupts it.
template <typename Call>
bool succeeds(Call call) {
    int result;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Repeats `step(done)` (a read or write of the bytes from `done` on) until `count` bytes are through,
// an interrupted call retried; returns the bytes done, fewer at the end of a file or on an error.
template <typename Step>
size_t transfer(size_t count, Step step) {
    size_t done = 0;
    while (done < count) {
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        done += static_cast<size_t>(moved);
    }
    return done;
}
}  // namespace

size_t File::read(void* buffer, size_t count) {
    if (!is_open()) return 0;
    drop_read_buffer();
    auto* out = static_cast<unsigned char*>(buffer);
    // Returns fewer than count bytes only at the end of the file or on an error.
    return transfer(count, [&](size_t done) { return ::read(fd(handle_), out + done, count - done); });
}

bool File::read_at(int64_t offset, void* buffer, size_t count) {
    if (!is_open()) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    // pread leaves the descriptor's offset alone, so the read buffer stays valid. The result is
    // true only when all count bytes arrived.
    return transfer(count, [&](size_t done) {
               return ::pread(fd(handle_), out + done, count - done, static_cast<off_t>(offset + done));
           }) == count;
}

bool File::write(const void* data, size_t count) {
    if (!is_open()) return false;
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    // Either every byte is written or the result is false. A partial write may still have reached
    // the file.
    return transfer(count, [&](size_t done) { return ::write(fd(handle_), in + done, count - done); }) == count;
}

bool File::write_at(int64_t offset, const void* data, size_t count) {
    if (!is_open() || offset < 0) return false;
    // pwrite does not move the offset, but it may overwrite bytes already buffered. Dropping the
    // buffer makes the next read_byte fetch them again.
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    return transfer(count, [&](size_t done) {
               return ::pwrite(fd(handle_), in + done, count - done, static_cast<off_t>(offset + done));
           }) == count;
}

bool File::truncate_here() {
    // Cuts at the logical position, not the kernel offset, so bytes read ahead past the caller are
    // cut as well.
    const int64_t at = position();
    return at >= 0 && ftruncate(fd(handle_), static_cast<off_t>(at)) == 0;
}

bool File::truncate_at(int64_t length) {
    if (!is_open() || length < 0) return false;
    drop_read_buffer();
    return succeeds([&] { return ftruncate(fd(handle_), static_cast<off_t>(length)); });
}

bool File::sync_data() {
    if (!is_open()) return false;
    // fdatasync writes the data, and the metadata needed to read it back, to the device.
    return succeeds([&] { return fdatasync(fd(handle_)); });
}

bool File::lock_shared() {
    if (!is_open()) return false;
    // Waits while another open file holds the lock exclusively.
    return succeeds([&] { return flock(fd(handle_), LOCK_SH); });
}

bool File::try_lock_exclusive() {
    if (!is_open()) return false;
    // LOCK_NB makes this return false at once when another holder has the lock, instead of
    // waiting.
    return succeeds([&] { return flock(fd(handle_), LOCK_EX | LOCK_NB); });
}

bool File::is_at(const char* path) const {
    struct stat opened{};
    struct stat named{};
    // Compares device and inode, so the result is false once the path names a different file, for
    // example after a rename over it or a removal.
    return is_open() && fstat(fd(handle_), &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool rename_file(const char* from, const char* to) { return ::rename(from, to) == 0; }

bool sync_folder_of(const char* path) {
    // The folder is the text before the last slash: "a/b" gives "a", "/b" gives "/", and "b" with
    // no slash gives ".".
    const char* slash = std::strrchr(path, '/');
    char folder[4096];
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (length >= sizeof folder) return false;
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Syncing the folder's descriptor makes renames and creations in it durable.
    const bool synced = succeeds([&] { return fsync(fd); });
    std::ignore = ::close(fd);
    return synced;
}

bool sync_file_system_of(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // syncfs flushes every file system buffer for the whole file system that holds path, not only
    // one file.
    const bool synced = succeeds([&] { return syncfs(fd); });
    std::ignore = ::close(fd);
    return synced;
}

}  // namespace vorpane::platform
