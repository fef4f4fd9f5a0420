// Renders the desktop program's screens into PNG files for the README: a throw-away
// home (the caller points the XDG folders and HOME at it), a small demo Library made
// here, then one function per screen. scripts/screenshots runs it under Xvfb.
//   tallowfin_screens OUTDIR [SCREEN...]
// Later screens are added as one more function and one more line of kScreens.
#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/results/FileSegment.h"
#include "core/search/SearchEngine.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/ListPrintJob.h"
#include "gui/frame/TipDlg.h"
#include "gui/frame/TipTexts.h"
#include "gui/library/DirectoryPage.h"
#include "gui/library/IndexProgressDlg.h"
#include "gui/library/LibrarySelectDlg.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/results/FilesViewFormatDlg.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/FormatBar.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/search/SearchPage.h"
#include "gui/search/SearchSetupSheet.h"
#include "gui/search/Spelling.h"
#include "gui/search/SpellingDlg.h"
#include "gui/search/SynonymsDlg.h"
#include "gui/search/ThresholdDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QTemporaryDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPdfDocument>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

// The demo: a folder of a few documents and a Library over it, indexed.
struct CDemo {
    // The order of the members matters. The app is built on a reference to the prompt, so the
    // prompt comes first. Destruction runs backwards: the frame goes before the engine whose
    // result it shows, and both go before the app they were made with.
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    QString docs;
    std::unique_ptr<CSearchEngine> engine;  // outlives the window that shows its result
    std::unique_ptr<CMainFrame> frame;

    // A ship register of 2.4 MB (shown in segments) that names ambergris twice, first
    // in its sixteenth block.
    static bool WriteRegister(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        const char* ships[] = {"Freya", "Wren", "Sea Lark", "Good Hope", "Northern Star"};
        const char* cargo[] = {"pitch", "timber", "wool", "salt", "hemp"};
        QByteArray text;
        // A line has 62 bytes, or 63 when the berth has two digits, so twelve lines take 747 bytes
        // and the loop ends after about 38,500 entries. Entry 24,500 therefore starts near byte
        // 1,525,000 and entry 33,000 near byte 2,054,000. Changing a field's width, the names
        // beyond their padding or the size limit moves the rare word to another block, and
        // LargeSegment checks the block by number.
        for (int n = 0; text.size() <= 2'400'000; ++n) {
            const bool rare = n == 24'500 || n == 33'000;
            text += QStringLiteral("Entry %1  %2  %3 casks of %4, berth %5\n")
                        .arg(n, 6, 10, QLatin1Char('0'))
                        .arg(QLatin1String(ships[n % 5]), -14)
                        .arg(10 + n % 37, 3)
                        .arg(QLatin1String(rare ? "ambergris" : cargo[n % 5]), -9)
                        .arg(1 + n % 12)
                        .toUtf8();
        }
        // A short write counts as a failure, since a cut register could lose its second hit or its
        // size as a large file.
        return f.write(text) == text.size();
    }

