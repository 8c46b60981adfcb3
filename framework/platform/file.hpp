// file.hpp: the files of the suite over the system's own handles (POSIX descriptors, or Win32 file
// handles in the Windows build), always binary. Text files are written as the suite's text mode puts
// them on disk (every "\n" becomes CR LF); readers take raw bytes, and the line reader accepts CR, LF
// and CR LF alike. Every write goes straight to the system, so a failed write is seen at once and a
// flush has nothing left to push.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorpane::platform {

// A POSIX descriptor or a Win32 HANDLE, as the build's platform files use it; kNoHandle when closed.
using NativeHandle = intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

enum class OpenMode {
    read,         // "r" / "rb": existing file, reading
    append,       // "a": created when missing, every write at the end
    update,       // "r+" / "rb+": existing file, reading and writing, not truncated
    create_rw,    // "w+": created or truncated, reading and writing
    create_write, // "wb": created or truncated, writing
    create_new    // "w+" for a file that must not exist yet: fails when it does
};

class File {
public:
    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    [[nodiscard]] bool open(const char* path, OpenMode mode);
    bool is_open() const { return handle_ != kNoHandle; }
    void close();

    // Size in bytes, or -1.
    int64_t size() const;
    // Byte position of the next read or write, or -1.
    int64_t position() const;
    [[nodiscard]] bool seek(int64_t offset);
    [[nodiscard]] bool rewind() { return seek(0); }

    // Next byte, or -1 at the end of the file (or on a read error).
    int read_byte();
    // Reads up to `count` bytes at the current position; returns how many arrived.
    size_t read(void* buffer, size_t count);
    // Reads exactly `count` bytes at `offset` without moving the position; false when fewer arrive.
    [[nodiscard]] bool read_at(int64_t offset, void* buffer, size_t count);

    // Writes all bytes at the current position (at the end in append mode).
    [[nodiscard]] bool write(const void* data, size_t count);
    // Writes all bytes at `offset` without moving the position (not for files opened to append).
    [[nodiscard]] bool write_at(int64_t offset, const void* data, size_t count);
    // Writes text with every "\n" as CR LF.
    [[nodiscard]] bool write_text(std::string_view text);
    // Cuts the file at the current position.
    [[nodiscard]] bool truncate_here();
    // Cuts the file (or extends it with zeros) to `length` bytes, the position unchanged.
    [[nodiscard]] bool truncate_at(int64_t length);
    // Returns once every byte written so far, and the length, is on the disk (fdatasync;
    // FlushFileBuffers on Windows): what a power failure after this call leaves of the file. The one
    // costly call here (0.5 to 4 ms on the disks measured), so callers batch it.
    [[nodiscard]] bool sync_data();
    // Takes an exclusive advisory lock without waiting; false when another holder has it.
    [[nodiscard]] bool try_lock_exclusive();
    // Takes a shared advisory lock, waiting while another holds it exclusively; turns this file's own
    // exclusive lock into a shared one.
    [[nodiscard]] bool lock_shared();
    // Whether `path` names this very file (it may have been deleted or replaced since it was opened).
    bool is_at(const char* path) const;

    NativeHandle native_handle() const { return handle_; }

private:
    void drop_read_buffer();

    NativeHandle handle_ = kNoHandle;
    // Small read-ahead for the line readers; dropped before any write or seek.
    unsigned char buffer_[512];
    size_t buffered_ = 0;
    size_t consumed_ = 0;
};

// Copies `text` into `out` with every "\n" as CR LF; returns the length written, at most `capacity`
// (a text that does not fit is cut).
size_t to_crlf(std::string_view text, char* out, size_t capacity);

// Whether the file at `path` exists and opens for reading.
bool file_opens(const char* path);
// Removes a file; false when it could not be removed. A file this process holds open (and locked) is
// removed too: the break-point file is deleted by the job that holds it.
[[nodiscard]] bool remove_file(const char* path);
// Renames `from` to `to`, replacing `to` in one step when it exists; false when it failed.
[[nodiscard]] bool rename_file(const char* from, const char* to);

// Makes the names in the folder that holds `path` durable (files created, removed or renamed there),
// as a power failure would otherwise leave a synced file without its name.
[[nodiscard]] bool sync_folder_of(const char* path);

// Makes every file and name of the file system that holds `path` durable in one call (Linux syncfs),
// where many files were written at once and a sync of each would cost far more. False where the
// system has no such call (Windows): then each file is synced by itself.
[[nodiscard]] bool sync_file_system_of(const char* path);

// Replaces the small text file at `path` with `text` (every "\n" as CR LF) so that a power failure
// leaves the old file or the whole new one, never a mix: the text goes to "<path>.new", is synced,
// renamed over `path`, and the folder is synced. False when a step failed (the old file then stands).
[[nodiscard]] bool replace_file_durably(const char* path, std::string_view text);

// The same for a file written piece by piece: `fresh`, open on `fresh_name` and fully written, is
// synced, closed and renamed over `path`, then the folder is synced. False when a step failed.
[[nodiscard]] bool commit_replacement(File& fresh, const char* fresh_name, const char* path);

}  // namespace vorpane::platform
