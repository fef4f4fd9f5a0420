// Office documents where the office suite can show no window of its own (a suite built
// without one, as Debian's "nogui" packages are, or no display) or where its window
// fails: the document is converted to PDF by the suite, headless, and the PDF is shown
// in the PDF viewer inside the document view's window, at the term.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "gui/viewers/PdfViewer.h"
#include "gui/viewers/Viewer.h"

class QWidget;

namespace tallowfin::gui {

// Whether the office suite can show windows here: the desktop has a display (not the
// offscreen or minimal platform) and the suite's program folder holds a window-system
// plug-in ("libvclplug_*" other than the headless "libvclplug_svp*").
bool OfficeCanShowWindows(const QString& officeProgram);

class COfficePdfViewer : public IViewer {
public:
    // host: the window the PDF is shown in; program: the office suite's launcher
    // (empty when there is none).
    COfficePdfViewer(QWidget* host, QString program);

    // NotOpened when the conversion failed (the cause in Error()).
    OpenResult OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) override;
    bool FindNext(const QString& term, const CFindFlags& flags) override { return m_Pdf.FindNext(term, flags); }
    void Top() override { m_Pdf.Top(); }
    void Bottom() override { m_Pdf.Bottom(); }
    void Close() override;

    const QString& Error() const { return m_strError; }
    CPdfViewer& Pdf() { return m_Pdf; }
    // How long a conversion may take (120 s unless set).
    void SetTimeout(int ms) { m_nTimeoutMs = ms; }

private:
    CPdfViewer m_Pdf;
    QString m_strProgram;
    QString m_strError;
    std::unique_ptr<QTemporaryDir> m_pWork;  // holds the PDF shown
    int m_nTimeoutMs = 120000;
};

}  // namespace tallowfin::gui
