/*
 * Connects the document view to the main frame's menus and tool bars: format and ruler bars,
 * typing buttons, printing, page setup and the spelling commands. InstallWordProcHooks runs once
 * the frame has its view; it builds the bars, calls the three Add helpers and lastly has the frame
 * update its command states, which must follow the spelling flags set just before. The work itself
 * happens later, in the lambdas, which reach the app through the frame and ask RefusedForPdf
 * before they act on the document. The page margins in the app are shared by print, preview and
 * page setup.
 */
#include "gui/results/wordproc/WordProcHooks.h"

#include "core/results/SpellingService.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/ShowTip.h"
#include "gui/results/wordproc/FormatBar.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/results/wordproc/WordProcSpelling.h"
#include "gui/search/Spelling.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tallowfin::gui {
namespace {

// An inch is 1440 twips or 25.4 mm, so one millimetre is about 56.69 twips.
constexpr double kTwipsPerMillimetre = 1440.0 / 25.4;

// The button-only commands of pen computers, kept as a tool bar of their own.
void AddInputBar(CMainFrame& frame, CTallowfinView& view, QMenu* viewMenu) {
    auto* bar = new QToolBar(QStringLiteral("Buttons"), &frame);
    bar->setObjectName(QStringLiteral("buttonBar"));
    const struct {
        int id;
        const char* text;
        const char* name;
        // A pointer to a view method lets a single lambda below serve all the buttons; a new
        // button needs only a row in this table.
        void (CTallowfinView::*command)();
    } commands[] = {{32807, "Period", "actionPeriod", &CTallowfinView::TypePeriod},
                    {32808, "Space", "actionSpace", &CTallowfinView::TypeSpace},
                    {32809, "Backspace", "actionBackspace", &CTallowfinView::TypeBackspace},
                    {32810, "New Line", "actionNewLine", &CTallowfinView::TypeNewLine},
                    {32814, "Tab", "actionTab", &CTallowfinView::TypeTab}};
    for (const auto& c : commands) {
        QAction* a = bar->addAction(QLatin1String(c.text));
        a->setObjectName(QLatin1String(c.name));
        a->setData(c.id);
        // Copied so that the lambda can hold it by value: the table is a local and is gone by the
        // time a button is pressed.
        const auto command = c.command;
        QObject::connect(a, &QAction::triggered, &view, [&view, command] {
            if (view.RefusedForPdf(CTallowfinView::PdfNote::Edit)) return;
            (view.*command)();
            // Gives the keyboard back to the document, so the user can go on typing after a click
            // on the bar.
            view.setFocus();
        });
    }
    frame.addToolBar(Qt::TopToolBarArea, bar);
    // The bar starts hidden; its toggle action in the View menu brings it up. Without that menu
    // the bar still exists but has no entry there.
    bar->hide();
    if (viewMenu) viewMenu->addAction(bar->toggleViewAction());
}

// Paper size and orientation are fixed here and only the margins come from the app. They are
// stored as twips and converted to millimetres: 1440 gives 25.4 mm.
QPageLayout PageLayout(const CTallowfinApp& app) {
    const CRect& m = app.m_rcPageMargin;  // twips
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(m.left / kTwipsPerMillimetre, m.top / kTwipsPerMillimetre,
                                 m.right / kTwipsPerMillimetre, m.bottom / kTwipsPerMillimetre),
                       QPageLayout::Millimeter);
}

void AddPrinting(CMainFrame& frame, CTallowfinView& view) {
    QAction* print = frame.findChild<QAction*>(QStringLiteral("actionFilePrint"));
    QAction* preview = frame.findChild<QAction*>(QStringLiteral("actionFilePrintPreview"));
    if (print) {
        print->setEnabled(true);
        print->setShortcut(QKeySequence::Print);
        // With the view as context object the connection ends when the view is destroyed, so the
        // captured reference is not used after that.
        QObject::connect(print, &QAction::triggered, &view, [&frame, &view] {
            if (frame.CurrentView() != &view) return;  // the Files view prints itself
            if (view.RefusedForPdf(CTallowfinView::PdfNote::Print)) return;
            QPrinter printer;
            // The printer is made anew for each command, so the margins are those in force at that
            // moment, including a page setup done since the last print.
            printer.setPageLayout(PageLayout(frame.App()));
            QPrintDialog dlg(&printer, &frame);
            if (dlg.exec() == QDialog::Accepted) view.print(&printer);
        });
    }
    if (preview) {
        preview->setEnabled(true);
        QObject::connect(preview, &QAction::triggered, &view, [&frame, &view] {
            // The same action can be triggered while another view is current; this handler then
            // leaves it alone and shows no note.
            if (frame.CurrentView() != &view) return;
            if (view.RefusedForPdf(CTallowfinView::PdfNote::PrintPreview)) return;
            QPrinter printer;
            printer.setPageLayout(PageLayout(frame.App()));
            QPrintPreviewDialog dlg(&printer, &frame);
            // The preview asks for its pages through this signal while exec() runs, so it must be
            // connected first. The connection ends with the local dialog.
            QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &view, [&view](QPrinter* p) { view.print(p); });
            dlg.exec();
        });
    }
    auto* pageSetup = new QAction(QStringLiteral("Page Set&up..."), &frame);
    pageSetup->setObjectName(QStringLiteral("actionPageSetup"));
    QObject::connect(pageSetup, &QAction::triggered, &frame, [&frame] {
        QPrinter printer;
        printer.setPageLayout(PageLayout(frame.App()));
        QPageSetupDialog dlg(&printer, &frame);
        if (dlg.exec() != QDialog::Accepted) return;
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        // Only the margins are taken back from the dialog, and the cast drops the fraction: 20 mm
        // is 1133.86 twips and is stored as 1133. A cancelled dialog has already returned, leaving
        // the old margins.
        frame.App().m_rcPageMargin = CRect{static_cast<int>(m.left() * kTwipsPerMillimetre),
                                           static_cast<int>(m.top() * kTwipsPerMillimetre),
                                           static_cast<int>(m.right() * kTwipsPerMillimetre),
                                           static_cast<int>(m.bottom() * kTwipsPerMillimetre)};
    });
    // Page Setup goes directly above Print Preview and so needs both that action and the File
    // menu; otherwise the action exists without a menu entry.
    if (QMenu* file = frame.findChild<QMenu*>(QStringLiteral("menuFile")); file && preview)
        file->insertAction(preview, pageSetup);
}

