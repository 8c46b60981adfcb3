// console.cpp: a console is written in UTF-16 by WriteConsoleW, since the C run-time's byte path
// shows GBK only in a console whose code page is 936, and garbles it even there; a file or a pipe
// still gets the GBK bytes through the C run-time's text mode (LF written as CR LF), as always.
#include "framework/platform/console.hpp"

#include <windows.h>

#include <cstdio>

namespace vorpane::platform {
namespace {

constexpr UINT kGbk = 936;

// One piece converted at a time, in a fixed buffer: nothing is allocated while workers print.
constexpr std::size_t kPieceBytes = 4096;

// Whether a byte opens a two-byte GBK character.
bool lead_byte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// The length of the piece that starts at `text`: at most kPieceBytes and never cutting a character.
std::size_t piece_length(const char* text, std::size_t left) {
    std::size_t length = 0;
    while (length < left) {
        const std::size_t character = lead_byte(static_cast<unsigned char>(text[length])) && length + 1 < left ? 2 : 1;
        if (length + character > kPieceBytes) break;
        length += character;
    }
    return length;
}

// LF as CR LF, as the C run-time's text mode writes it; a console with processed output then
// starts the next line at its left edge whatever its mode.
bool write_console(HANDLE console, const char* text, std::size_t length) {
    // Two UTF-16 units per byte at most, a CR added before each LF.
    static wchar_t wide[kPieceBytes * 2];
    static wchar_t lines[kPieceBytes * 4];
    while (length > 0) {
        const std::size_t piece = piece_length(text, length);
        const int units = MultiByteToWideChar(kGbk, 0, text, static_cast<int>(piece), wide, kPieceBytes * 2);
        if (units <= 0) return false;
        DWORD count = 0;
        for (int i = 0; i < units; ++i) {
            if (wide[i] == L'\n') lines[count++] = L'\r';
            lines[count++] = wide[i];
        }
        for (DWORD done = 0; done < count;) {
            DWORD written = 0;
            if (!WriteConsoleW(console, lines + done, count - done, &written, nullptr) || written == 0) return false;
            done += written;
        }
        text += piece;
        length -= piece;
    }
    return true;
}

}  // namespace

bool write_standard_output(const char* text, std::size_t length) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        // Whatever the C run-time still holds goes first, so the order on the screen stays.
        std::fflush(stdout);
        return write_console(output, text, length);
    }
    const bool written = std::fwrite(text, 1, length, stdout) == length;
    return std::fflush(stdout) == 0 && written;
}

}  // namespace vorpane::platform
