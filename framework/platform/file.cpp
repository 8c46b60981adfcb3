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

// Delegates to the move assignment, which closes this new object's descriptor before taking the
// other's.
File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        // The whole read-ahead moves with the descriptor, so bytes read ahead but not yet consumed
        // are not lost; the source is then left closed, and its destructor closes nothing.
        std::memcpy(buffer_, other.buffer_, sizeof buffer_);
        buffered_ = other.buffered_;
        consumed_ = other.consumed_;
        other.fd_ = -1;
        other.buffered_ = other.consumed_ = 0;
    }
    return *this;
}

bool File::open(const char* path, OpenMode mode) {
    close();
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::read: flags |= O_RDONLY; break;
        case OpenMode::append: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
        case OpenMode::update: flags |= O_RDWR; break;
        case OpenMode::create_rw: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case OpenMode::create_write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OpenMode::create_new: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    do {
        fd_ = ::open(path, flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) {
        struct stat info{};
        // A directory opens for reading on POSIX, so it is refused here; errno is set after
        // close(), which could change it.
        if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
            close();
            errno = EISDIR;
        }
    }
    return fd_ >= 0;
}

void File::close() {
    if (fd_ >= 0) std::ignore = ::close(fd_);  // nothing is buffered, so nothing can be lost here
    fd_ = -1;
    // Clearing the counters keeps a reopened file from serving the old file's read-ahead.
    buffered_ = consumed_ = 0;
}

int64_t File::size() const {
    struct stat info{};
    if (fd_ < 0 || fstat(fd_, &info) != 0) return -1;
    return info.st_size;
}

int64_t File::position() const {
    if (fd_ < 0) return -1;
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    // The kernel offset runs ahead of the caller by the unread buffered bytes: after a 512-byte
    // fill with 10 bytes consumed, lseek says 512 and this returns 10.
    return static_cast<int64_t>(at) - static_cast<int64_t>(buffered_ - consumed_);
}

void File::drop_read_buffer() {
    if (buffered_ != consumed_) {
        // Moves the kernel offset back over the unread bytes, so the next plain read or write
        // lands at position().
        std::ignore = lseek(fd_, -static_cast<off_t>(buffered_ - consumed_), SEEK_CUR);
    }
    buffered_ = consumed_ = 0;
}

bool File::seek(int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    // An absolute seek needs no step back over the buffer, only its counters cleared.
    buffered_ = consumed_ = 0;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int File::read_byte() {
    if (consumed_ == buffered_) {
        if (fd_ < 0) return -1;
        ssize_t got;
        do {
            got = ::read(fd_, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        // End of file and a read error both give -1; a byte is returned as 0 to 255, so it never
        // looks like -1.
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
        // A read returning 0 is the end of the file; any error but EINTR ends the loop short.
        if (moved <= 0) break;
        done += static_cast<size_t>(moved);
    }
    return done;
}
}  // namespace

size_t File::read(void* buffer, size_t count) {
    if (fd_ < 0) return 0;
    // Without this, an unbuffered read would skip the bytes still in the read-ahead.
    drop_read_buffer();
    auto* out = static_cast<unsigned char*>(buffer);
    return transfer(count, [&](size_t done) { return ::read(fd_, out + done, count - done); });
}

bool File::read_at(int64_t offset, void* buffer, size_t count) {
    if (fd_ < 0) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    // pread takes its own offset, so the read-ahead and the position stay as they are.
    return transfer(count, [&](size_t done) {
               return ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
           }) == count;
}

bool File::write(const void* data, size_t count) {
    if (fd_ < 0) return false;
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    return transfer(count, [&](size_t done) { return ::write(fd_, in + done, count - done); }) == count;
}

bool File::write_at(int64_t offset, const void* data, size_t count) {
    if (fd_ < 0 || offset < 0) return false;
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    return transfer(count, [&](size_t done) {
               return ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
           }) == count;
}

bool File::write_text(std::string_view text) {
    char chunk[4096];
    while (!text.empty()) {
        // Leave room for one CR LF pair so a chunk never ends between CR and LF.
        size_t take = 0;
        size_t out = 0;
        // Stopping once fewer than two bytes are left keeps room for CR LF, so a chunk never ends
        // between them; a chunk is at most 4096 bytes.
        while (take < text.size() && out + 2 <= sizeof chunk) {
            if (text[take] == '\n') chunk[out++] = '\r';
            chunk[out++] = text[take++];
        }
        if (!write(chunk, out)) return false;
        // Drops only the characters whose bytes were written, however many CR bytes were added.
        text.remove_prefix(take);
    }
    return true;
}

bool File::truncate_here() {
    const int64_t at = position();
    // position() is -1 for a closed file, so ftruncate is never called on it.
    return at >= 0 && ftruncate(fd_, static_cast<off_t>(at)) == 0;
}

bool File::truncate_at(int64_t length) {
    if (fd_ < 0 || length < 0) return false;
    drop_read_buffer();
    return succeeds([&] { return ftruncate(fd_, static_cast<off_t>(length)); });
}

bool File::sync_data() {
    if (fd_ < 0) return false;
    return succeeds([&] { return fdatasync(fd_); });
}

bool File::lock_shared() {
    if (fd_ < 0) return false;
    return succeeds([&] { return flock(fd_, LOCK_SH); });
}

bool File::try_lock_exclusive() {
    if (fd_ < 0) return false;
    // LOCK_NB makes flock fail at once, not wait, when another holder has the lock.
    return succeeds([&] { return flock(fd_, LOCK_EX | LOCK_NB); });
}

bool File::is_at(const char* path) const {
    struct stat opened{};
    struct stat named{};
    // The same device and inode: a path deleted and made again names another inode, so this turns
    // false.
    return fd_ >= 0 && fstat(fd_, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

size_t to_crlf(std::string_view text, char* out, size_t capacity) {
    size_t length = 0;
    for (const char c : text) {
        const size_t need = c == '\n' ? 2 : 1;
        // Stops at the first character that does not fit, so a "\n" is never cut from its CR; no
        // terminating zero is written. Capacity 3 and "ab\n" give "ab", length 2.
        if (length + need > capacity) break;
        if (c == '\n') out[length++] = '\r';
        out[length++] = c;
    }
    return length;
}

bool file_opens(const char* path) {
    File probe;
    // A directory does not count, as open refuses it.
    return probe.open(path, OpenMode::read);
}

bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool rename_file(const char* from, const char* to) { return ::rename(from, to) == 0; }

bool sync_folder_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    char folder[4096];
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        // "a/b/c.log" gives "a/b", "/c.log" gives "/", and a bare name gives "." above.
        const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (length >= sizeof folder) return false;
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // fsync of the directory itself is what puts its entries on the disk.
    const bool synced = succeeds([&] { return fsync(fd); });
    std::ignore = ::close(fd);
    return synced;
}

}  // namespace vorpane::platform