// An empty language from FindUserDictionary switches both flags off together. The handlers are
// connected either way, and UserSpelling() is called only inside them, so start-up does not wait
// for the dictionary.
void AddSpelling(CMainFrame& frame, CTallowfinView& view) {
    // The commands are there when a dictionary is installed; the service loads on first use.
    frame.m_Flags.m_bSpelling = frame.m_Flags.m_bSynonyms = !FindUserDictionary().m_strLanguage.empty();
    if (QAction* spell = frame.Action(ID_SPELLING))
        QObject::connect(spell, &QAction::triggered, &view, [&frame, &view] {
            CTallowfinApp& app = frame.App();
            if (view.RefusedForPdf(CTallowfinView::PdfNote::Edit)) return;
            // The tip is shown only while tool tips are on, and an answer other than OK calls off
            // the command. With tips off the check starts at once.
            if (app.m_bToolsTips && ShowTip(app, &frame, QStringLiteral("Spell Checking"), 149, 0,
                                            QStringLiteral("Continue"), true, app.m_bToolsTips) != IDOK)
                return;
            SpellCheckCommand(view, UserSpelling(), app.Prompt());
        });
    if (QAction* synonyms = frame.Action(ID_SYNONYMS))
        QObject::connect(synonyms, &QAction::triggered, &view, [&frame, &view] {
            CTallowfinApp& app = frame.App();
            if (view.RefusedForPdf(CTallowfinView::PdfNote::Edit)) return;
            if (app.m_bToolsTips && ShowTip(app, &frame, QStringLiteral("Synonym Checking"), 157, 0,
                                            QStringLiteral("Continue"), true, app.m_bToolsTips) != IDOK)
                return;
            SynonymsCommand(view, UserSpelling(), app.Prompt());
        });
}

}  // namespace

void InstallWordProcHooks(CMainFrame& frame) {
    // DocView() is dereferenced without a test, so the frame must have created its view before
    // this call.
    CTallowfinView& view = *frame.DocView();
    QMenu* viewMenu = frame.findChild<QMenu*>(QStringLiteral("menuView"));

    auto* formatBar = new CFormatBar(view, &frame);
    auto* ruler = new CRulerBar(view, &frame);
    frame.addToolBar(Qt::TopToolBarArea, formatBar);
    frame.addToolBar(Qt::TopToolBarArea, ruler);
    formatBar->toggleViewAction()->setText(QStringLiteral("&Format Bar"));
    // Command numbers are attached to the toggle actions as data, as for the button bar; the ruler
    // gets the next one, 59397.
    formatBar->toggleViewAction()->setData(59396);
    ruler->toggleViewAction()->setText(QStringLiteral("&Ruler Bar"));
    ruler->toggleViewAction()->setData(59397);
    if (viewMenu) {
        viewMenu->addSeparator();
        viewMenu->addActions({formatBar->toggleViewAction(), ruler->toggleViewAction()});
    }
    // The raw pointers are captured because both bars are children of the frame, which owns them
    // and also holds this function.
    frame.m_fnHideFormatBars = [formatBar, ruler](CMainFrame&) {
        formatBar->hide();
        ruler->hide();
    };
    AddInputBar(frame, view, viewMenu);
    AddPrinting(frame, view);
    AddSpelling(frame, view);

    // Kept last, so that the update sees the enabled print actions and the spelling flags set
    // above.
    frame.UpdateCommandStates();
}

}  // namespace tallowfin::gui
