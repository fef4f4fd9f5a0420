// The desktop program's command line: a file to open, the print and print-to
// requests, the flag "t" ("/t" or "-t", case-sensitive) that opens documents as
// plain text, and the OLE switches (ignored, there is no embedding here).
#pragma once

#include <QString>
#include <QStringList>

namespace tallowfin::gui {

struct CCommandLine {
    enum class ShellCommand { New, Open, Print, PrintTo };
    ShellCommand m_nShellCommand = ShellCommand::New;
    QString m_strFileName;
    QString m_strPrinterName, m_strDriverName, m_strPortName;
    bool m_bPlainText = false;     // "/t" or "-t"
    bool m_bEmbedding = false;     // "/Embedding" or "/Automation": noted and ignored
    QString m_strScreenshot;       // "--screenshot FILE": save a picture of the main window and quit
    QStringList m_Unknown;         // switches nobody knows

    bool NamesFile() const { return !m_strFileName.isEmpty(); }
};

// Parses the arguments after the program name.
CCommandLine ParseCommandLine(const QStringList& args);

}  // namespace tallowfin::gui
