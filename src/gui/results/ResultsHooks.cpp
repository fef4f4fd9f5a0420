/*
 * Wires the Files view into the main window by connecting the view's open signal and the window's
 * named actions to their handlers. Menu actions are looked up by object name, and one the window
 * lacks is passed over. The print, preview and select-all handlers check at trigger time that the
 * list is the current view, so they do nothing while another view is shown.
 */
#include "gui/results/ResultsHooks.h"

#include <QAction>
#include <QMenu>

#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"

namespace tallowfin::gui {

void InstallResultsHooks(CMainFrame& frame) {
    CMyListView* view = frame.FilesView();
    QObject::connect(view, &CMyListView::OpenRequested, &frame, &CMainFrame::OnDoc);
    // The search is by object name and gives null when nothing matches, so each use tests the
    // result first.
    const auto action = [&frame](const char* name) { return frame.findChild<QAction*>(QLatin1String(name)); };
    if (QAction* a = action("actionExportList")) QObject::connect(a, &QAction::triggered, view, &CMyListView::OnExportList);
    if (QAction* a = action("actionCopyFiles")) QObject::connect(a, &QAction::triggered, view, &CMyListView::OnCopyFiles);
    // Printing and its preview answer for the list while it is the shown view.
    if (QAction* a = action("actionFilePrint")) {
        // A shortcut the action already has is kept.
        if (a->shortcut().isEmpty()) a->setShortcut(QKeySequence::Print);
        QObject::connect(a, &QAction::triggered, view, [&frame, view] {
            if (frame.CurrentView() == view) view->OnPrint();
        });
    }
    if (QAction* a = action("actionFilePrintPreview"))
        QObject::connect(a, &QAction::triggered, view, [&frame, view] {
            if (frame.CurrentView() == view) view->OnPrintPreview();
        });
    if (QMenu* edit = frame.findChild<QMenu*>(QStringLiteral("menuEdit")); edit && !action("actionSelectAll")) {
        auto* all = new QAction(QStringLiteral("&Select All"), &frame);
        // The name lets the lookup above find this action, so a second call adds no second Select
        // All.
        all->setObjectName(QStringLiteral("actionSelectAll"));
        all->setShortcut(QKeySequence::SelectAll);
        all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(all);  // Ctrl+A selects every row while the list has the focus
        // The menu entry can be chosen without the list having the focus, hence the test of the
        // current view.
        QObject::connect(all, &QAction::triggered, view, [&frame, view] {
            if (frame.CurrentView() == view) view->SelectAllRows();
        });
        edit->addAction(all);
    }
    if (QMenu* tools = frame.findChild<QMenu*>(QStringLiteral("menuTools"))) {
        auto* format = new QAction(QStringLiteral("&Format Files View Report..."), &frame);
        format->setObjectName(QStringLiteral("actionFormatFilesView"));
        QObject::connect(format, &QAction::triggered, view, &CMyListView::OnFormat);
        tools->addAction(format);
    }
}

}  // namespace tallowfin::gui
