// The user's journey through the real main window, with the mouse and the keyboard
// alone: define a Library over a folder of documents, index it, find it listed, search
// it, open a hit in the built-in word processor, and a PDF at the page of its hit; and
// in a walk of its own, a Word document saved by the office suite opened at its hit and
// a large file's segment of the hit, with NEXT into the next segment. Each step is one
// function of CJourney, called in order by the test functions below.
#include "DialogScript.h"
#include "GuiTestSupport.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/CommandPictures.h"
#include "gui/frame/MainFrame.h"
#include "gui/library/DirectoryPage.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/viewers/PdfPageView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTextBlock>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::CDialogScript;
using tallowfin::testing::Find;

namespace {

constexpr int kStepTimeoutMs = 30000;

// Closes a tip as a user would who reads it and goes on.
void CloseTip(QDialog* d) { Find<QPushButton>(d, "okButton")->click(); }

class CJourney {
public:
    CJourney() {
        qputenv("TALLOWFIN_OFFICE", "0");
        QDir(m_Home.Path()).mkpath(QStringLiteral("Documents/Letters"));
        WriteDocument(QStringLiteral("Letters/harbour.txt"),
                      "The harbour master wrote about the tallow ships and the herring fleet.\n");
        WriteDocument(QStringLiteral("Letters/notes.txt"), "Notes on lanterns, rope and the winter tide.\n");
        // Three records of 256 characters, each naming the tallow once: three hits, the top rank.
        QByteArray ledger;
        for (int i = 0; i < 3; ++i) {
            QByteArray record = "Ledger of tallow casks landed " + QByteArray::number(i + 1) + ". ";
            while (record.size() < 255) record += "entry ";
            ledger += record.left(255) + "\n";
        }
        WriteDocument(QStringLiteral("Letters/ledger.txt"), ledger);

        // Three pages: the weather, then the herring fleet that "left at dawn".
        QVERIFY(QFile::copy(QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.pdf"),
                            m_Home.Path(QStringLiteral("Documents/Letters/harbour.pdf"))));
    }

    QString Docs() const { return m_Home.Path(QStringLiteral("Documents/Letters")); }

