// command_line.hpp: what vorpane-split and vorpane-merge share on their command lines: the help
// option and the usage text. A refused command line only prints: the log stays where the work is.
#pragma once

#include <string_view>

#include "framework/messages.hpp"

namespace vorpane::split {

// "-h" or "--help", given as the only argument.
inline bool asks_for_help(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string_view option = argv[1];
    return option == "-h" || option == "--help";
}

// Prints the banner and the usage text, writes no log, and ends the process with `status`: 0 when
// asked for, 1 for a command line that is refused.
[[noreturn]] void end_with_usage(MessagePair usage, int status);

}  // namespace vorpane::split
