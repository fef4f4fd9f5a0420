/*
 * Fills a CCommandLine in one pass from left to right. Each argument is tried as the exact
 * plain-text flag, then as the screenshot option, then as a switch, and what is left counts as a
 * file name. Options with values move the index on, so their values are not looked at again.
 */
#include "gui/app/CommandLine.h"

namespace tallowfin::gui {

CCommandLine ParseCommandLine(const QStringList& args) {
    CCommandLine cl;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("/t") || a == QLatin1String("-t")) {
            cl.m_bPlainText = true;
            continue;
        }
        if (a == QLatin1String("--screenshot") && i + 1 < args.size()) {
            cl.m_strScreenshot = args[++i];
            continue;
        }
        // A "/" begins a switch only for the names the platform knows; any other text
        // with a "/" in front is an absolute path.
        const QString name = a.size() > 1 ? a.mid(1).toLower() : QString();
        static const QStringList known = {QStringLiteral("p"), QStringLiteral("pt"), QStringLiteral("embedding"),
                                          QStringLiteral("automation"), QStringLiteral("dde")};
        // Only the switch names ignore case: "/P" prints, but "/T" is taken as a path and "-T"
        // lands among the unknown switches.
        const bool isSwitch = a.size() > 1 && (a.startsWith(QLatin1Char('-')) ||
                                               (a.startsWith(QLatin1Char('/')) && known.contains(name)));
        if (isSwitch) {
            // Without a file after it, "/p" or "/pt" falls through to the unknown switches.
            if (name == QLatin1String("p") && i + 1 < args.size()) {
                cl.m_nShellCommand = CCommandLine::ShellCommand::Print;
                cl.m_strFileName = args[++i];
            } else if (name == QLatin1String("pt") && i + 1 < args.size()) {
                cl.m_nShellCommand = CCommandLine::ShellCommand::PrintTo;
                cl.m_strFileName = args[++i];
                if (i + 1 < args.size()) cl.m_strPrinterName = args[++i];
                if (i + 1 < args.size()) cl.m_strDriverName = args[++i];
                if (i + 1 < args.size()) cl.m_strPortName = args[++i];
            } else if (name == QLatin1String("embedding") || name == QLatin1String("automation") ||
                       name == QLatin1String("dde")) {
                cl.m_bEmbedding = true;
            } else {
                cl.m_Unknown << a;
            }
            continue;
        }
        // The first file name stays: after "/p a.rtf b.rtf" the command is still Print with a.rtf.
        if (cl.m_strFileName.isEmpty()) {
            cl.m_strFileName = a;
            cl.m_nShellCommand = CCommandLine::ShellCommand::Open;
        }
    }
    return cl;
}

}  // namespace tallowfin::gui
