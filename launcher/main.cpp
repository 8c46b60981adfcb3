// main.cpp: Vorpane, the launcher window of the calculator suite; it runs until the window closes.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "launcher/actions.hpp"
#include "launcher/dialog.hpp"
#include "launcher/display.hpp"
#include "launcher/home.hpp"
#include "launcher/qstr.hpp"
#include "launcher/qt_chinese.hpp"
#include "launcher/system_platform.hpp"

namespace {

// The window's icon, drawn rather than shipped: a white V on the suite's blue.
QIcon window_icon() {
    // Each of the sizes 16, 32 and 48 becomes its own pixmap in the icon, and the pen width is
    // size / 8, so the stroke scales with the icon: 2 pixels at 16, 6 at 48.
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(QColor(0x1f, 0x4e, 0x9a));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, size / 8.0));
        // The V's three points as fractions of the size: at 16 they are (3.2, 3.2), (8, 12.8) and
        // (12.8, 3.2).
        painter.drawPolyline(QPolygonF({QPointF(size * 0.2, size * 0.2), QPointF(size * 0.5, size * 0.8),
                                        QPointF(size * 0.8, size * 0.2)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vorpane::launcher;
    SystemEnvironment environment;
    QStringList arguments;
    // The arguments start at 1, leaving out the program's own name, and are decoded from the local
    // 8-bit encoding.
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // The display is checked before QApplication is made, and the refusal goes to standard error
    // in both languages; "%.*s" is used because a string_view's text need not end in a null.
    if (!display_named(environment, arguments)) {
        const auto& line = texts::kNoDisplay;
        std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(line.chinese.size()), line.chinese.data(),
                     static_cast<int>(line.english.size()), line.english.data());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(qstr(texts::kProgramName));
    QApplication::setWindowIcon(window_icon());
    // The translator stays alive until main returns, as long as the application that uses it.
    QTranslator qt_chinese;
    if (load_qt_chinese(qt_chinese)) {
        QCoreApplication::installTranslator(&qt_chinese);
    }  // without it Qt's own buttons stay in English; everything else works

    // A non-empty `failed` names the folder that is missing or could not be made; it is shown in a
    // box and the program ends with status 1 before any window opens.
    const HomeChoice home = choose_home(QDir::currentPath().toStdString(),
                                        QCoreApplication::applicationDirPath().toStdString(), environment);
    if (!home.failed.empty()) {
        QMessageBox::critical(nullptr, qstr(texts::kProgramName), qstr(fill(both(texts::kNoHome), {home.failed})));
        return 1;
    }

    ProcessRunner runner;
    MessageBoxPrompter prompter;
    DesktopOpener opener;
    SystemFolders folders;
    SystemLog log;
    SystemFileChooser chooser;
    Actions actions(home.folder, Platform{environment, runner, prompter, opener, folders, log});

    LauncherDialog dialog(actions, chooser);
    // The prompter gets the dialog as parent only once the dialog exists, so its message boxes
    // belong to the launcher window.
    prompter.set_parent(&dialog);
    dialog.show();
    // The random number handed to opened() comes from a generator seeded with the time at each
    // start.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    actions.opened(static_cast<unsigned>(std::rand()));
    dialog.exec();  // closing the window by any way ends the program normally
    return 0;
}