    // Builds the whole demo in the order the later steps need: start-up, documents, Libraries,
    // index, saved configuration, window. The first step that fails ends it with false, and main
    // then draws nothing. It expects a fresh home, because QFile::copy refuses a target that
    // already exists.
    bool Make() {
        // Set before StartUp, so that the value is in the environment from the program's first
        // step on.
        qputenv("TALLOWFIN_OFFICE", "0");
        if (!app.StartUp()) return false;
        const QString base = QDir::homePath() + QStringLiteral("/Tallowfin demo");
        docs = base + QStringLiteral("/Harbour letters");
        // mkpath makes the missing parents too, so this one call creates the demo folder, the
        // letters folder and the year folder that the table's "1998/" names are written into.
        QDir().mkpath(docs + QStringLiteral("/1998"));
        // Pairs of a path below the letters folder and its text. The screens depend on the words:
        // "mackerel" stands four times in log.txt and in no other text here, while "dawn" and
        // "ambergris" are left out so that they lead to the PDF and to the register. A new text
        // that uses one of them changes which row a screen opens.
        const char* texts[][2] = {
            {"harbour.txt", "The harbour master wrote about the tallow ships and the herring fleet.\n"},
            {"lanterns.txt", "Notes on lanterns, rope and the winter tide.\n"},
            {"readme", "Letters of the harbour office, kept by year.\n"},
            {"1998/ledger.csv", "date,ship,cargo\n1998-03-02,Marta,tallow\n"},
            {"1998/tallow ships.txt",
             "The tallow ships Marta and Grete came into the harbour on the spring tide.\n"
             "Their tallow went to the chandlers of the harbour street, and the harbour dues were paid.\n"},
            {"1998/log.txt",
             "Harbour log, spring 1998.\n\n"
             "2 March. The Marta came in at first light with tallow from the north and a hold of mackerel. "
             "The mackerel went to the smokehouse before noon.\n\n"
             "9 March. Gales. No ship left the harbour; the herring boats stayed on their moorings.\n\n"
             "16 March. The Anna and the Marta sailed together. The Anna brought back mackerel, the Marta "
             "rope and lamp oil.\n\n"
             "23 March. The harbour master counted forty barrels of mackerel on the quay.\n"},
        };
        for (const auto& t : texts) {
            QFile f(docs + QLatin1Char('/') + QLatin1String(t[0]));
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write(t[1]);
        }
        // Three pages: the weather, then the herring fleet that "left at dawn".
        if (!QFile::copy(QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.pdf"),
                         docs + QStringLiteral("/report.pdf")))
            return false;
        if (!WriteRegister(docs + QStringLiteral("/register.txt"))) return false;
        // The caller must have set XDG_DATA_HOME, since the configuration and the index are both
        // placed below it.
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Tallowfin");
        // Assigned after StartUp, so that these paths replace whatever start-up put there, and
        // before the Libraries are indexed and saved.
        app.m_strLocalCFGLocation = (data + QStringLiteral("/tallowfin.cfg")).toStdString();
        app.m_strLocalIndexRoot = (data + QStringLiteral("/TFLocalRoot")).toStdString();
        QDir().mkpath(data + QStringLiteral("/TFLocalRoot"));
        app.m_bFirstRun = false;
        app.SetAllTips(false);

        // Both Libraries get the same folder and settings and differ in name, owner and the size
        // text. The size is a given string, not a measured one, so the second Library can show "12
        // MBytes" in the list without ever being indexed.
        auto add = [this](const std::string& name, const std::string& owner, const std::string& size) {
            auto lib = std::make_unique<CLibrary>();
            lib->m_strName = name;
            lib->m_strOwner = owner;
            lib->m_strScope = kScopeLocal;
            lib->m_strDateCreated = "03/14/2026";
            lib->m_strLibrarySize = size;
            lib->m_strIndexUpdate = "M";
            lib->m_strReorgPercent = "25";
            lib->m_strRefineType = "N";
            lib->m_strRefineValue = "0";
            lib->m_strAutoSpellCheck = "N";
            CLibraryFolder folder;
            folder.m_strPath = docs.toStdString();
            folder.m_bSubDirs = true;
            // The three patterns cover the texts, the PDF and the file without an extension.
            // ledger.csv fits none of them and so remains a file of the folder outside the
            // Library's list.
            folder.m_Extensions = {{"*.TXT"}, {"*.PDF"}, {"*."}};
            lib->m_Folders.push_back(folder);
            app.m_pLibraries.push_back(std::move(lib));
        };
        add("Harbour letters", "Harbour Office", "");
        add("Ship registers", "Port Archive", "12 MBytes");
        // The indexer and RunFullIndex are given the app and no Library name, so the selection
        // made here decides which of the two is indexed.
        app.SelectCurrentLibrary("Harbour letters");
        CSilentProgress progress;
        CLibraryIndexer preprocess(app, progress);
        // Negative results are failures for both steps; zero and above go on.
        if (preprocess.PreprocessLibrary() < 0) return false;
        CSilentProgress indexing;
        if (RunFullIndex(app, indexing) < 0) return false;
        if (!app.SaveAllLibraries()) return false;
        app.SelectCurrentLibrary("Harbour letters");

        // The window is made last, over Libraries that are already indexed and selected, and gets
        // its hooks before it is first shown.
        frame = std::make_unique<CMainFrame>(app);
        InstallFrameHooks(*frame);
        // A fixed size keeps the pictures of the main window equal in size. The functions that
        // save them must not call adjustSize, which would undo it.
        frame->resize(900, 640);
        frame->show();
        return QTest::qWaitForWindowExposed(frame.get());
    }
};

