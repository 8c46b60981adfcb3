// report.cpp: the log keeps one line per language, so a record stays the two " == " lines every
// reader of Vorpane.log expects, whatever a failed program printed.
#include "launcher/report.hpp"

#include <algorithm>
#include <string_view>

namespace vorpane::launcher {
namespace {

// %1 to %9 replaced in one pass, so a "%2" inside a file name stays as it is; `arg(i)` is the
// text of argument i.
template <typename Arg>
std::string filled(std::string_view text, std::size_t count, Arg arg) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only a digit whose argument exists is replaced: with two arguments "%3" stays as
        // written, as do "%0" and a '%' at the very end.
        if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < count) {
            result += arg(static_cast<std::size_t>(next - '1'));
            // The digit is skipped, and an argument's text goes straight into the result, so a
            // "%1" inside an argument is never replaced. For example, "a%1b" with {"X%2"} gives
            // "aX%2b".
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string filled(std::string_view text, std::initializer_list<Words> args, std::string Words::*language) {
    // The pointer to member picks which language of each argument fills the text; a name built
    // from one string reads the same in both.
    return filled(text, args.size(), [&](std::size_t i) -> const std::string& { return args.begin()[i].*language; });
}

// Chinese sentences run on; English ones are parted by a blank.
void append(std::string& to, const std::string& sentence, std::string_view gap) {
    // A gap is added only between two non-empty texts, so an empty sentence adds nothing and the
    // first one starts without a gap.
    if (!to.empty() && !sentence.empty()) {
        to += gap;
    }
    to += sentence;
}

std::string trimmed(std::string_view line) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const auto first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // Both ends are trimmed of blanks and line ends: "  ab \r" gives "ab", and a line of blanks
    // only gives an empty string.
    return std::string(line.substr(first, line.find_last_not_of(kBlanks) - first + 1));
}

std::string one_line(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    // The bound `start <= size` also visits the text after the last '\n'; blank lines add nothing,
    // because append skips empty ones. For example, "a\n\n b\n" gives "a / b".
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(std::string_view(text).substr(start, end - start));
        append(result, line, " / ");
        start = end + 1;
    }
    return result;
}

}  // namespace

std::string fill(std::string_view text, std::initializer_list<std::string> args) {
    return filled(text, args.size(), [&](std::size_t i) -> const std::string& { return args.begin()[i]; });
}

Report& Report::add(const texts::Pair& pair, std::initializer_list<Words> args) {
    append(chinese_, filled(pair.chinese, args, &Words::chinese), {});
    // The Chinese sentences are joined with no gap, the English ones with a blank.
    append(english_, filled(pair.english, args, &Words::english), " ");
    return *this;
}

Report& Report::add(const Report& other) {
    append(chinese_, other.chinese_, {});
    append(english_, other.english_, " ");
    // The other report's output goes through printed(), so it becomes a paragraph of its own after
    // any output already kept.
    return printed(other.output_);
}

Report& Report::printed(const std::string& output) {
    append(output_, output, "\n\n");
    return *this;
}

std::string Report::box() const {
    std::string text = chinese_ + "\n" + english_;
    if (!output_.empty()) {
        text += "\n\n" + output_;
    }
    return text;
}

std::string Report::chinese_line() const {
    // For the log, the output follows on the same line, its line breaks flattened by one_line.
    return output_.empty() ? chinese_ : chinese_ + " " + one_line(output_);
}

std::string Report::english_line() const {
    return output_.empty() ? english_ : english_ + " " + one_line(output_);
}

Words how_it_ended(const StartFailure& failure) {
    // A kill reports the signal number, and any other end reports the exit status, each as a
    // decimal number.
    const auto& pair = failure.kind == StartFailure::Kind::kKilled ? texts::kKilledBySignal : texts::kExitStatus;
    const std::string code = std::to_string(failure.code);
    return Words{fill(pair.chinese, {code}), fill(pair.english, {code})};
}

Report terminal_report(const StartFailure& failure, const std::string& shown) {
    const std::string& terminal = failure.program;
    Report report;
    switch (failure.kind) {
        case StartFailure::Kind::kMissing:
            // An empty `program` means that no terminal was found at all; otherwise the report
            // names the unusable one that was found.
            if (failure.program.empty()) {
                return report.add(texts::kNoTerminal);
            }
            return report.add(texts::kUnknownTerminal, {terminal});
        case StartFailure::Kind::kNotStarted:
            return report.add(texts::kTerminalNotStarted, {terminal, shown}).printed(failure.output);
        case StartFailure::Kind::kExited:
        case StartFailure::Kind::kKilled:
            return report.add(texts::kTerminalEnded, {terminal, shown, how_it_ended(failure)}).printed(failure.output);
    }
    // This return is reached only for a kind outside the enumerators, and gives an empty report.
    return report;
}

Report open_report(const StartFailure& failure, const std::string& shown) {
    const std::string& opener = failure.program;
    Report report;
    switch (failure.kind) {
        case StartFailure::Kind::kMissing:
            return report.add(texts::kCannotOpen, {shown});
        case StartFailure::Kind::kNotStarted:
            // An empty `opener` means the system's own opener failed, so the report names only
            // what was to be opened.
            if (opener.empty()) {
                return report.add(texts::kSystemCannotOpen, {shown}).printed(failure.output);
            }
            return report.add(texts::kOpenerNotStarted, {shown, opener}).printed(failure.output);
        case StartFailure::Kind::kExited:
        case StartFailure::Kind::kKilled:
            return report.add(texts::kOpenerFailed, {shown, opener, how_it_ended(failure)}).printed(failure.output);
    }
    return report;
}

}  // namespace vorpane::launcher
