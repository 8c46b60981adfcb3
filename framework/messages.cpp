// messages.cpp: forming pairs into the two shared buffers and emitting them by route.
#include "framework/messages.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "framework/log.hpp"
#include "framework/settings.hpp"

namespace vorpane {

namespace {
constexpr std::size_t kMessageBuffer = 2048;
char g_chinese[kMessageBuffer];
char g_english[kMessageBuffer];

void form(MessagePair pair, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(g_chinese, sizeof g_chinese, pair.chinese, arguments);
    std::vsnprintf(g_english, sizeof g_english, pair.english, copy);
    va_end(copy);
}

void print_formed() {
    switch (settings().language) {
        case 1: std::printf("\n%s\n", g_chinese); break;
        case 2: std::printf("\n%s\n", g_english); break;
        default: std::printf("\n%s\n%s\n", g_english, g_chinese); break;
    }
    std::fflush(stdout);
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
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void print_format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

}  // namespace vorpane
