// report.hpp: a failure the launcher tells the user about, built sentence by sentence in both
// languages: shown in a box and kept in the log, with what the failed program printed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "launcher/platform.hpp"
#include "launcher/texts.hpp"

namespace vorpane::launcher {

// An argument of a sentence: a name reads the same in both languages, a description does not.
struct Words {
    Words(const std::string& same) : chinese(same), english(same) {}  // implicit: most arguments are names
    Words(std::string chinese_words, std::string english_words)
        : chinese(std::move(chinese_words)), english(std::move(english_words)) {}
    std::string chinese;
    std::string english;
};

class Report {
  public:
    // Appends a sentence; %1, %2, ... of `pair` take `args` in order.
    Report& add(const texts::Pair& pair, std::initializer_list<Words> args = {});
    // Appends another report's sentences and output.
    Report& add(const Report& other);
    // Appends what a program printed, as a paragraph of its own.
    Report& printed(const std::string& output);

    // The Chinese sentences, the English ones under them, then the output.
    std::string box() const;
    // One line each, for the log: the sentences, then the output with its line breaks as " / ".
    std::string chinese_line() const;
    std::string english_line() const;

  private:
    std::string chinese_;
    std::string english_;
    std::string output_;
};

// `text` with %1 to %9 replaced by `args` in one pass, as QString::arg would for names.
std::string fill(std::string_view text, std::initializer_list<std::string> args);

// How a program ended at once: "exit status 134", "killed by signal 6".
Words how_it_ended(const StartFailure& failure);

// A terminal that did not run `shown` (the command as the window's title names it).
Report terminal_report(const StartFailure& failure, const std::string& shown);

// The desktop could not open `shown` (a file's path or a page's address).
Report open_report(const StartFailure& failure, const std::string& shown);

}  // namespace vorpane::launcher