    // A ship register of 25 blocks naming ambergris in its 13th and 20th, and the Word
    // document of the fixtures saved as .docx by the office suite; false (with the
    // reason) when the suite cannot save it here.
    bool AddRegisterAndWordDocument(QString& why) {
        QByteArray register_;
        for (int block = 0; block < 25; ++block) {
            QByteArray part;
            const QByteArray line = "berth " + QByteArray::number(block) + " cargo of salt\n";
            while (part.size() < 50'000) part += line;
            if (block == 12) part += "a cask of ambergris for the chandler\n";
            if (block == 19) part += "two casks of ambergris from the north\n";
            while (part.size() + line.size() <= 100'000) part += line;
            register_ += part + QByteArray(100'000 - part.size(), ' ');
        }
        WriteDocument(QStringLiteral("Letters/register.txt"), register_);
        QProcess save;
        save.start(QStringLiteral("soffice"),
                   {QStringLiteral("-env:UserInstallation=file://") + m_Home.Path(QStringLiteral("office-profile")),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                    QStringLiteral("--outdir"), Docs(), QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.doc")});
        if (!save.waitForFinished(120000) || !QFileInfo::exists(Docs() + QStringLiteral("/harbour.docx"))) {
            why = QStringLiteral("the office suite cannot save a .docx here: ") + save.errorString();
            return false;
        }
        m_Extensions = {QStringLiteral("*.DOCX"), QStringLiteral("*.PDF"), QStringLiteral("*.TXT")};
        return true;
    }
    CTallowfinApp& App() { return m_App; }
    CScriptedPrompt& Prompt() { return m_Prompt; }
    CMainFrame& Frame() { return *m_pFrame; }

    void WriteDocument(const QString& relative, const QByteArray& text) {
        QFile f(m_Home.Path(QStringLiteral("Documents/")) + relative);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // ---- the steps -------------------------------------------------------------------

    // The program starts for the first time: the main window with its hooks.
    void StartMainWindow() {
        QVERIFY(m_App.StartUp());
        QVERIFY(m_App.m_bFirstRun);
        m_pFrame = std::make_unique<CMainFrame>(m_App);
        InstallFrameHooks(*m_pFrame);
        m_pFrame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pFrame.get()));
    }

    // LIBRARY, the Start Up dialog's defaults, Add Library, and the three setup pages:
    // name and owner, the folder, all its extensions; OK preprocesses the Library and
    // the first index follows at once (the Index question answered Yes).
    void DefineAndIndexLibrary() {
        m_Prompt.Answer(IDYES);  // "Initializing Library": index it now
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Then(QStringLiteral("startUpDialog"), [](QDialog* d) { Find<QPushButton>(d, "okButton")->click(); })
            .Then(QStringLiteral("librarySelectDialog"),
                  [](QDialog* d) {
                      // The list is empty at first: Add Library.
                      QCOMPARE(Find<QTreeWidget>(d, "libraryList")->topLevelItemCount(), 0);
                      QVERIFY(!Find<QPushButton>(d, "indexButton")->isEnabled());
                      QTest::mouseClick(Find<QPushButton>(d, "addLibraryButton"), Qt::LeftButton);
                  })
            .Then(QStringLiteral("librarySetupSheet"), [this](QDialog* d) { FillSetupSheet(d); })
            .Then(QStringLiteral("librarySelectDialog"), [](QDialog*) {
                // Index mode: the dialog indexes the new Library by itself and closes.
            });
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_LIBRARY), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        const auto& unexpected = m_Prompt.Unexpected();
        QVERIFY2(unexpected.empty(), unexpected.empty() ? "" : unexpected.front().c_str());
        QCOMPARE(m_App.m_strCurLibraryName, std::string("Letters"));
        QCOMPARE(CheckIndexFiles(m_App, IndexLocation::Local, "Letters"), 0);
    }

    void FillSetupSheet(QDialog* sheet) {
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Setup Library: [Untitled]"));
        auto* tabs = Find<QTabWidget>(sheet, "setupPages");
        QTest::keyClicks(Find<QLineEdit>(sheet, "libraryName"), QStringLiteral("Letters"));
        QTest::keyClicks(Find<QLineEdit>(sheet, "owner"), QStringLiteral("Harbour Office"));

        // Select Folders: walk the tree down to the folder, Add >>.
        tabs->setCurrentIndex(1);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Setup Library: Letters"));
        auto* page = Find<CDirectoryPage>(sheet, "selectFoldersPage");
        QTreeWidgetItem* item = page->ItemOfPath(Docs());
        QVERIFY(item);
        Find<QTreeWidget>(sheet, "LibSelectTreeview")->setCurrentItem(item);
        QCOMPARE(Find<QLineEdit>(sheet, "currentFolder")->text(), Docs());
        QTest::mouseClick(Find<QPushButton>(sheet, "addFolderButton"), Qt::LeftButton);
        QCOMPARE(Find<QListWidget>(sheet, "assignedFolders")->count(), 1);

        // Select Extensions: the folder's patterns, Add All >>.
        tabs->setCurrentIndex(2);
        auto* all = Find<QListWidget>(sheet, "allExtensions");
        QStringList listed;
        for (int i = 0; i < all->count(); ++i) listed << all->item(i)->text();
        QCOMPARE(listed, m_Extensions);
        QTest::mouseClick(Find<QPushButton>(sheet, "addAllButton"), Qt::LeftButton);
        QCOMPARE(Find<QListWidget>(sheet, "selectedExtensions")->count(), m_Extensions.size());

        QTest::mouseClick(Find<QPushButton>(sheet, "okButton"), Qt::LeftButton);
    }

    // LIBRARY again: the Library is listed with its owner, scope, date and size.
    void SeeLibraryListed() {
        QStringList line;
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Then(QStringLiteral("librarySelectDialog"), [&line](QDialog* d) {
                auto* list = Find<QTreeWidget>(d, "libraryList");
                QCOMPARE(list->topLevelItemCount(), 1);
                for (int c = 0; c < list->columnCount(); ++c) line << list->topLevelItem(0)->text(c);
                QCOMPARE(Find<QLineEdit>(d, "selectedLibrary")->text(), QStringLiteral("Letters"));
                QVERIFY(Find<QPushButton>(d, "searchButton")->isEnabled());
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_LIBRARY), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QCOMPARE(line.value(0), QStringLiteral("Letters"));
        QCOMPARE(line.value(1), QStringLiteral("Harbour Office"));
        QCOMPARE(line.value(2), QStringLiteral("Local Drives"));
        QCOMPARE(line.value(3), QString::fromStdString(TodayDateText()));
        QCOMPARE(line.value(4), QStringLiteral("1 MBytes"));
        QVERIFY(m_pFrame->m_Flags.m_bSearch);
        QVERIFY(m_pFrame->m_Flags.m_bIndex);
    }

    // A search over the Library, run as the Search command leaves it: the engine's
    // result given to the Files view and the Files command enabled.
    void RunSearch(const std::string& expression) {
        m_pEngine = std::make_unique<CSearchEngine>(m_App);
        QCOMPARE(m_pEngine->Create(), 1);
        QVERIFY(m_pEngine->ParseSearchExpression(expression));
        QCOMPARE(m_pEngine->Run(SearchMode::Verify), 1);
        m_pFrame->m_Flags.m_bFiles = true;
        m_pFrame->FilesView()->SetSearchEngine(m_pEngine.get());
        m_pFrame->UpdateCommandStates();
    }

    // FILES: the Files view lists the matching files, the most hits first, with their ranks.
    void SeeFilesView() {
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip);
        QVERIFY(m_pFrame->CommandBar()->Button(ID_FILES)->isEnabled());
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_FILES), Qt::LeftButton);
        CMyListView* view = m_pFrame->FilesView();
        QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->CurrentView(), static_cast<QWidget*>(view), kStepTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->topLevelItemCount(), 2, kStepTimeoutMs);
        QVERIFY(!view->HitsShown());
        const QStringList paths{view->CellText(0, kColPath), view->CellText(1, kColPath)};
        QCOMPARE(paths, QStringList({Docs() + QStringLiteral("/ledger.txt"), Docs() + QStringLiteral("/harbour.txt")}));
        QCOMPARE(view->CellText(0, kColRank), QStringLiteral("100"));  // three hit records of three
        QCOMPARE(view->CellText(1, kColRank), QStringLiteral("33"));   // one of three
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // A click on the top file, HITS: its three hits follow it, one row each, the
    // continuing rows without a rank; the other file keeps its one row.
    void SeeHitsOfTopFile() {
        CMyListView* view = m_pFrame->FilesView();
        const QRect top = view->visualItemRect(view->topLevelItem(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, top.center());
        QTRY_VERIFY(m_pFrame->CommandBar()->Button(ID_HITS)->isEnabled());
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_HITS), Qt::LeftButton);
        QTRY_VERIFY(view->HitsShown());
        QCOMPARE(view->topLevelItemCount(), 2 + 2);
        QCOMPARE(view->CellText(0, kColPath), Docs() + QStringLiteral("/ledger.txt"));
        for (int row = 0; row < 3; ++row) {
            QVERIFY2(view->CellText(row, kColTextArea).contains(QStringLiteral("tallow")), qPrintable(QString::number(row)));
            QCOMPARE(view->CellText(row, kColHitPath), Docs() + QStringLiteral("/ledger.txt"));
        }
        QCOMPARE(view->CellText(1, kColRank), QStringLiteral("-1"));
        QCOMPARE(view->CellText(2, kColRank), QStringLiteral("-1"));
        QCOMPARE(view->CellText(2, kColPath), QString());
        QCOMPARE(view->CellText(3, kColPath), Docs() + QStringLiteral("/harbour.txt"));
        QVERIFY(view->CellText(2, kColHitPos).toLongLong() >= 2 * 256);  // the third record's hit
    }

