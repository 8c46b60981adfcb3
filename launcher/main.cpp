// main.cpp: Vorpane, the launcher window of the calculator suite; it runs until the window closes.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <ctime>

#include "launcher/actions.hpp"
#include "launcher/dialog.hpp"
#include "launcher/home.hpp"
#include "launcher/system_platform.hpp"

namespace {

// The window's icon, drawn rather than shipped: a white V on the suite's blue.
QIcon window_icon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(QColor(0x1f, 0x4e, 0x9a));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, size / 8.0));
        painter.drawPolyline(QPolygonF({QPointF(size * 0.2, size * 0.2), QPointF(size * 0.5, size * 0.8),
                                        QPointF(size * 0.8, size * 0.2)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vorpane::launcher;
    QApplication app(argc, argv);
    QApplication::setApplicationName(qstr(texts::kProgramName));
    QApplication::setWindowIcon(window_icon());

    SystemEnvironment environment;
    ProcessRunner runner;
    MessageBoxPrompter prompter;
    DesktopOpener opener;
    SystemFolders folders;
    SystemFileChooser chooser;
    Actions actions(choose_home(QDir::currentPath(), QCoreApplication::applicationDirPath()),
                    Platform{environment, runner, prompter, opener, folders});

    LauncherDialog dialog(actions, chooser);
    prompter.set_parent(&dialog);
    dialog.show();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    actions.opened(static_cast<unsigned>(std::rand()));
    dialog.exec();  // closing the window by any way ends the program normally
    return 0;
}
