// report.hpp: a failure the launcher tells the user about, built sentence by sentence in both
// languages: shown in a box and kept in the log, with what the failed program printed.
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

#include "launcher/platform.hpp"
#include "launcher/texts.hpp"

namespace vorpane::launcher {

// An argument of a sentence: a name reads the same in both languages, a description does not.
struct Words {
    Words(const QString& same) : chinese(same), english(same) {}  // implicit: most arguments are names
    Words(QString chinese_words, QString english_words)
        : chinese(std::move(chinese_words)), english(std::move(english_words)) {}
    QString chinese;
    QString english;
};

class Report {
  public:
    // Appends a sentence; %1, %2, ... of `pair` take `args` in order.
    Report& add(const texts::Pair& pair, std::initializer_list<Words> args = {});
    // Appends another report's sentences and output.
    Report& add(const Report& other);
    // Appends what a program printed, as a paragraph of its own.
    Report& printed(const QString& output);

    // The Chinese sentences, the English ones under them, then the output.
    QString box() const;
    // One line each, for the log: the sentences, then the output with its line breaks as " / ".
    QString chinese_line() const;
    QString english_line() const;

  private:
    QString chinese_;
    QString english_;
    QString output_;
};

// How a program ended at once: "exit status 134", "killed by signal 6".
Words how_it_ended(const StartFailure& failure);

// A terminal that did not run `shown` (the command as the window's title names it).
Report terminal_report(const StartFailure& failure, const QString& shown);

// The desktop could not open `shown` (a file's path or a page's address).
Report open_report(const StartFailure& failure, const QString& shown);

}  // namespace vorpane::launcher