// For dialogs and sheets: shrinks or grows the widget to its size hint, then paints it into a
// pixmap. The file's suffix selects the PNG format, and false means that the picture could not be
// written.
bool Save(QWidget* w, const QString& file) {
    w->adjustSize();
    QTest::qWait(150);  // layouts settle, pending paints run
    return w->grab().save(file);
}

// ---- the screens ----------------------------------------------------------------------------

bool LibrarySelect(CDemo& demo, const QString& file) {
    CLibrarySelectDlg dlg(demo.app, demo.frame.get(), false, demo.frame.get());
    // show() rather than exec(), here and in the other dialogs: exec() would wait in its own event
    // loop for a user to close the dialog, and the picture would never be taken.
    dlg.show();
    return Save(&dlg, file);
}

// Serves the three setup screens. The comparison below relies on the page numbers rising from
// properties over folders to extensions.
bool SetupPage(CDemo& demo, const QString& file, int page) {
    // The screens share one app, so a screen that depends on the current Library selects it again
    // instead of trusting what ran before it.
    demo.app.SelectCurrentLibrary("Harbour letters");
    CLibrarySetupSheet sheet(demo.app, demo.frame.get());
    sheet.show();
    QTest::qWait(50);
    // The extensions page is reached through the folders page as well: the demo folder is made the
    // current item there first, and the tab is changed afterwards.
    if (page >= CLibrarySetupSheet::kFoldersPage) {
        sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kFoldersPage);
        QTreeWidgetItem* item = sheet.DirectoryPage()->ItemOfPath(demo.docs);
        if (item) sheet.findChild<QTreeWidget*>(QStringLiteral("LibSelectTreeview"))->setCurrentItem(item);
    }
    if (page == CLibrarySetupSheet::kExtensionsPage) sheet.Tabs()->setCurrentIndex(page);
    return Save(&sheet, file);
}

bool SetupProperties(CDemo& demo, const QString& file) { return SetupPage(demo, file, CLibrarySetupSheet::kPropertiesPage); }
bool SetupFolders(CDemo& demo, const QString& file) { return SetupPage(demo, file, CLibrarySetupSheet::kFoldersPage); }
bool SetupExtensions(CDemo& demo, const QString& file) { return SetupPage(demo, file, CLibrarySetupSheet::kExtensionsPage); }

bool IndexProgress(CDemo& demo, const QString& file) {
    CIndexProgressDlg dlg(CIndexProgressDlg::Mode::Index, QStringLiteral("Ship registers"), QStringLiteral("12 MBytes"),
                          demo.frame.get());
    // No index is run. Fixed figures put the dialog into the middle of a job, so the picture comes
    // out the same on every run, and grab() paints it without a show() here.
    dlg.SetPos(42);
    dlg.SetDone(1234, 5'600'000);
    return Save(&dlg, file);
}

