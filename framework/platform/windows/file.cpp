// file.cpp: Win32 file handles behind the File class. Every file is binary (the text files already
// hold CR LF) and shared for reading, writing and deleting, so that a job can delete the break-point
// file it holds and rename over files that others have open, as it does on POSIX. Failures leave the
// errno value the POSIX build would, so callers tell a missing file from any other failure the same way.
#include "framework/platform/file.hpp"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <tuple>

namespace vorpane::platform {

namespace {
HANDLE handle_of(NativeHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value of the last Win32 error: what the callers look at (ENOENT, EEXIST) and what a
// disk full or a read-only file gives on POSIX.
void set_errno_from_last_error() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: errno = ENOENT; break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_WRITE_PROTECT: errno = EACCES; break;
        case ERROR_LOCK_VIOLATION: errno = EWOULDBLOCK; break;
        default: errno = EIO; break;
    }
}

// The advisory lock is one byte far beyond any data: Windows byte-range locks are mandatory, and a
// shared lock on the data would refuse the holder's own writes (the result file is appended to under
// one) and an exclusive one others' reads. Locks past the end of a file are allowed.
constexpr DWORD kLockOffsetLow = 0;
constexpr DWORD kLockOffsetHigh = 0x40000000;  // 2^62

OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

OVERLAPPED lock_place() {
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    return place;
}

// At most this much per ReadFile or WriteFile, whose counts are 32-bit.
constexpr size_t kMaxTransfer = 1u << 30;

// The file pointer, or -1.
int64_t pointer_of(HANDLE h) {
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(h, LARGE_INTEGER{}, &at, FILE_CURRENT)) return -1;
    return at.QuadPart;
}

bool set_pointer(HANDLE h, int64_t offset, DWORD from = FILE_BEGIN) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return SetFilePointerEx(h, distance, nullptr, from) != 0;
}

// A positioned transfer through ReadFile or WriteFile with an OVERLAPPED offset on a handle opened
// for synchronous use. Such a call moves the file pointer to its end, so the pointer is put back:
// positioned reads and writes leave the position as it was, as pread and pwrite do.
template <typename Step>
size_t transfer_at(HANDLE h, uint64_t offset, size_t count, Step step) {
    const int64_t saved = pointer_of(h);
    size_t done = 0;
    while (done < count) {
        const DWORD ask = static_cast<DWORD>(count - done < kMaxTransfer ? count - done : kMaxTransfer);
        OVERLAPPED place = at_offset(offset + done);
        DWORD moved = 0;
        if (!step(done, ask, &moved, &place) || moved == 0) break;
        done += moved;
    }
    const DWORD error = GetLastError();
    if (saved >= 0) set_pointer(h, saved);
    SetLastError(error);
    return done;
}
}  // namespace

bool File::open(const char* path, OpenMode mode) {
    close();
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case OpenMode::read: break;
        case OpenMode::append:
            // Appending without the right to write data: every write lands at the end of the file,
            // whatever others appended, in one step, as O_APPEND; the pointer is left after it.
            access = (FILE_GENERIC_WRITE & ~FILE_WRITE_DATA) | FILE_READ_ATTRIBUTES;
            disposition = OPEN_ALWAYS;
            break;
        case OpenMode::update: access = GENERIC_READ | GENERIC_WRITE; break;
        case OpenMode::create_rw:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::create_write:
            access = GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::create_new:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
    }
    // Not inherited by child processes (no security attributes), as O_CLOEXEC on POSIX.
    const HANDLE h = CreateFileA(path, access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesA(path);
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
        } else {
            SetLastError(error);
            set_errno_from_last_error();
        }
        return false;
    }
    handle_ = reinterpret_cast<NativeHandle>(h);
    return true;
}

void File::close() {
    if (is_open()) CloseHandle(handle_of(handle_));  // nothing is buffered, so nothing can be lost here
    handle_ = kNoHandle;
    buffered_ = consumed_ = 0;
}

int64_t File::size() const {
    LARGE_INTEGER size{};
    if (!is_open() || !GetFileSizeEx(handle_of(handle_), &size)) return -1;
    return size.QuadPart;
}

int64_t File::position() const {
    if (!is_open()) return -1;
    const int64_t at = pointer_of(handle_of(handle_));
    if (at < 0) return -1;
    return at - static_cast<int64_t>(buffered_ - consumed_);
}

void File::drop_read_buffer() {
    if (buffered_ != consumed_) {
        set_pointer(handle_of(handle_), -static_cast<int64_t>(buffered_ - consumed_), FILE_CURRENT);
    }
    buffered_ = consumed_ = 0;
}

bool File::seek(int64_t offset) {
    if (!is_open() || offset < 0) return false;
    buffered_ = consumed_ = 0;
    return set_pointer(handle_of(handle_), offset);
}

