// wine_run.hpp: what the windows tests share: the Windows programs of build-windows/ run under Wine
// in a fresh folder, their configuration, and the CR LF check of the text files they write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/support/e2e_support.hpp"

namespace vorpane::e2e {

// Program `name` as found on PATH (programs are run by path), or empty.
std::string find_on_path(const std::string& name);

// Wine as found on PATH, or empty.
std::string wine_path();

// The Windows build's program `name` ("calvorl" gives .../calvorl.exe).
std::string windows_program(const std::string& name);

// Wine running `name` with "-f c.ini".
std::vector<std::string> windows_command(const std::string& name);

// A configuration in English only, so that outputs and logs are checked by their English texts.
std::string wine_config(uint64_t minimal, uint64_t maximum, unsigned threads, unsigned group);

// `text` (UTF-8) as `iconv -f UTF-8 -t GBK` writes it, by way of a file in `folder`: the Chinese
// texts as the Windows programs write them.
std::string as_gbk(const std::filesystem::path& folder, const std::string& text);

// Every line ends with CR LF: no LF without its CR, no CR without its LF (so no CR CR LF either).
bool only_crlf_line_ends(const std::string& text);

// What two runs of one interval share in a result file: the run headers without their date, and each
// prime with the thread that found it, in an order that does not depend on how the threads interleave.
struct ResultContent {
    std::vector<std::string> headers;
    std::vector<std::pair<uint64_t, unsigned>> primes;
    size_t line_ends = 0;
    int malformed = 0;

    explicit ResultContent(const std::string& text);
};

// A fresh folder per test; without Wine or the Windows build the test fails, saying which is missing.
class WineFolder : public WorkFolder {
protected:
    void SetUp() override;
};

}  // namespace vorpane::e2e
