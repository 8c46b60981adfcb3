// log.hpp: the log shared by every calculator in the working folder, "Vorpane.log", rotated to
// "Vorpane.bak" at the configured size. Opened, appended to and closed for every record.
#pragma once

#include <ctime>

namespace vorpane {

inline constexpr const char* kLogFile = "Vorpane.log";
inline constexpr const char* kLogBackup = "Vorpane.bak";

// Appends one record (ctime line, then " == " and the text of the configured language, English first
// when both). When the log cannot be opened, prints the failure line and returns: the caller goes on.
void write_log_record(const char* chinese, const char* english);

// Puts the log's records on the disk: after a job's final record, which then survives a power failure
// that follows the deletion of the job's break point. A log that cannot be synced is not reported,
// like its write errors.
void make_log_durable();

// The C library's ctime text: "Www Mmm dd hh:mm:ss yyyy\n" with a two-digit day, in local time.
// `out` must hold 26 bytes.
void format_ctime(std::time_t when, char* out);

}  // namespace vorpane
