// Other files open in the desktop's default application for their type (the
// freedesktop MIME database and mimeapps.list, through gio, else xdg-open), started
// with the file's folder as its working folder. The path is passed as one argument,
// never through a shell command line.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tallowfin::gui {

class CShellLauncher {
public:
    CShellLauncher();
    // Opens path; false when the desktop knows no application for it or none started.
    bool Open(const QString& path);

    // Runs program with args in workDir and answers whether it succeeded; the default
    // waits for the opener's exit code while the window keeps repainting.
    std::function<bool(const QString& program, const QStringList& args, const QString& workDir)> m_fnRun;
};

}  // namespace tallowfin::gui
