// Tallowfin's desktop program.
#include "gui/app/DesktopStartUp.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallowfin"));
    QApplication::setOrganizationName(QStringLiteral("Hollowmere"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    std::setlocale(LC_ALL, "");  // the C run-time locale from the system

    // Declared after qapp, so it is destroyed first, while the application object still exists.
    tallowfin::gui::CDesktopStartUp startUp;
    QStringList args = QApplication::arguments();
    // The first argument is the program's own path.
    args.removeFirst();
    // A failed start is cleaned up as well, and its exit code is returned without entering the
    // event loop.
    if (!startUp.InitInstance(args)) {
        startUp.ExitInstance();
        return startUp.ExitCode();
    }
    const int code = QApplication::exec();
    startUp.ExitInstance();
    return code;
}
