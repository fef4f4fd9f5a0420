// Office documents shown as PDF.
#include "gui/viewers/OfficePdfViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "gui/results/wordproc/OfficeConverter.h"

namespace tallowfin::gui {

bool OfficeCanShowWindows(const QString& officeProgram) {
    const QString platform = QGuiApplication::platformName();
    if (officeProgram.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // The launcher is often a symbolic link, so it is resolved first; the plug-ins lie beside the
    // real program, not beside the link.
    const QDir folder = QFileInfo(QFileInfo(officeProgram).canonicalFilePath()).absoluteDir();
    for (const QString& plugin : folder.entryList({QStringLiteral("libvclplug_*")}, QDir::Files))
        if (!plugin.startsWith(QLatin1String("libvclplug_svp"))) return true;
    return false;
}

COfficePdfViewer::COfficePdfViewer(QWidget* host, QString program) : m_Pdf(host), m_strProgram(std::move(program)) {}

OpenResult COfficePdfViewer::OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) {
    // Reopening first drops the previous PDF and its folder, so each document is converted into a
    // fresh one.
    Close();
    m_strError.clear();
    // The folder is deleted with this object, so it is a member that lasts as long as the PDF is
    // shown.
    m_pWork = std::make_unique<QTemporaryDir>();
    if (!m_pWork->isValid()) {
        m_strError = m_pWork->errorString();
        return OpenResult::NotOpened;
    }
    const QString pdf = ConvertWithOffice(m_strProgram, path, QStringLiteral("pdf"), m_pWork->path(), m_nTimeoutMs, m_strError);
    if (pdf.isEmpty()) return OpenResult::NotOpened;
    const OpenResult r = m_Pdf.OpenAndFind(pdf, term, flags);
    // Here the conversion did give a file, so the cause is set separately from a conversion
    // failure.
    if (r == OpenResult::NotOpened) m_strError = QStringLiteral("the PDF the office suite wrote does not open");
    return r;
}

// The PDF is closed before its folder is deleted, so the viewer is not left showing a removed
// file. Calling it with nothing open leaves the empty folder pointer as it is.
void COfficePdfViewer::Close() {
    m_Pdf.Close();
    m_pWork.reset();
}

}  // namespace tallowfin::gui
