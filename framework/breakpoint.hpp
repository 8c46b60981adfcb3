// breakpoint.hpp: the break-point file of a job: opened (resumed or created) by the driver before the
// workers start and held under an exclusive lock for the whole job, rewritten in place by the workers
// under the job lock, deleted when the job completes.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/platform/file.hpp"
#include "framework/text_parsers.hpp"

namespace vorpane {

class BreakpointFile {
public:
    // Opens `name` for update ("r+") when it exists (a resumed job), else creates it empty ("w+").
    // Fails with "Fail creating file '%s'" when neither works, and with the in-use pair when another
    // running job holds the file. Returns true for a resumed job.
    bool open_for_resume(const char* name);

    // The next line while at least 4 bytes remain before the end of the file; false when none is left,
    // or only line ends are. `whole`, when given, tells whether the line arrived whole (below).
    bool next_line(char* buffer, bool* whole = nullptr);
    // One more line regardless of the size rule (the lines of a block); whether it arrived whole: false
    // when it ran into the end of the file without a line end, as a cut-off record leaves its last
    // line, or when it holds a zero byte, which would hide the rest of its text (a crash can leave
    // zeros where a record's bytes never reached the disk).
    bool block_line(char* buffer);

    // Replaces the content by `record` (text, "\n" written as CR LF) and cuts the file to its length.
    // Cut off in between, the file holds the record followed by line ends, which next_line skips.
    [[nodiscard]] bool write_record(std::string_view record);
    // write_record for a running job: a record that cannot be written ends the job with "Fail writing
    // file '%s'", since going on would leave a break point lagging ever further behind the job's
    // output; the record last written still covers all the work not yet saved.
    void save_record(std::string_view record);

    // Closes the file, keeping its content.
    void close() { file_.close(); }
    // Closes and deletes the file: 0 when deleted, -1 when not.
    int finish();

    const char* name() const { return name_; }

private:
    platform::File file_;
    const char* name_ = "";
    int64_t size_ = 0;    // at opening, for the reader
    size_t written_ = 0;  // bytes of the file the last write left, record and padding
};

}  // namespace vorpane