    // A double-click on the third hit row opens the ledger at that hit, its term selected.
    void OpenDocumentAtHit() {
        CMyListView* view = m_pFrame->FilesView();
        const qint64 position = view->CellText(2, kColHitPos).toLongLong();
        view->scrollToItem(view->topLevelItem(2));
        const QRect rect = view->visualItemRect(view->topLevelItem(2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE_WITH_TIMEOUT(m_pFrame->CurrentView(), static_cast<QWidget*>(m_pFrame->DocView()), kStepTimeoutMs);
        QCOMPARE(m_pFrame->DocView()->DocPath(), Docs() + QStringLiteral("/ledger.txt"));
        QVERIFY(m_pFrame->DocView()->textCursor().selectionStart() >= position);
        QCOMPARE(m_pFrame->DocView()->textCursor().selectedText().toLower(), QStringLiteral("tallow"));
        const auto& unexpected = m_Prompt.Unexpected();
        QVERIFY2(unexpected.empty(), unexpected.empty() ? "" : unexpected.front().c_str());
    }

    // SEARCH, a simple search of one word, OK: the Files view lists the matching files.
    void SearchFor(const QString& word, int files) {
        m_Prompt.Clear();
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Always(QStringLiteral("thresholdDialog"),
                    [](QDialog* d) { QTest::mouseClick(Find<QPushButton>(d, "continueButton"), Qt::LeftButton); })
            .Then(QStringLiteral("searchSheet"), [word](QDialog* d) {
                auto* criteria = Find<QLineEdit>(Find<QWidget>(d, "simpleSearchPage"), "criteriaEdit");
                criteria->selectAll();  // the last search is shown: typing replaces it
                QTest::keyClicks(criteria, word);
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_SEARCH), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        QTRY_COMPARE(m_pFrame->CurrentView(), static_cast<QWidget*>(m_pFrame->FilesView()));
        QTRY_COMPARE(m_pFrame->FilesView()->topLevelItemCount(), files);
        QVERIFY2(m_Prompt.Texts().empty(), m_Prompt.Texts().empty() ? "" : m_Prompt.Texts().front().c_str());
    }

    int RowOf(const QString& name) const {
        const CMyListView* view = m_pFrame->FilesView();
        for (int r = 0; r < view->topLevelItemCount(); ++r)
            if (view->CellText(r, kColPath) == Docs() + QLatin1Char('/') + name) return r;
        return -1;
    }

    // "herring": the letter, the PDF and the Word document. A double-click on the Word row
    // shows it in the main window at its hit, converted to PDF by the office suite (the
    // suite here has no window), the word marked; NEXT marks the next occurrence.
    void OpenWordDocumentAtItsHit() {
        SearchFor(QStringLiteral("herring"), 3);
        if (QTest::currentTestFailed()) return;
        const int row = RowOf(QStringLiteral("harbour.docx"));
        QVERIFY(row >= 0);
        DoubleClickRow(row);
        auto* pdf = m_pFrame->DocView()->findChild<CPdfPageView*>(QStringLiteral("pdfView"));
        QVERIFY(pdf);
        QTRY_VERIFY(pdf->isVisible());
        QVERIFY(pdf->MarkPage() >= 0);
        QTRY_VERIFY(pdf->viewport()->rect().contains(pdf->MarkRect().toAlignedRect()));
        QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Tallowfin - ") + Docs() +
                                              QStringLiteral("/harbour.docx - PDF converted by the office suite"));
        const QRectF first = pdf->MarkRect();
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QVERIFY(pdf->MarkRect() != first);
        const auto& texts = m_Prompt.Texts();
        QVERIFY2(texts.empty(), texts.empty() ? "" : texts.front().c_str());
    }

    // "ambergris": the register alone, too large to open whole. A double-click on its row
    // shows the segment of its first hit, the word selected and the register named in
    // the title; NEXT goes on into the segment of the next hit.
    void OpenLargeFileSegmentAndGoOn() {
        SearchFor(QStringLiteral("ambergris"), 1);
        if (QTest::currentTestFailed()) return;
        DoubleClickRow(0);
        CTallowfinView* doc = m_pFrame->DocView();
        const QString title = QStringLiteral("Tallowfin - ") + Docs() + QStringLiteral("/register.txt - Block %1 of 25 blocks");
        QCOMPARE(m_pFrame->windowTitle(), title.arg(12));
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("ambergris"));
        QCOMPARE(doc->textCursor().block().text(), QStringLiteral("a cask of ambergris for the chandler"));
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QCOMPARE(m_pFrame->windowTitle(), title.arg(19));
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("ambergris"));
        QCOMPARE(doc->textCursor().block().text(), QStringLiteral("two casks of ambergris from the north"));
        QVERIFY(m_Prompt.Texts().empty());
    }