// Runs the search and shows its result in the Files view, as the Search command leaves it.
bool ShowResult(CDemo& demo, const std::string& expression) {
    // The view must let go of the old engine first, because the assignment to demo.engine below
    // destroys it. If the new search fails, the view is left without an engine rather than with a
    // dangling pointer.
    demo.frame->FilesView()->SetSearchEngine(nullptr);
    demo.engine = std::make_unique<CSearchEngine>(demo.app);
    // The order is fixed: create the engine, parse the expression, then run it. Create and Run
    // report success as 1, the parser as true, and the first failure skips the rest.
    if (demo.engine->Create() != 1 || !demo.engine->ParseSearchExpression(expression) ||
        demo.engine->Run(SearchMode::Verify) != 1)
        return false;
    demo.frame->m_Flags.m_bFiles = true;
    demo.frame->FilesView()->SetSearchEngine(demo.engine.get());
    // The status bar's "FILES: n of m", as the Search command's engine gives it.
    demo.frame->m_fnSearchCounts = [&demo](int& results, int& fileItems) {
        if (!demo.engine) return false;
        results = demo.engine->ResultCount();
        fileItems = demo.engine->FileItemCount();
        return true;
    };
    demo.frame->OnFiles();
    QTest::qWait(50);
    // An empty list is a failure too, since a picture of a result without files would show
    // nothing.
    return demo.frame->FilesView()->topLevelItemCount() > 0;
}

// Takes the main window as it stands. The widened column is not set back, so later pictures of the
// Files view have it too.
bool SaveFrame(CDemo& demo, const QString& file) {
    demo.frame->FilesView()->header()->resizeSection(kColModified, 175);  // the whole date and time
    QTest::qWait(150);
    return demo.frame->grab().save(file);
}

// The first page of the Files view's printout, printed to PDF and drawn at 100 dpi.
bool Printout(CDemo& demo, const QString& file) {
    if (!ShowResult(demo, "FullText(\"harbour\" OR \"tide\")")) return false;
    // The results view is set to 1, the value that goes with the plain list of files, before the
    // list is printed.
    demo.app.m_nResultsView = 1;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printout.pdf"));
    {
        // The braces end the writer's life before the PDF is loaded, so that the file is complete
        // on disk by then.
        QPdfWriter writer(pdf);
        writer.setResolution(144);
        CListPrintJob(*demo.frame->FilesView()).PrintTo(writer);
    }
    QPdfDocument doc;
    if (doc.load(pdf) != QPdfDocument::Error::None || doc.pageCount() < 1) return false;
    // A PDF point is 1/72 inch, hence the factor 100/72 for 100 dpi. An A4 page of about 595 by
    // 842 points becomes 826 by 1169 pixels. The writer's 144 dpi above governs the layout of the
    // print, not the size of this picture.
    const QSize size = (doc.pagePointSize(0) * 100.0 / 72.0).toSize();
    QImage page = doc.render(0, size);
    // The rendered page can have transparent places where nothing is printed. Painting it over a
    // white image without an alpha channel makes them white in the PNG. The painter is a temporary
    // and has finished before the image is saved.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, page);
    return paper.save(file);
}

bool FilesView(CDemo& demo, const QString& file) {
    if (!ShowResult(demo, "FullText(\"harbour\" OR \"tide\")")) return false;
    CMyListView* view = demo.frame->FilesView();
    view->setCurrentItem(view->topLevelItem(0));
    return SaveFrame(demo, file);
}

bool Hits(CDemo& demo, const QString& file) {
    if (!ShowResult(demo, "FullText(\"harbour\" OR \"tallow\")")) return false;
    CMyListView* view = demo.frame->FilesView();
    // A row has to be current before the HITS command, which works on the Files view's selection.
    view->setCurrentItem(view->topLevelItem(0));
    view->OnHitsCommand();
    view->clearSelection();  // the terms white on black show on unselected rows
    return view->HitsShown() && SaveFrame(demo, file);
}

bool FormatFilesView(CDemo& demo, const QString& file) {
    CFilesViewFormatDlg dlg(demo.app, demo.frame.get());
    dlg.show();
    return Save(&dlg, file);
}

