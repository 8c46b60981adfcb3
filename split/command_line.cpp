// command_line.cpp: the usage text of the split tools.
#include "split/command_line.hpp"

#include "framework/banner.hpp"

namespace vorpane::split {

void end_with_usage(MessagePair usage, int status) {
    print_banner();
    say(Route::print, usage);
    print_text("\n");
    end_process(status);
}

}  // namespace vorpane::split
