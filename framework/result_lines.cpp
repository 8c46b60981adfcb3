// result_lines.cpp: the result file's line formats as small patterns of literal text and numbers, so
// that whole lines and the beginnings of lines are matched by the same description.
#include "framework/result_lines.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "framework/result_file.hpp"

namespace vorpane {

namespace {
enum class Part { text, digits, name, rest };

struct Piece {
    Part part;
    std::string_view text;  // for Part::text
};

// "%I64u ,  %u ms   ( thread %u ,  +%u ms )"
constexpr Piece kPrimeLine[] = {
    {Part::digits, {}}, {Part::text, " ,  "},  {Part::digits, {}}, {Part::text, " ms   ( thread "},
    {Part::digits, {}}, {Part::text, " ,  +"}, {Part::digits, {}}, {Part::text, " ms )"}};
// "%s (group=%u, threads=%u) >>> %s" with a program file name and the ctime text.
constexpr Piece kRunHeader[] = {
    {Part::name, {}},   {Part::text, ".exe (group="}, {Part::digits, {}}, {Part::text, ", threads="},
    {Part::digits, {}}, {Part::text, ") >>> "},       {Part::rest, {}}};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool in_program_name(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}

// How `text` meets `pattern`: whether it is the whole of a line of that form, or only its beginning.
struct Match {
    bool prefix;  // text is the beginning of (or all of) such a line
    bool whole;   // text is all of such a line
};

template <std::size_t N>
Match match(std::string_view text, const Piece (&pattern)[N]) {
    std::size_t at = 0;
    for (std::size_t p = 0; p < N; ++p) {
        const Piece& piece = pattern[p];
        if (at == text.size()) return {true, false};
        switch (piece.part) {
            case Part::text: {
                const std::size_t take = std::min(piece.text.size(), text.size() - at);
                if (text.compare(at, take, piece.text, 0, take) != 0) return {false, false};
                at += take;
                if (take < piece.text.size()) return {true, false};
                break;
            }
            case Part::digits: {
                const std::size_t from = at;
                while (at < text.size() && is_digit(text[at]) && at - from < 20) ++at;
                if (at == from) return {false, false};
                break;
            }
            case Part::name: {
                const std::size_t from = at;
                while (at < text.size() && in_program_name(text[at])) ++at;
                if (at == from) return {false, false};
                break;
            }
            case Part::rest:
                for (; at < text.size(); ++at) {
                    if (static_cast<unsigned char>(text[at]) < 0x20) return {false, false};
                }
                return {true, true};
        }
    }
    return {at == text.size(), at == text.size()};
}
}  // namespace

std::optional<PrimeLineFields> parse_prime_line(std::string_view line) {
    if (!match(line, kPrimeLine).whole || line.size() > 200) return std::nullopt;
    const std::string copy(line);
    PrimeLineFields f{};
    if (std::sscanf(copy.c_str(), "%" SCNu64 " ,  %u ms   ( thread %u ,  +%u ms )", &f.prime, &f.elapsed_ms,
                    &f.thread_number, &f.since_ms) != 4) {
        return std::nullopt;
    }
    char again[256];
    const std::size_t length =
        format_prime_line(again, sizeof again, f.prime, f.elapsed_ms, f.thread_number, f.since_ms);
    if (length == 0 || std::string_view(again, length - 1) != line) return std::nullopt;  // "\n" not in `line`
    return f;
}

bool is_run_header(std::string_view line) {
    const Match m = match(line, kRunHeader);
    return m.whole && line.size() > line.find(">>> ") + 4;
}

bool starts_a_result_line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return match(text, kPrimeLine).prefix || match(text, kRunHeader).prefix;
}

}  // namespace vorpane