// A search of one word over the demo Library, its result shown in the Files view.
bool Search(CDemo& demo, const std::string& word) {
    // Differs from ShowResult in taking a bare word, which is put between the quotes and so must
    // not contain one. It also refreshes the command states and checks that the Files view is in
    // front again, as the screen before may have left a document open.
    CMainFrame& frame = *demo.frame;
    frame.FilesView()->SetSearchEngine(nullptr);
    demo.engine = std::make_unique<CSearchEngine>(demo.app);
    if (demo.engine->Create() != 1 || !demo.engine->ParseSearchExpression("FullText(\"" + word + "\")") ||
        demo.engine->Run(SearchMode::Verify) != 1)
        return false;
    frame.FilesView()->SetSearchEngine(demo.engine.get());
    frame.m_Flags.m_bFiles = true;
    frame.UpdateCommandStates();
    frame.OnFiles();
    QTest::qWait(50);
    return frame.CurrentView() == frame.FilesView() && frame.FilesView()->topLevelItemCount() > 0;
}

// A double-click on a row of the Files view, as a user opens a result.
bool OpenRow(CDemo& demo, int row) {
    CMyListView* view = demo.frame->FilesView();
    // Scrolled first, because the click goes to a point of the viewport and the row must lie
    // inside it. The row number must exist; WordProcHit checks for three rows before it asks for
    // row 2.
    view->scrollToItem(view->topLevelItem(row));
    const QPoint at = view->visualItemRect(view->topLevelItem(row)).center();
    // The single click makes the row current, and the double-click opens it. Both go to the
    // viewport, the widget that receives an item view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(100);
    // Success means that the document view has replaced the Files view.
    return demo.frame->CurrentView() == demo.frame->DocView();
}

// Like SaveFrame but without touching the Files view's columns, for screens where a document is in
// front.
bool SaveWindow(CDemo& demo, const QString& file) {
    QTest::qWait(200);
    return demo.frame->grab().save(file);
}

bool WordProcHit(CDemo& demo, const QString& file) {
    if (!Search(demo, "mackerel")) return false;
    CMyListView* view = demo.frame->FilesView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(0)).center());
    // Turns the list of files into the list of hits of the row just clicked. log.txt has four of
    // them, so row 2, the third, is there to open.
    demo.frame->OnHits();
    if (!view->HitsShown() || view->topLevelItemCount() < 3 || !OpenRow(demo, 2)) return false;
    auto* bar = demo.frame->findChild<CFormatBar*>();
    if (!bar) return false;
    // The bar is shown for this picture and hidden again afterwards, because the same frame serves
    // the screens that follow.
    bar->show();
    // The marks are checked after saving. When none is visible the picture is still written, but
    // the screen is reported as failed.
    const bool ok = SaveWindow(demo, file) && !demo.frame->DocView()->VisibleMarkBoxes().empty();
    bar->hide();
    return ok;
}

bool PdfHit(CDemo& demo, const QString& file) {
    if (!Search(demo, "dawn") || !OpenRow(demo, 0)) return false;
    auto* pdf = demo.frame->DocView()->findChild<QPdfView*>(QStringLiteral("pdfView"));
    // Pages count from 0, so 1 is the second page, the one with "dawn". This proves that the
    // document opened at its hit and not at its beginning.
    return pdf && pdf->isVisible() && pdf->pageNavigator()->currentPage() == 1 && SaveWindow(demo, file);
}

// The ship register of the demo Library, too large to open whole, found by a word
// it holds twice: DOC on its row shows the segment of the first hit, the word selected
// and marked, the register's own path in the title.
bool LargeSegment(CDemo& demo, const QString& file) {
    // Both mentions of the word lie in one file, so exactly one row is expected.
    if (!Search(demo, "ambergris") || demo.frame->FilesView()->topLevelItemCount() != 1 || !OpenRow(demo, 0)) return false;
    CDocumentDispatch* dispatch = DocumentDispatch(*demo.frame);
    // Block 15 counts from 0 and is the sixteenth, which holds entry 24,500. The checks come
    // before the picture, so a wrong segment leaves no new file.
    return dispatch && dispatch->m_bLargeFile &&
           demo.frame->DocView()->DocPath().contains(QStringLiteral("Block 15 of 24 blocks")) &&
           demo.frame->DocView()->textCursor().selectedText() == QStringLiteral("ambergris") &&
           SaveWindow(demo, file);
}

