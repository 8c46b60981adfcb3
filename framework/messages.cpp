// messages.cpp: forming pairs into the two shared buffers and emitting them by route; every line of
// the console passes the one console lock, where progress lines are held back (progress_lines.hpp).
#include "framework/messages.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "framework/log.hpp"
#include "framework/platform/console.hpp"
#include "framework/platform/event.hpp"
#include "framework/platform/tick.hpp"
#include "framework/progress_lines.hpp"
#include "framework/settings.hpp"

namespace vorpane {

namespace {
constexpr std::size_t kMessageBuffer = 2048;
char g_chinese[kMessageBuffer];
char g_english[kMessageBuffer];

// Never destroyed: a worker may still print while main returns.
platform::AutoResetEvent& g_console = *new platform::AutoResetEvent(true);
// Under the console lock, as is every buffer below.
ProgressLines g_progress;
char g_kept[ProgressLines::kShownBytes];
// A formed pair with its framing, or one formatted line.
char g_printed[2 * kMessageBuffer + 8];

// Nothing is reported when a console write fails.
void write_out(const char* text, std::size_t length) {
    std::ignore = platform::write_standard_output(text, length);
}

// Under the console lock: the progress lines held back go first, so every other line follows the
// newest progress, as it always did.
void show_kept(uint32_t now) {
    if (const std::size_t length = g_progress.take(g_kept, sizeof g_kept, now)) write_out(g_kept, length);
}

void print_locked(const char* text, std::size_t length) {
    if (!g_progress.empty()) show_kept(platform::tick_ms());
    write_out(text, length);
}

// vsnprintf's count, cut to what the buffer holds.
std::size_t printed_length(int formed, std::size_t capacity) {
    if (formed < 0) return 0;
    return static_cast<std::size_t>(formed) < capacity ? static_cast<std::size_t>(formed) : capacity - 1;
}

void form(MessagePair pair, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(g_chinese, sizeof g_chinese, pair.chinese, arguments);
    std::vsnprintf(g_english, sizeof g_english, pair.english, copy);
    va_end(copy);
}

void print_formed() {
    platform::EventLock guard(g_console);
    int formed = 0;
    switch (settings().language) {
        case 1: formed = std::snprintf(g_printed, sizeof g_printed, "\n%s\n", g_chinese); break;
        case 2: formed = std::snprintf(g_printed, sizeof g_printed, "\n%s\n", g_english); break;
        default: formed = std::snprintf(g_printed, sizeof g_printed, "\n%s\n%s\n", g_english, g_chinese); break;
    }
    print_locked(g_printed, printed_length(formed, sizeof g_printed));
}

void emit(Route route) {
    if (route != Route::print) write_log_record(g_chinese, g_english);
    if (route != Route::log) print_formed();
}
}  // namespace

void say(Route route, MessagePair pair, ...) {
    va_list arguments;
    va_start(arguments, pair);
    form(pair, arguments);
    va_end(arguments);
    emit(route);
}

void say_formed(Route route, const char* chinese, const char* english) {
    std::snprintf(g_chinese, sizeof g_chinese, "%s", chinese);
    std::snprintf(g_english, sizeof g_english, "%s", english);
    emit(route);
}

void fail(MessagePair pair, ...) {
    va_list arguments;
    va_start(arguments, pair);
    form(pair, arguments);
    va_end(arguments);
    emit(Route::log_and_print);
    end_process(1);
}

void fail_in_both_languages(MessagePair pair, ...) {
    settings().language = 0;
    va_list arguments;
    va_start(arguments, pair);
    form(pair, arguments);
    va_end(arguments);
    emit(Route::log_and_print);  // the whole pair, whatever the configuration said
    end_process(1);
}

namespace {
EndHandler g_end_handler = nullptr;
}  // namespace

void set_end_handler(EndHandler handler) { g_end_handler = handler; }

void end_process(int status) {
    std::fflush(nullptr);
    if (g_end_handler) g_end_handler(status);
    std::_Exit(status);
}

void print_text(const char* text) {
    platform::EventLock guard(g_console);
    print_locked(text, std::strlen(text));
}

void print_format(const char* format, ...) {
    platform::EventLock guard(g_console);
    va_list arguments;
    va_start(arguments, format);
    const int formed = std::vsnprintf(g_printed, sizeof g_printed, format, arguments);
    va_end(arguments);
    print_locked(g_printed, printed_length(formed, sizeof g_printed));
}

void print_progress_line(unsigned slot, const char* format, ...) {
    char line[ProgressLines::kLineBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    platform::EventLock guard(g_console);
    const uint32_t now = platform::tick_ms();
    if (g_progress.keep(slot, line, now)) show_kept(now);
}

void show_progress() {
    platform::EventLock guard(g_console);
    if (!g_progress.empty()) show_kept(platform::tick_ms());
}

}  // namespace vorpane
