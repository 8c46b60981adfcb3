// report.cpp: the log keeps one line per language, so a record stays the two " == " lines every
// reader of Vorpane.log expects, whatever a failed program printed.
#include "launcher/report.hpp"

#include <QDir>

#include "launcher/qstr.hpp"

namespace vorpane::launcher {
namespace {

// %1 to %9 replaced in one pass, so a "%2" inside a file name stays as it is.
QString filled(const QString& text, std::initializer_list<Words> args, QString Words::*language) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype index = i + 1 < text.size() ? text[i + 1].digitValue() - 1 : -1;
        if (text[i] == u'%' && index >= 0 && index < static_cast<qsizetype>(args.size())) {
            result += (args.begin() + index)->*language;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Chinese sentences run on; English ones are parted by a blank.
void append(QString& to, const QString& sentence, const QString& gap) {
    if (!to.isEmpty() && !sentence.isEmpty()) {
        to += gap;
    }
    to += sentence;
}

QString one_line(const QString& text) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines) {
        line = line.trimmed();
    }
    lines.removeAll(QString());
    return lines.join(QStringLiteral(" / "));
}

}  // namespace

Report& Report::add(const texts::Pair& pair, std::initializer_list<Words> args) {
    append(chinese_, filled(qstr(pair.chinese), args, &Words::chinese), QString());
    append(english_, filled(qstr(pair.english), args, &Words::english), QStringLiteral(" "));
    return *this;
}

Report& Report::add(const Report& other) {
    append(chinese_, other.chinese_, QString());
    append(english_, other.english_, QStringLiteral(" "));
    return printed(other.output_);
}

Report& Report::printed(const QString& output) {
    append(output_, output, QStringLiteral("\n\n"));
    return *this;
}

QString Report::box() const {
    QString text = chinese_ + QStringLiteral("\n") + english_;
    if (!output_.isEmpty()) {
        text += QStringLiteral("\n\n") + output_;
    }
    return text;
}

QString Report::chinese_line() const {
    return output_.isEmpty() ? chinese_ : chinese_ + QStringLiteral(" ") + one_line(output_);
}

QString Report::english_line() const {
    return output_.isEmpty() ? english_ : english_ + QStringLiteral(" ") + one_line(output_);
}

Words how_it_ended(const StartFailure& failure) {
    const auto& pair = failure.kind == StartFailure::Kind::kKilled ? texts::kKilledBySignal : texts::kExitStatus;
    const QString code = QString::number(failure.code);
    return Words{qstr(pair.chinese).arg(code), qstr(pair.english).arg(code)};
}

Report terminal_report(const StartFailure& failure, const QString& shown) {
    const QString terminal = QDir::toNativeSeparators(failure.program);
    Report report;
    switch (failure.kind) {
        case StartFailure::Kind::kMissing:
            if (failure.program.isEmpty()) {
                return report.add(texts::kNoTerminal);
            }
            return report.add(texts::kUnknownTerminal, {terminal});
        case StartFailure::Kind::kNotStarted:
            return report.add(texts::kTerminalNotStarted, {terminal, shown}).printed(failure.output);
        case StartFailure::Kind::kExited:
        case StartFailure::Kind::kKilled:
            return report.add(texts::kTerminalEnded, {terminal, shown, how_it_ended(failure)}).printed(failure.output);
    }
    return report;
}

Report open_report(const StartFailure& failure, const QString& shown) {
    const QString opener = QDir::toNativeSeparators(failure.program);
    Report report;
    switch (failure.kind) {
        case StartFailure::Kind::kMissing:
            return report.add(texts::kCannotOpen, {shown});
        case StartFailure::Kind::kNotStarted:
            return report.add(texts::kOpenerNotStarted, {shown, opener}).printed(failure.output);
        case StartFailure::Kind::kExited:
        case StartFailure::Kind::kKilled:
            return report.add(texts::kOpenerFailed, {shown, opener, how_it_ended(failure)}).printed(failure.output);
    }
    return report;
}

}  // namespace vorpane::launcher