// The search sheet on one of its pages with a search typed in and the expression box's
// list of earlier searches dropped down. The list is a window of its own, so the screen
// is taken from the display.
bool SearchSheet(CDemo& demo, const QString& file, int page, const std::function<void(QWidget*)>& type) {
    demo.app.SelectCurrentLibrary("Harbour letters");
    // Five earlier searches fill the list that drops down; fewer than five entries in the box fail
    // the screen further below.
    demo.app.m_pCurLibrary->m_SearchHistory = {"FullText(\"tallow\" AND \"harbour\")", "FullText(\"mackerel\")",
                                               "Document(Name=\"log\", Size => 100)", "FullText(\"herring fleet\")",
                                               "FullText(\"lamp oil\" OR \"rope\")"};
    // A fresh search state keeps what another search screen typed out of this picture.
    demo.app.m_Search = CSearchState();
    // A separate engine, so that demo.engine and the result in the Files view stay untouched. It
    // is declared before the sheet that uses it and therefore outlives it.
    CSearchEngine engine(demo.app);
    if (engine.Create() != 1) return false;
    CSearchContext context{demo.app, &engine, demo.frame.get()};
    CSearchSetupSheet sheet(context, demo.frame.get());
    sheet.show();
    if (!QTest::qWaitForWindowExposed(&sheet)) return false;
    QTabBar* tabs = sheet.findChild<QTabWidget*>(QStringLiteral("searchPages"))->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    QTest::qWait(100);
    // The sheet can refuse to change its page, so the click on the tab is not taken as proof.
    if (sheet.CurrentPage() != page) return false;
    QWidget* pageWidget = sheet.Page(page);
    // The caller's function fills in the page, and Apply then carries the typed text over to the
    // expression box.
    type(pageWidget);
    QTest::mouseClick(pageWidget->findChild<QPushButton*>(QStringLiteral("applyButton")), Qt::LeftButton);
    auto* box = pageWidget->findChild<QComboBox*>(QStringLiteral("expressionBox"));
    if (!box || box->count() < 5) return false;
    // Without the animation the list is fully open when the screen is read. The setting holds for
    // the whole program from here on.
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    box->showPopup();
    QTest::qWait(300);
    // The dropped list may reach beyond the sheet, so the area is the rectangle around both,
    // window borders included.
    QRect area = sheet.frameGeometry();
    if (QWidget* popup = QApplication::activePopupWidget()) area = area.united(popup->frameGeometry());
    // Window 0 stands for the whole screen. This reads real pixels, so both windows have to be
    // visible on the display, unlike with grab().
    const bool ok = sheet.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    box->hidePopup();
    sheet.reject();
    return ok;
}

// Types key by key instead of setting the text, so the box handles the input as it would a user's.
void TypeInto(QWidget* page, const char* name, const QString& text) {
    QTest::keyClicks(page->findChild<QLineEdit*>(QLatin1String(name)), text);
}

bool SimpleSearch(CDemo& demo, const QString& file) {
    return SearchSheet(demo, file, 0, [](QWidget* page) { TypeInto(page, "criteriaEdit", QStringLiteral("tallow ships")); });
}

bool AdvancedSearch(CDemo& demo, const QString& file) {
    return SearchSheet(demo, file, 1, [](QWidget* page) {
        TypeInto(page, "criteriaEdit", QStringLiteral("mackerel"));
        // AND has to be clicked between the two words: it joins the first one to the expression
        // and leaves the box to the second.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("andButton")), Qt::LeftButton);
        TypeInto(page, "criteriaEdit", QStringLiteral("Marta"));
    });
}

