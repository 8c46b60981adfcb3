// wine_run.cpp: running the Windows programs under Wine, in the prefix of the build tree.
#include "tests/e2e/windows/wine_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vorpane::e2e {

namespace fs = std::filesystem;

// Walks PATH one colon-separated folder at a time and returns the first folder joined with `name`
// that exists. Empty entries are skipped, as when `end == from`. The `<=` bound lets the entry
// after the last colon be tried: for "/a:/b" it checks "/a/name", then "/b/name", then stops at
// from 6. Returns an empty string when PATH is unset or nothing matches.
std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t from = 0; from <= folders.size();) {
        size_t end = folders.find(':', from);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(folders.substr(from, end - from)) / name;
        if (end > from && fs::exists(candidate)) return candidate.string();
        from = end + 1;
    }
    return "";
}

// Empty when wine is not on PATH; WineFolder::SetUp asserts on this.
std::string wine_path() {
    return find_on_path("wine");
}

std::string windows_program(const std::string& name) {
    return std::string(VORPANE_WINDOWS_BIN) + "/" + name + ".exe";
}

// The relative "c.ini" is read from whatever folder run_program starts the process in.
std::vector<std::string> windows_command(const std::string& name) {
    return {wine_path(), windows_program(name), "-f", "c.ini"};
}

std::string wine_config(uint64_t minimal, uint64_t maximum, unsigned threads, unsigned group) {
    return "language=2\nminimal=" + std::to_string(minimal) + "\nmaximum=" + std::to_string(maximum) +
           "\nthreads=" + std::to_string(threads) + "\ngroup=" + std::to_string(group) + "\n";
}

// Headers keep only program, group and threads, so dates and times never enter the comparison.
ResultContent::ResultContent(const std::string& text) {
    int bad_headers = 0;
    for (const RunHeader& h : parse_run_headers(text, &bad_headers)) {
        headers.push_back(h.program + " group=" + std::to_string(h.group) + " threads=" + std::to_string(h.threads));
    }
    // 2 is listed by the thread that ends last, whichever that is; every other prime by its class.
    for (const PrimeLine& line : parse_prime_lines(text, &malformed)) {
        primes.emplace_back(line.prime, line.prime == 2 ? 0 : line.thread);
    }
    // Sorting makes the comparison blind to the order in which threads wrote their lines.
    std::sort(primes.begin(), primes.end());
    // Counts every '\n', whether or not a '\r' precedes it.
    line_ends = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // `malformed` ends up covering both bad prime lines and bad run headers.
    malformed += bad_headers;
}

// Overwrites utf8.txt in `folder` on each call.
std::string as_gbk(const fs::path& folder, const std::string& text) {
    write_file(folder / "utf8.txt", text);
    const RunResult iconv = run_program(folder, {"/usr/bin/iconv", "-f", "UTF-8", "-t", "GBK", "utf8.txt"});
    EXPECT_EQ(iconv.status, 0) << iconv.output;
    return iconv.output;
}

// Every '\n' must follow a '\r' and every '\r' must precede a '\n'. Empty text passes, while
// "a\r\nb\n" fails at its last '\n'.
bool only_crlf_line_ends(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return true;
}

// setenv overwrites any WINEPREFIX or WINEDEBUG the caller set.
void WineFolder::SetUp() {
    WorkFolder::SetUp();
    // The prefix the wine fixture made; no Wine diagnostics in the programs' output.
    setenv("WINEPREFIX", VORPANE_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    ASSERT_FALSE(wine_path().empty()) << "Wine is missing: scripts/setup.sh installs it";
    for (const char* program : {"calvorl", "calvor", "calvor_f", "calvorh", "calvorh_f"}) {
        ASSERT_TRUE(fs::exists(windows_program(program)))
            << windows_program(program) << " is missing: build it with scripts/build-windows.sh";
    }
}

}  // namespace vorpane::e2e