int File::read_byte() {
    if (consumed_ == buffered_) {
        if (!is_open()) return -1;
        DWORD got = 0;
        if (!ReadFile(handle_of(handle_), buffer_, sizeof buffer_, &got, nullptr) || got == 0) return -1;
        buffered_ = got;
        consumed_ = 0;
    }
    return buffer_[consumed_++];
}

size_t File::read(void* buffer, size_t count) {
    if (!is_open()) return 0;
    drop_read_buffer();
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const DWORD ask = static_cast<DWORD>(count - done < kMaxTransfer ? count - done : kMaxTransfer);
        DWORD got = 0;
        if (!ReadFile(handle_of(handle_), out + done, ask, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

bool File::read_at(int64_t offset, void* buffer, size_t count) {
    if (!is_open() || offset < 0) return false;
    auto* out = static_cast<unsigned char*>(buffer);
    const HANDLE h = handle_of(handle_);
    // The read-ahead stays valid: the pointer is put back where it was.
    return transfer_at(h, static_cast<uint64_t>(offset), count,
                       [&](size_t done, DWORD ask, DWORD* got, OVERLAPPED* at) {
                           return ReadFile(h, out + done, ask, got, at) != 0;
                       }) == count;
}

bool File::write(const void* data, size_t count) {
    if (!is_open()) return false;
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    const HANDLE h = handle_of(handle_);
    size_t done = 0;
    while (done < count) {
        const DWORD ask = static_cast<DWORD>(count - done < kMaxTransfer ? count - done : kMaxTransfer);
        DWORD wrote = 0;
        if (!WriteFile(h, in + done, ask, &wrote, nullptr) || wrote == 0) {
            set_errno_from_last_error();
            return false;
        }
        done += wrote;
    }
    return true;
}

bool File::write_at(int64_t offset, const void* data, size_t count) {
    if (!is_open() || offset < 0) return false;
    drop_read_buffer();
    const auto* in = static_cast<const unsigned char*>(data);
    const HANDLE h = handle_of(handle_);
    const bool all =
        transfer_at(h, static_cast<uint64_t>(offset), count, [&](size_t done, DWORD ask, DWORD* wrote, OVERLAPPED* at) {
            return WriteFile(h, in + done, ask, wrote, at) != 0;
        }) == count;
    if (!all) set_errno_from_last_error();
    return all;
}

namespace {
bool set_end_of_file(HANDLE h, int64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) != 0;
}
}  // namespace

bool File::truncate_here() {
    const int64_t at = position();
    return at >= 0 && set_end_of_file(handle_of(handle_), at);
}

bool File::truncate_at(int64_t length) {
    if (!is_open() || length < 0) return false;
    drop_read_buffer();
    return set_end_of_file(handle_of(handle_), length);
}

bool File::sync_data() {
    // Data, length and the other metadata alike: Windows has no lighter flush.
    return is_open() && FlushFileBuffers(handle_of(handle_)) != 0;
}

bool File::lock_shared() {
    if (!is_open()) return false;
    const HANDLE h = handle_of(handle_);
    // A region locked exclusively cannot be locked shared on top: the exclusive lock goes first, as
    // flock's conversion, which is not atomic either, lets it go.
    OVERLAPPED place = lock_place();
    std::ignore = UnlockFileEx(h, 0, 1, 0, &place);  // fails harmlessly when nothing was held
    place = lock_place();
    return LockFileEx(h, 0, 0, 1, 0, &place) != 0;
}

bool File::try_lock_exclusive() {
    if (!is_open()) return false;
    OVERLAPPED place = lock_place();
    return LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
}

bool File::is_at(const char* path) const {
    if (!is_open()) return false;
    // A file deleted while open keeps its name until its last handle closes: it is no longer there.
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(handle_of(handle_), FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending) {
        return false;
    }
    // No access asked, only identity: opens even a file others hold; a folder too (backup semantics),
    // which then differs from this file.
    const HANDLE named = CreateFileA(path, 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    // The volume serial is compared where both are known: Wine gives 0 for a handle whose file was
    // renamed since it was opened.
    const bool same = GetFileInformationByHandle(handle_of(handle_), &a) && GetFileInformationByHandle(named, &b) &&
                      (a.dwVolumeSerialNumber == b.dwVolumeSerialNumber || a.dwVolumeSerialNumber == 0 ||
                       b.dwVolumeSerialNumber == 0) &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

bool remove_file(const char* path) {
    // Every handle of the suite shares deletion, so this removes a file that is open, even one this
    // process holds locked; its name goes once the last handle is closed.
    if (DeleteFileA(path)) return true;
    set_errno_from_last_error();
    return false;
}

bool rename_file(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    set_errno_from_last_error();
    return false;
}

bool sync_folder_of(const char* /*path*/) {
    // Nothing to do: NTFS journals its names, so a file created, renamed or removed keeps that state
    // once its own data are flushed.
    return true;
}

bool sync_file_system_of(const char* /*path*/) {
    // Flushing a whole volume needs an administrator's handle to it: the caller syncs file by file.
    return false;
}

}  // namespace vorpane::platform
