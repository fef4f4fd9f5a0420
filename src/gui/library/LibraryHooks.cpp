/*
 * Gives the main window its Library callbacks: the select dialog, the setup sheet and the index
 * file check, plus the refused documents action. The select dialog only reports an outcome, and
 * its callback turns that outcome into the frame command that follows.
 */
#include "gui/library/LibraryHooks.h"

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "gui/frame/MainFrame.h"
#include "gui/library/LibrarySelectDlg.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/library/RefusedDocumentsDlg.h"
#include "gui/frame/CommandBar.h"

#include <QAction>

#include <QPointer>

namespace tallowfin::gui {

void InstallLibraryHooks(CMainFrame& frame) {
    frame.m_fnLibrarySelectDialog = [](CMainFrame& f) {
        QPointer<CMainFrame> guard(&f);
        CLibrarySelectDlg dlg(f.App(), &f, f.App().m_bLibraryIndexMode, &f);
        dlg.exec();
        if (!guard) return;
        switch (dlg.Result()) {
            case CLibrarySelectDlg::Outcome::Search:
                // The search command returns to this dialog when the search cannot start.
                QMetaObject::invokeMethod(&f, &CMainFrame::OnSearch, Qt::QueuedConnection);
                break;
            case CLibrarySelectDlg::Outcome::Setup:
            case CLibrarySelectDlg::Outcome::Add:
                // Setup and Add share this call because the sheet tells them apart by the current
                // Library: Setup selects one, Add clears it.
                QMetaObject::invokeMethod(&f, &CMainFrame::OpenLibrarySetup, Qt::QueuedConnection);
                break;
            case CLibrarySelectDlg::Outcome::Closed: break;
        }
        // Runs before the queued command above, which waits for the event loop and so starts after
        // the dialog object is gone.
        f.UpdateCommandStates();
    };
    frame.m_fnLibrarySetupSheet = [](CMainFrame& f) {
        CLibrarySetupSheet sheet(f.App(), &f);
        return sheet.exec() == QDialog::Accepted;
    };
    QObject::connect(frame.Action(ID_REFUSED_DOCUMENTS), &QAction::triggered, &frame,
                     [f = &frame] { ShowRefusedDocuments(f->App(), f); });
    frame.m_fnCheckIndexFiles = [](CTallowfinApp& app) {
        // Without a current Library there is nothing to check, and 0 is returned.
        if (!app.m_pCurLibrary) return 0;
        return CheckIndexFiles(app, LocationOf(*app.m_pCurLibrary), app.m_pCurLibrary->m_strName);
    };
}

}  // namespace tallowfin::gui
