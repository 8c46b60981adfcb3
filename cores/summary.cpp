// summary.cpp: the two summary files. A CPU's verdict rests on the errors its messages named alone.
#include "cores/summary.hpp"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "framework/platform/file.hpp"

namespace vorpane::cores {

namespace {
// Tenths are truncated, not rounded: 61999 ms gives 61 and 999 / 100 = 9, so "61.9".
std::string seconds_text(uint64_t milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%" PRIu64, milliseconds / 1000, milliseconds % 1000 / 100);
    return text;
}

// A negative place prints "-", for example package -1 when the messages named no package.
std::string place_text(int32_t value) {
    return value < 0 ? std::string("-") : std::to_string(value);
}
}  // namespace

// Errors decide first, so a CPU with any error fails. UNTESTED needs both zero runs and zero time;
// a CPU with a run but 0 ms passes.
Verdict verdict_of(const SummaryRow& row) {
    if (row.errors > 0) return Verdict::fail;
    if (row.runs == 0 && row.milliseconds == 0) return Verdict::untested;
    return Verdict::pass;
}

// UNTESTED is returned after the switch, so any value outside the three cases also prints it.
const char* verdict_text(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass: return "PASS";
        case Verdict::fail: return "FAIL";
        case Verdict::untested: break;
    }
    return "UNTESTED";
}

// One row per SummaryRow in the order given, with fields cpu, core, package, seconds, runs, errors
// and verdict.
std::string summary_csv(const std::vector<SummaryRow>& rows) {
    std::string text = std::string(kCsvHeader) + "\n";
    for (const SummaryRow& r : rows) {
        text += std::to_string(r.cpu) + "," + place_text(r.core) + "," + place_text(r.package) + "," +
                seconds_text(r.milliseconds) + "," + std::to_string(r.runs) + "," + std::to_string(r.errors) + "," +
                verdict_text(verdict_of(r)) + "\n";
    }
    return text;
}

// Only CPUs with errors appear, for example "CPU 3 (core 1): 2 errors; CPU 7 (core 3): 1 error".
std::string failed_list(const std::vector<SummaryRow>& rows) {
    std::string text;
    for (const SummaryRow& r : rows) {
        if (r.errors == 0) continue;
        if (!text.empty()) text += "; ";
        text += "CPU " + std::to_string(r.cpu) + " (core " + place_text(r.core) + "): " + std::to_string(r.errors) +
                (r.errors == 1 ? " error" : " errors");
    }
    return text;
}

std::string summary_text(const SummaryHead& head, const std::vector<SummaryRow>& rows) {
    std::string text = "vorpane-cores: " + head.program + " with " + head.config + ", " +
                       std::to_string(head.seconds_per_core) + " seconds per core and round, " +
                       std::to_string(head.rounds_done) + " of " + std::to_string(head.rounds) + " rounds done" +
                       (head.complete ? "\n" : " (still running, or cut off: start it again to go on)\n");
    text += "\n  CPU  core  package     seconds    runs  errors  verdict\n";
    // A single FAIL outweighs any untested CPUs in the closing line. The "no error so far" line
    // appears only when none failed.
    uint32_t failed = 0;
    uint32_t untested = 0;
    for (const SummaryRow& r : rows) {
        char line[160];
        std::snprintf(line, sizeof line, "%5" PRIu32 " %5s %8s %11s %7" PRIu32 " %7" PRIu32 "  %s\n", r.cpu,
                      place_text(r.core).c_str(), place_text(r.package).c_str(), seconds_text(r.milliseconds).c_str(),
                      r.runs, r.errors, verdict_text(verdict_of(r)));
        text += line;
        failed += verdict_of(r) == Verdict::fail ? 1 : 0;
        untested += verdict_of(r) == Verdict::untested ? 1 : 0;
    }
    text += "\n";
    if (failed > 0) {
        text += "FAILED: " + failed_list(rows) + ".\n";
    } else if (untested > 0) {
        text += "No computation error so far; " + std::to_string(untested) + " CPUs not tested yet.\n";
    } else {
        text += "PASSED: no computation error on any CPU.\n";
    }
    text +=
        "A FAIL on one core points at that core: its voltage or clock setting, or the core itself. FAILs on all\n"
        "cores point at what they share: power delivery, memory, cooling, or a setting that affects them all.\n"
        "(doc/guide.md, \"Which core failed\")\n";
    return text;
}

// The && means that when the CSV cannot be written, the text file is not attempted and the result
// is false.
bool write_summary(const std::string& folder, const SummaryHead& head, const std::vector<SummaryRow>& rows) {
    const std::filesystem::path base(folder);
    // Each file is whole, old or new, after a power cut; the two may stand one turn apart.
    return platform::replace_file_durably((base / kSummaryCsv).string().c_str(), summary_csv(rows)) &&
           platform::replace_file_durably((base / kSummaryText).string().c_str(), summary_text(head, rows));
}

}  // namespace vorpane::cores