    void DoubleClickRow(int row) {
        CMyListView* view = m_pFrame->FilesView();
        view->scrollToItem(view->topLevelItem(row));
        const QPoint at = view->visualItemRect(view->topLevelItem(row)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(m_pFrame->CurrentView(), static_cast<QWidget*>(m_pFrame->DocView()));
    }

    // A click on the top file row, HITS: the rows of its hits, which follow it; each
    // names the file and holds the term in its text area. The number of hit rows.
    int HitsOfTopFile(const QString& term) {
        CMyListView* view = m_pFrame->FilesView();
        const QString path = view->CellText(0, kColPath);
        const int files = view->topLevelItemCount();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(0)).center());
        [&] { QTRY_VERIFY(m_pFrame->CommandBar()->Button(ID_HITS)->isEnabled()); }();
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_HITS), Qt::LeftButton);
        [&] { QTRY_VERIFY(view->HitsShown()); }();
        const int hits = view->topLevelItemCount() - files + 1;
        for (int row = 0; row < hits; ++row) {
            if (view->CellText(row, kColHitPath) != path ||
                !view->CellText(row, kColTextArea).contains(term, Qt::CaseInsensitive)) {
                qWarning("hit row %d: %s | %s", row, qPrintable(view->CellText(row, kColHitPath)),
                         qPrintable(view->CellText(row, kColTextArea)));
                return 0;
            }
        }
        return hits;
    }

    // "tallow" through the SEARCH sheet, HITS on the top file: the ledger's three hits.
    // Then a click on the letter's row, below them, and HITS: the letter's hit.
    void SeeHitsAfterSearchSheet() {
        SearchFor(QStringLiteral("tallow"), 2);
        if (QTest::currentTestFailed()) return;
        CMyListView* view = m_pFrame->FilesView();
        QCOMPARE(view->CellText(0, kColPath), Docs() + QStringLiteral("/ledger.txt"));
        QCOMPARE(HitsOfTopFile(QStringLiteral("tallow")), 3);
        QCOMPARE(view->topLevelItemCount(), 4);
        const QString letter = Docs() + QStringLiteral("/harbour.txt");
        QCOMPARE(view->CellText(3, kColPath), letter);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(3)).center());
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_HITS), Qt::LeftButton);
        QTRY_COMPARE(view->topLevelItemCount(), 2);
        QCOMPARE(view->CellText(1, kColHitPath), letter);
        QVERIFY(view->CellText(1, kColTextArea).contains(QStringLiteral("tallow ships")));
    }

    // A phrase typed on the simple page finds the letter and the PDF; the hit of the top
    // file has both words painted white on black, as one marked piece.
    void SeePhraseHits() {
        SearchFor(QStringLiteral("herring fleet"), 2);
        if (QTest::currentTestFailed()) return;
        CMyListView* view = m_pFrame->FilesView();
        QStringList files{view->CellText(0, kColPath), view->CellText(1, kColPath)};
        files.sort();
        QCOMPARE(files, QStringList({Docs() + QStringLiteral("/harbour.pdf"), Docs() + QStringLiteral("/harbour.txt")}));
        QCOMPARE(HitsOfTopFile(QStringLiteral("herring fleet")), 1);
        QStringList marked;
        for (const auto& [piece, highlighted] : view->HighlightPieces(view->CellText(0, kColTextArea)))
            if (highlighted) marked << piece;
        QCOMPARE(marked, QStringList{QStringLiteral("herring fleet")});
    }

    // "master": one file. A double-click on its row opens the letter in the built-in word
    // processor at its hit, the word selected and the terms marked.
    void OpenHitInWordProcessor() {
        SearchFor(QStringLiteral("master"), 1);
        if (QTest::currentTestFailed()) return;
        CMyListView* view = m_pFrame->FilesView();
        const QString path = view->CellText(0, kColPath);
        QCOMPARE(path, Docs() + QStringLiteral("/harbour.txt"));
        DoubleClickRow(0);
        CTallowfinView* doc = m_pFrame->DocView();
        QCOMPARE(doc->DocPath(), path);
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("master"));
        QTRY_VERIFY(!doc->VisibleMarkBoxes().empty());
    }

    // "dawn": only the PDF. A double-click on its row shows it in the document view's
    // window at the page of the hit, the second, with the word marked in the window; the
    // title and the status bar name the PDF.
    void OpenPdfAtItsHit() {
        SearchFor(QStringLiteral("dawn"), 1);
        if (QTest::currentTestFailed()) return;
        const QString path = Docs() + QStringLiteral("/harbour.pdf");
        QCOMPARE(m_pFrame->FilesView()->CellText(0, kColPath), path);
        DoubleClickRow(0);
        auto* pdf = m_pFrame->DocView()->findChild<CPdfPageView*>(QStringLiteral("pdfView"));
        QVERIFY(pdf);
        QTRY_VERIFY(pdf->isVisible());
        QCOMPARE(pdf->pageNavigator()->currentPage(), 1);
        QCOMPARE(pdf->MarkPage(), 1);
        QTRY_VERIFY(pdf->viewport()->rect().contains(pdf->MarkRect().toAlignedRect()));
        QCOMPARE(m_pFrame->windowTitle(), QStringLiteral("Tallowfin - ") + path);
        QVERIFY(m_pFrame->LibraryPane()->text().endsWith(QStringLiteral("FILE:  harbour")));
        QVERIFY(m_Prompt.Texts().empty());
    }

    // ---- two Libraries searched at once ------------------------------------------------

    // A second Library, "Logs", over its own folder: LIBRARY, Add Library, the setup pages,
    // OK; the first index follows at once.
    void DefineAndIndexLogs() {
        QDir(m_Home.Path()).mkpath(QStringLiteral("Documents/Logs"));
        // Two records, each naming the tallow once: two hits, ranked between the ledger and the letter.
        QByteArray log = "Voyage log: tallow taken on at the harbour. ";
        while (log.size() < 255) log += "calm ";
        WriteDocument(QStringLiteral("Logs/voyage.txt"), log.left(255) + "\nTallow sold at dawn.\n");
        const QString folder = m_Home.Path(QStringLiteral("Documents/Logs"));
        m_Prompt.Answer(IDYES);  // "Initializing Library": index it now
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Then(QStringLiteral("librarySelectDialog"),
                  [](QDialog* d) { QTest::mouseClick(Find<QPushButton>(d, "addLibraryButton"), Qt::LeftButton); })
            .Then(QStringLiteral("librarySetupSheet"),
                  [folder](QDialog* sheet) {
                      auto* tabs = Find<QTabWidget>(sheet, "setupPages");
                      QTest::keyClicks(Find<QLineEdit>(sheet, "libraryName"), QStringLiteral("Logs"));
                      tabs->setCurrentIndex(1);
                      auto* page = Find<CDirectoryPage>(sheet, "selectFoldersPage");
                      QTreeWidgetItem* item = page->ItemOfPath(folder);
                      QVERIFY(item);
                      Find<QTreeWidget>(sheet, "LibSelectTreeview")->setCurrentItem(item);
                      QTest::mouseClick(Find<QPushButton>(sheet, "addFolderButton"), Qt::LeftButton);
                      tabs->setCurrentIndex(2);
                      QTest::mouseClick(Find<QPushButton>(sheet, "addAllButton"), Qt::LeftButton);
                      QCOMPARE(Find<QListWidget>(sheet, "selectedExtensions")->count(), 1);
                      QTest::mouseClick(Find<QPushButton>(sheet, "okButton"), Qt::LeftButton);
                  })
            .Then(QStringLiteral("librarySelectDialog"), [](QDialog*) {});  // index mode
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_LIBRARY), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        QCOMPARE(CheckIndexFiles(m_App, IndexLocation::Local, "Logs"), 0);
    }

    // LIBRARY: a click on Letters and a Ctrl-click on Logs choose both, OK. The status bar
    // names both.
    void ChooseBothLibraries() {
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Then(QStringLiteral("librarySelectDialog"), [](QDialog* d) {
                auto* list = Find<QTreeWidget>(d, "libraryList");
                QCOMPARE(list->topLevelItemCount(), 2);
                auto at = [list](const char* name) {
                    return list->visualItemRect(list->findItems(QLatin1String(name), Qt::MatchExactly, 0).value(0)).center();
                };
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at("Letters"));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at("Logs"));
                QCOMPARE(list->selectedItems().size(), 2);
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_LIBRARY), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        QCOMPARE(m_pFrame->LibraryPane()->text(), QStringLiteral("LIBRARY:  Letters, Logs"));
    }

    // SEARCH "tallow" over both: the sheet names both Libraries; one Files view ranks the
    // files of both together (the ledger's three hits, the log's two, the letter's one),
    // and the status bar counts the file items of both.
    void SearchBothLibraries() {
        QString title;
        m_Prompt.Clear();
        CDialogScript script;
        script.Always(QStringLiteral("tipDialog"), CloseTip)
            .Always(QStringLiteral("thresholdDialog"),
                    [](QDialog* d) { QTest::mouseClick(Find<QPushButton>(d, "continueButton"), Qt::LeftButton); })
            .Then(QStringLiteral("searchSheet"), [&title](QDialog* d) {
                title = d->windowTitle();
                auto* criteria = Find<QLineEdit>(Find<QWidget>(d, "simpleSearchPage"), "criteriaEdit");
                criteria->selectAll();
                QTest::keyClicks(criteria, QStringLiteral("tallow"));
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_SEARCH), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        QCOMPARE(title, QStringLiteral("Tallowfin Search on Libraries: Letters, Logs"));
        CMyListView* view = m_pFrame->FilesView();
        QTRY_COMPARE(m_pFrame->CurrentView(), static_cast<QWidget*>(view));
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        const QString log = m_Home.Path(QStringLiteral("Documents/Logs/voyage.txt"));
        QCOMPARE(view->CellText(0, kColPath), Docs() + QStringLiteral("/ledger.txt"));
        QCOMPARE(view->CellText(1, kColPath), log);
        QCOMPARE(view->CellText(2, kColPath), Docs() + QStringLiteral("/harbour.txt"));
        QCOMPARE(view->CellText(1, kColRank), QStringLiteral("66"));
        QCOMPARE(view->CellText(2, kColRank), QStringLiteral("33"));
        m_pFrame->UpdateCommandStates();
        QCOMPARE(m_pFrame->FilesPane()->text(), QStringLiteral("FILES: 3 of 5"));  // four letters, one log
        QVERIFY2(m_Prompt.Texts().empty(), m_Prompt.Texts().empty() ? "" : m_Prompt.Texts().front().c_str());
    }

    // The pointer on the log's name: its tip gives the full path and the Library.
    void SeeLibraryInPathTip() {
        CMyListView* view = m_pFrame->FilesView();
        QRect cell = view->visualRect(view->model()->index(1, kColPath));
        QTest::mouseMove(view->viewport(), cell.center());
        auto* tip = view->findChild<QLabel*>(QStringLiteral("filesViewTip"));
        QVERIFY(tip);
        QTRY_VERIFY(tip->isVisible());
        QCOMPARE(tip->text(), m_Home.Path(QStringLiteral("Documents/Logs/voyage.txt")) + QStringLiteral("\nLibrary: Logs"));
    }

    // A click on the log, HITS: its two hits, found by the Logs index. A double-click on
    // the second opens the log at that hit, its term selected.
    void OpenHitOfSecondLibrary() {
        CMyListView* view = m_pFrame->FilesView();
        const QString log = m_Home.Path(QStringLiteral("Documents/Logs/voyage.txt"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(1)).center());
        QTRY_VERIFY(m_pFrame->CommandBar()->Button(ID_HITS)->isEnabled());
        QTest::mouseClick(m_pFrame->CommandBar()->Button(ID_HITS), Qt::LeftButton);
        QTRY_VERIFY(view->HitsShown());
        QCOMPARE(view->topLevelItemCount(), 3 + 1);
        QCOMPARE(view->CellText(1, kColHitPath), log);
        QCOMPARE(view->CellText(2, kColHitPath), log);
        QVERIFY(view->CellText(2, kColTextArea).contains(QStringLiteral("Tallow sold")));
        const qint64 position = view->CellText(2, kColHitPos).toLongLong();
        QVERIFY(position >= 256);
        DoubleClickRow(2);
        CTallowfinView* doc = m_pFrame->DocView();
        QCOMPARE(doc->DocPath(), log);
        QVERIFY(doc->textCursor().selectionStart() >= position - 1);
        QCOMPARE(doc->textCursor().selectedText().toLower(), QStringLiteral("tallow"));
        QVERIFY2(m_Prompt.Unexpected().empty(), m_Prompt.Unexpected().empty() ? "" : m_Prompt.Unexpected().front().c_str());
    }

private:
    testing::GuiHome m_Home;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CSearchEngine> m_pEngine;
    QStringList m_Extensions{QStringLiteral("*.PDF"), QStringLiteral("*.TXT")};
};

}  // namespace

