// messages.hpp: bilingual message pairs and the three ways a pair is emitted (print, log, log and
// print), plus the one failure path that logs, prints and ends the process with status 1.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vorpane {

// A Chinese and an English printf format with the same placeholders.
struct MessagePair {
    const char* chinese;
    const char* english;
};

enum class Route { print, log, log_and_print };

// Forms the pair with the arguments into the two shared 2048-byte buffers (cut, never overrun) and
// emits it by the route, in the configured language. One thread at a time.
void say(Route route, MessagePair pair, ...);

// Emits texts already formed in both languages, by the route, as `say` emits a formed pair.
void say_formed(Route route, const char* chinese, const char* english);

// An argument whose text differs by language: each half of a pair gets its own.
struct Bilingual {
    const char* chinese;
    const char* english;
};
namespace message_detail {
inline constexpr std::size_t kFormedBytes = 2048;
template <typename T>
T pick(T value, bool) {
    return value;
}
inline const char* pick(const Bilingual& text, bool chinese) {
    return chinese ? text.chinese : text.english;
}
}  // namespace message_detail

// `say` for a pair some of whose "%s" arguments are Bilingual texts.
template <typename... Args>
void say_bilingual(Route route, MessagePair pair, const Args&... args) {
    char chinese[message_detail::kFormedBytes];
    char english[message_detail::kFormedBytes];
    std::snprintf(chinese, sizeof chinese, pair.chinese, message_detail::pick(args, true)...);
    std::snprintf(english, sizeof english, pair.english, message_detail::pick(args, false)...);
    say_formed(route, chinese, english);
}

// Logs and prints the pair, then ends the process with status 1.
[[noreturn]] void fail(MessagePair pair, ...);

// The same, in both languages whatever the setting (the integer parser's error).
[[noreturn]] void fail_in_both_languages(MessagePair pair, ...);

// Ends the process with `status` after pushing out what the console still buffers. Safe while other
// threads run: no static destructor runs under them.
[[noreturn]] void end_process(int status);

// Replaces the way end_process ends the process; a handler must not return (the fuzz targets throw,
// so one input that ends the process does not end the fuzzer). Nothing else sets it.
using EndHandler = void (*)(int status);
void set_end_handler(EndHandler handler);

// Prints text on the console as it is (prime lines, line ends) and pushes it out; the progress
// lines held back are printed first.
void print_text(const char* text);
void print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A progress line of thread `slot` (from 0): printed at most about ten times a second with the
// newest line of every thread, and in any case before the next line of any other kind.
void print_progress_line(unsigned slot, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints the progress lines held back, as when a thread ends.
void show_progress();

}  // namespace vorpane