bool DocumentSearch(CDemo& demo, const QString& file) {
    return SearchSheet(demo, file, 2, [](QWidget* page) {
        TypeInto(page, "nameEdit", QStringLiteral("log"));
        TypeInto(page, "sizeGreaterEdit", QStringLiteral("100"));
    });
}

bool Threshold(CDemo& demo, const QString& file) {
    // The figures are handed straight to the dialog, without a search behind them.
    CThresholdDlg dlg(demo.frame.get(), 6, 8);
    dlg.show();
    return Save(&dlg, file);
}

bool Spelling(CDemo& demo, const QString& file) {
    // Without a dictionary there is nothing to show, and the screen is reported as failed.
    if (!UserSpelling().Available()) return false;
    CSpellingDlg dlg(UserSpelling(), QStringLiteral("tallow shpis"), QStringLiteral("shpis"), 1, false,
                     demo.frame.get());
    dlg.show();
    return Save(&dlg, file);
}

// The tip of the longest heading, its heading and turn-off line whole.
bool Tip(CDemo& demo, const QString& file) {
    // The texts are filled in before show(). The dialog is grabbed without adjustSize, so it keeps
    // the size it has given itself.
    CTipDlg dlg(demo.frame.get());
    dlg.m_strHeading = QStringLiteral("Files View Formatting");
    dlg.m_strTipText = TipText(156);
    dlg.m_strButtonText = QStringLiteral("Close");
    dlg.show();
    QTest::qWait(150);
    return dlg.grab().save(file);
}

bool Synonyms(CDemo& demo, const QString& file) {
    if (!UserSpelling().ThesaurusAvailable()) return false;
    CSynonymsDlg dlg(UserSpelling(), QStringLiteral("fleet"), demo.frame.get());
    dlg.show();
    return Save(&dlg, file);
}

// The name serves both as the argument on the command line and as the PNG's file name. The
// function returns true when the picture was written and the screen's own checks held.
struct CScreen {
    const char* name;
    bool (*render)(CDemo&, const QString&);
};

// The screens run in this order, whatever the order of the arguments, and they share one CDemo. A
// new one has to set up the search and selection it needs.
const CScreen kScreens[] = {
    {"library-select", LibrarySelect},
    {"setup-properties", SetupProperties},
    {"setup-folders", SetupFolders},
    {"setup-extensions", SetupExtensions},
    {"index-progress", IndexProgress},
    {"files-view", FilesView},
    {"hits-view", Hits},
    {"format-files-view", FormatFilesView},
    {"wordproc-hit", WordProcHit},
    {"pdf-hit", PdfHit},
    {"large-segment", LargeSegment},
    {"search-simple", SimpleSearch},
    {"search-advanced", AdvancedSearch},
    {"search-document", DocumentSearch},
    {"search-threshold", Threshold},
    {"spelling", Spelling},
    {"synonyms", Synonyms},
    {"tip", Tip},
    {"printout", Printout},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // QApplication has already taken its own options out of the list, and mid(1) drops the
    // program's name, which leaves OUTDIR and the screen names.
    QStringList args = qapp.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tallowfin_screens OUTDIR [SCREEN...]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    QDir().mkpath(out);
    // Made after QApplication, because it holds widgets, and so destroyed before it.
    CDemo demo;
    if (!demo.Make()) {
        std::fprintf(stderr, "tallowfin_screens: the demo Library could not be made\n");
        return 1;
    }
    int failures = 0;
    // A failed screen is counted and the others still run. The exit code is 0 when all chosen
    // screens were written, 1 for a failure and 2 for missing arguments.
    for (const CScreen& s : kScreens) {
        if (!args.isEmpty() && !args.contains(QLatin1String(s.name))) continue;
        const QString file = out + QLatin1Char('/') + QLatin1String(s.name) + QStringLiteral(".png");
        const bool ok = s.render(demo, file);
        std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
        if (!ok) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