class JourneyTest : public QObject {
    Q_OBJECT

private slots:
    void journey() {
        CJourney j;
        j.StartMainWindow();
        if (QTest::currentTestFailed()) return;
        j.DefineAndIndexLibrary();
        if (QTest::currentTestFailed()) return;
        j.SeeLibraryListed();
        if (QTest::currentTestFailed()) return;
        j.RunSearch("FullText(\"tallow\")");
        if (QTest::currentTestFailed()) return;
        j.SeeFilesView();
        if (QTest::currentTestFailed()) return;
        j.SeeHitsOfTopFile();
        if (QTest::currentTestFailed()) return;
        j.OpenDocumentAtHit();
        if (QTest::currentTestFailed()) return;
        j.SeeHitsAfterSearchSheet();
        if (QTest::currentTestFailed()) return;
        j.SeePhraseHits();
        if (QTest::currentTestFailed()) return;
        j.OpenHitInWordProcessor();
        if (QTest::currentTestFailed()) return;
        j.OpenPdfAtItsHit();
    }

    void journeyToAWordDocumentAndALargeFile() {
        CJourney j;
        QString why;
        if (!j.AddRegisterAndWordDocument(why)) QSKIP(qPrintable(why));
        qputenv("TALLOWFIN_OFFICE", "1");  // the office suite is there
        j.StartMainWindow();
        if (QTest::currentTestFailed()) return;
        j.DefineAndIndexLibrary();
        if (QTest::currentTestFailed()) return;
        j.OpenWordDocumentAtItsHit();
        if (QTest::currentTestFailed()) return;
        j.OpenLargeFileSegmentAndGoOn();
        qunsetenv("TALLOWFIN_OFFICE");
    }

    // Two Libraries searched at once: one ranked Files view, each file's hits and
    // document through its own Library.
    void journeyOverTwoLibraries() {
        CJourney j;
        j.StartMainWindow();
        if (QTest::currentTestFailed()) return;
        j.DefineAndIndexLibrary();
        if (QTest::currentTestFailed()) return;
        j.DefineAndIndexLogs();
        if (QTest::currentTestFailed()) return;
        j.ChooseBothLibraries();
        if (QTest::currentTestFailed()) return;
        j.SearchBothLibraries();
        if (QTest::currentTestFailed()) return;
        j.SeeLibraryInPathTip();
        if (QTest::currentTestFailed()) return;
        j.OpenHitOfSecondLibrary();
    }
};

QTEST_MAIN(JourneyTest)
#include "JourneyTest.moc"
