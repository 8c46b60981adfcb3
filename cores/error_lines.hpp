// error_lines.hpp: the computation errors a calculator reports, read back from its console output (or
// its log): each names the thread, CPU and core it happened on, and that place, never the moment or
// the timing of a run, is what a core is blamed by.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorpane::cores {

enum class Language { english, chinese };

struct ErrorPlace {
    Language language;
    uint32_t thread;  // as printed, from 1
    uint32_t cpu;
    uint32_t core;
    int32_t package;  // -1 where the message names none (a machine with one package)

    bool operator==(const ErrorPlace&) const = default;
};

// The place of a computation error named by `line`, in either language: the English text begins
// "Computation error" and names "(thread T, CPU C, core K)", with ", package P" before the ")" on
// machines with more than one package; the Chinese one the same in its words (texts.hpp). A console
// line may carry progress before a carriage return, a log line a leading " == "; both are passed over.
// Any other line (the final pair of a run included) names none.
std::optional<ErrorPlace> error_place(std::string_view line);

// Counts the computation errors of one calculator run per CPU, from its output in pieces of any size.
// A run with language=0 prints each pair in both languages; a CPU's count is the larger of the two
// languages', so each error counts once whichever languages the run prints.
class ErrorCounter {
public:
    // Takes the next piece of output; returns the whole lines it completed that name an error.
    std::string take(std::string_view output);
    // Takes the unfinished last line as a whole one (the output has ended).
    std::string finish();

    uint32_t errors_on(uint32_t cpu) const;
    uint32_t total() const;
    // The CPUs with errors and their counts.
    std::map<uint32_t, uint32_t> per_cpu() const;
    // The last lines of output, for the message when the calculator stops without a verdict.
    const std::string& tail() const { return tail_; }

private:
    std::string line(std::string_view text);

    std::string partial_;
    std::string tail_;
    std::map<uint32_t, uint32_t> english_;
    std::map<uint32_t, uint32_t> chinese_;
};

}  // namespace vorpane::cores
