// log.cpp: one record per open-append-close, so every calculator can share the log; the size check,
// the rotation and the append happen under an advisory lock on the working folder, so two processes
// rotating at the same moment lose neither a record nor the backup.
#include "framework/log.hpp"

#include <cstdio>

#include <tuple>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/platform/folder_lock.hpp"
#include "framework/platform/local_time.hpp"
#include "framework/settings.hpp"

namespace vorpane {

namespace {
void rotate_if_full() {
    platform::File log;
    if (!log.open(kLogFile, platform::OpenMode::read)) return;
    const int64_t size = log.size();
    log.close();
    const uint64_t threshold = uint64_t{settings().log_size} * 1024u;
    if (size >= 0 && static_cast<uint64_t>(size) >= threshold) {
        // May fail: then the log simply grows and the next record retries.
        std::ignore = platform::remove_file(kLogBackup);
        std::ignore = platform::rename_file(kLogFile, kLogBackup);
    }
}
}  // namespace

void format_ctime(std::time_t when, char* out) {
    const std::tm local = platform::local_time(when);
    if (std::strftime(out, 26, "%a %b %d %H:%M:%S %Y\n", &local) == 0) out[0] = '\0';
}

void write_log_record(const char* chinese, const char* english) {
    char when[26];
    format_ctime(std::time(nullptr), when);

    // A record is at most two 2047-byte texts plus framing; cut, never overrun.
    char record[4200];
    switch (settings().language) {
        case 1: std::snprintf(record, sizeof record, "%s == %s\n", when, chinese); break;
        case 2: std::snprintf(record, sizeof record, "%s == %s\n", when, english); break;
        default: std::snprintf(record, sizeof record, "%s == %s\n == %s\n", when, english, chinese); break;
    }

    // Without the folder lock (no right to read the folder) the record is still written, only without
    // the guard against a racing rotation.
    const platform::WorkingFolderLock guard;
    rotate_if_full();
    platform::File log;
    if (!log.open(kLogFile, platform::OpenMode::append)) {
        if (settings().language == 2) {
            print_format("\nFail opening log file '%s'\n", kLogFile);
        } else {
            print_format("\n打开日志文件'%s'失败\n", kLogFile);
        }
        return;
    }
    // One write of the whole record, so records of several processes never interleave.
    char on_disk[8400];
    const size_t length = platform::to_crlf(record, on_disk, sizeof on_disk);
    std::ignore = log.write(on_disk, length);  // write errors of the log are not reported
}

void make_log_durable() {
    platform::File log;
    if (log.open(kLogFile, platform::OpenMode::read)) std::ignore = log.sync_data();  // see log.hpp
}

}  // namespace vorpane
