// options.cpp: every option takes one value except --trace; the three folders are required.
#include "tests/tools/powercut/options.hpp"

#include <charconv>
#include <cstring>

namespace powercut {

namespace {
// from_chars reads decimal only: a sign, trailing text such as "12x", an empty string, or a value
// above 2^64-1 (result_out_of_range) all fail.
bool parse_number(const std::string& text, uint64_t* value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end && !text.empty();
}
}  // namespace

// Every option except --trace takes the next argument as its value, even one that starts with
// "--"; a repeated option keeps its last value; each failure writes its reason into *error.
std::optional<Options> parse_options(int argc, char** argv, std::string* error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--trace") {
            options.trace = true;
            continue;
        }
        // A value-taking option that is the last argument fails here, before any value is read.
        if (i + 1 >= argc) {
            *error = option + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (option == "--disk") {
            options.disk = value;
        } else if (option == "--work") {
            options.work = value;
        } else if (option == "--mount") {
            options.mount = value;
        } else if (option == "--report") {
            options.report = value;
        } else if (option == "--cut-at") {
            if (!parse_number(value, &options.cut_at)) {
                *error = "--cut-at needs a whole number, not " + value;
                return std::nullopt;
            }
        } else if (option == "--seed") {
            if (!parse_number(value, &options.seed)) {
                *error = "--seed needs a whole number, not " + value;
                return std::nullopt;
            }
        } else if (option == "--mode") {
            if (value == "lose-all") {
                options.mode = CutMode::lose_all;
            } else if (value == "lose-some") {
                options.mode = CutMode::lose_some;
            } else {
                *error = "--mode is lose-all or lose-some, not " + value;
                return std::nullopt;
            }
        } else {
            *error = "unknown option " + option;
            return std::nullopt;
        }
    }
    // --report may be left out, and --cut-at, --mode and --seed keep their defaults when absent.
    if (options.disk.empty() || options.work.empty() || options.mount.empty()) {
        *error = "--disk, --work and --mount are required";
        return std::nullopt;
    }
    return options;
}

}  // namespace powercut
