// The office viewers with the real office suite, headless: open-and-find true and false
// in a .doc, .xls, .ppt and .wpd fixture, find next to the end, top and bottom; a .doc
// after a .xls through the dispatch closes the spreadsheet first; no office process is
// left behind; where the suite can show no window, a .docx and an .xlsx saved by the
// suite are shown as PDF in the main window at the hit, and a damaged one says why it
// is not. Skipped, saying why, only where the office suite cannot start.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "core/results/DocumentKind.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/DocumentDispatchHooks.h"
#include "gui/viewers/OfficeBridge.h"
#include "gui/viewers/OfficePdfViewer.h"
#include "gui/viewers/OfficeViewer.h"
#include "gui/viewers/PdfPageView.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

// TALLOWFIN_TEST_DATA has to be a string literal, because it is joined to the rest of the path at
// compile time. For "catch.xls" the result ends in /gui/fixtures/viewers/catch.xls.
QString Fixture(const char* name) { return QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/") + QLatin1String(name); }

// The flags are worked out from the term, so every call that passes them must pass the flags of
// the very term it searches for.
CFindFlags Flags(const QString& term) { return TermFindFlags(term.toStdString()); }

// A pid of 0 or less is not alive and /proc is not consulted. A process that has ended but is not
// yet reaped keeps its /proc entry and still counts as alive.
bool ProcessAlive(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Every process whose command line names the profile folder.
int ProcessesUsing(const QString& profile) {
    int n = 0;
    // The listing also holds folders that are no process; where such a name has no cmdline, or the
    // process ends before the open, the open fails and nothing is counted.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // The arguments in cmdline are separated by zero bytes, so the raw bytes are searched; a
        // path inside one argument is still found whole.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(profile.toUtf8())) ++n;
    }
    return n;
}

}  // namespace

// The viewer tests share one bridge, and so one office process, started in initTestCase and ended
// in cleanupTestCase. Qt Test runs the slots in the order they are declared. A document left open
// by one test would show up in the exact lists the dispatch test compares, so a test that opens a
// fixture must close it again.
class ViewerOfficeTest : public QObject {
    Q_OBJECT

private:
    // Declared before the bridge and so destroyed after it: the profile folder is still there
    // while the bridge is torn down.
    QTemporaryDir m_Profile;
    std::unique_ptr<COfficeBridge> m_pBridge;
    // Kept apart from the bridge because it is needed after Quit(). It stays 0 when the suite did
    // not start, which ProcessAlive takes as not alive.
    qint64 m_nPid = 0;

    // Takes the bare name of a fixture. A document elsewhere has to go through OpenAndFind itself,
    // as the missing one does.
    OpenResult Open(COfficeViewer& v, const char* file, const QString& term) {
        return v.OpenAndFind(Fixture(file), term, Flags(term));
    }
    // Asks the office process rather than a viewer, so it tells what is really open there. Folders
    // are cut off, and a reply without "docs" gives an empty list.
    QStringList OpenDocuments() {
        QStringList out;
        for (const QJsonValue& d : m_pBridge->Request({{"op", "docs"}}).value(QStringLiteral("docs")).toArray())
            out << QFileInfo(d.toString()).fileName();
        return out;
    }

private slots:
    void initTestCase() {
        m_pBridge = std::make_unique<COfficeBridge>();
        m_pBridge->m_strProfile = m_Profile.path();
        QVERIFY(m_pBridge->m_bHeadless);  // the offscreen platform never opens office windows
        // QSKIP here leaves out every test of the class, not just this function, so nothing below
        // needs to check for a missing suite.
        if (m_pBridge->m_strOffice.isEmpty()) QSKIP("no office suite (soffice) is installed");
        if (!m_pBridge->Start())
            QSKIP(qPrintable(QStringLiteral("the office suite cannot start here: ") + m_pBridge->Error()));
        m_nPid = m_pBridge->OfficePid();
        QVERIFY(ProcessAlive(m_nPid));
    }

    void cleanupTestCase() {
        if (!m_pBridge) return;
        m_pBridge->Quit();
        QVERIFY(!m_pBridge->Running());
        // The process may outlast Quit() for a moment, hence the wait. One pid does not cover
        // helper processes, so the command lines are searched for the profile path afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(m_nPid), tallowfin::testing::kWindowWaitMs);
        QCOMPARE(ProcessesUsing(m_Profile.path()), 0);
    }

    void wordFindsWholeWordsWithCaseToTheEnd() {
        COfficeViewer word(kViewerWord, *m_pBridge);
        QCOMPARE(Open(word, "harbour.doc", QStringLiteral("Herring")), OpenResult::NotFound);  // "Herrings" only
        QCOMPARE(Open(word, "harbour.doc", QStringLiteral("herring")), OpenResult::Found);
        QCOMPARE(word.Where().value(QStringLiteral("selected")).toString(), QStringLiteral("herring"));
        // The fixture has three hits: this one from opening, then two from FindNext. Their offsets
        // must grow strictly, which shows that each search goes on behind the last hit.
        const int first = word.Where().value(QStringLiteral("offset")).toInt();
        QVERIFY(first > 0);
        QVERIFY(word.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));  // herring-boat
        const int second = word.Where().value(QStringLiteral("offset")).toInt();
        QVERIFY(second > first);
        QVERIFY(word.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QVERIFY(word.Where().value(QStringLiteral("offset")).toInt() > second);
        // The fourth search finds nothing; it must not wrap round to the first hit.
        QVERIFY(!word.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        word.Top();
        QCOMPARE(word.Where().value(QStringLiteral("offset")).toInt(), 0);
        word.Bottom();
        QVERIFY(word.Where().value(QStringLiteral("offset")).toInt() > second);
        word.Close();
        QVERIFY(!OpenDocuments().contains(QStringLiteral("harbour.doc")));
    }

    void excelFindsPartsOfCellsRowByRowInFormulas() {
        COfficeViewer excel(kViewerExcel, *m_pBridge);
        // Column is x and row is y, both counted from 0, so QPoint(1, 5) is the cell B6.
        auto cell = [&] {
            const QJsonObject w = excel.Where();
            return QPoint(w.value(QStringLiteral("column")).toInt(), w.value(QStringLiteral("row")).toInt());
        };
        QCOMPARE(Open(excel, "catch.xls", QStringLiteral("Herring")), OpenResult::Found);  // any case
        QCOMPARE(cell(), QPoint(0, 2));  // "Big Herring"
        QVERIFY(excel.FindNext(QStringLiteral("Herring"), Flags(QStringLiteral("Herring"))));
        QCOMPARE(cell(), QPoint(0, 4));  // "Smoked herrings": part of a cell
        QVERIFY(!excel.FindNext(QStringLiteral("Herring"), Flags(QStringLiteral("Herring"))));
        // Lower case "sum(" must match the text of the formula; the value the cell displays would
        // not contain it.
        QCOMPARE(Open(excel, "catch.xls", QStringLiteral("sum(")), OpenResult::Found);  // in a formula
        QCOMPARE(cell(), QPoint(1, 5));
        QCOMPARE(Open(excel, "catch.xls", QStringLiteral("salmon")), OpenResult::NotFound);
        excel.Bottom();
        QCOMPARE(cell(), QPoint(1, 5));
        excel.Top();
        QCOMPARE(cell(), QPoint(0, 0));
        excel.Close();
    }

    void powerPointLooksInTheFirstTwoPlaceholdersOnly() {
        COfficeViewer slides(kViewerPowerPoint, *m_pBridge);
        // Hits number the slides from 1, while 0 is what Top() leaves.
        auto slide = [&] { return slides.Where().value(QStringLiteral("slide")).toInt(); };
        // These words stand only in a text box that is no placeholder, so the document opens but
        // the term is not found.
        QCOMPARE(Open(slides, "fleet.ppt", QStringLiteral("loose text")), OpenResult::NotFound);
        QCOMPARE(Open(slides, "fleet.ppt", QStringLiteral("HERRING")), OpenResult::Found);
        QCOMPARE(slide(), 1);  // the title "Herring counts"
        // Slide 3's loose text box also names herring, but it is no placeholder.
        QVERIFY(slides.FindNext(QStringLiteral("HERRING"), Flags(QStringLiteral("HERRING"))));
        QCOMPARE(slide(), 3);
        QVERIFY(!slides.FindNext(QStringLiteral("HERRING"), Flags(QStringLiteral("HERRING"))));
        // A failed search leaves the position on the last hit.
        QCOMPARE(slide(), 3);
        slides.Top();
        QCOMPARE(slide(), 0);
        slides.Bottom();
        QCOMPARE(slide(), 3);
        slides.Close();
    }

    void wordPerfectDocumentsOpenInTheWordProcessor() {
        COfficeViewer wp(kViewerWordPerfect, *m_pBridge);
        QCOMPARE(Open(wp, "harbour.wpd", QStringLiteral("mackerel")), OpenResult::NotFound);
        QCOMPARE(Open(wp, "harbour.wpd", QStringLiteral("herring")), OpenResult::Found);
        // Case is ignored for this kind: "herring" stops at "Herring", whereas in the .doc test
        // "Herring" did not match the lower-case words.
        QVERIFY(wp.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));  // "Herring"
        QVERIFY(wp.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        QVERIFY(!wp.FindNext(QStringLiteral("herring"), Flags(QStringLiteral("herring"))));
        wp.Close();
    }

    void aMissingDocumentIsNotOpened() {
        COfficeViewer word(kViewerWord, *m_pBridge);
        // NotOpened differs from NotFound, where the document did open and only the term is
        // missing.
        QCOMPARE(word.OpenAndFind(m_Profile.filePath(QStringLiteral("gone.doc")), QStringLiteral("x"), CFindFlags()),
                 OpenResult::NotOpened);
        // The failed open must not take down the office process, since the dispatch test still
        // needs it.
        QVERIFY(m_pBridge->Running());
        QVERIFY(!word.FindNext(QStringLiteral("x"), CFindFlags()));
    }

    void dispatchClosesTheSpreadsheetBeforeAWordDocument() {
        testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "1");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        QVERIFY(app.m_bWordAvailable);
        CMainFrame frame(app);
        InstallViewerHooks(frame);
        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        // Viewers made by the dispatch are put on the shared bridge; otherwise OpenDocuments()
        // could not see what they open.
        dispatch->m_fnMakeViewer = [this](int kind) -> std::unique_ptr<IViewer> {
            return std::make_unique<COfficeViewer>(kind, *m_pBridge);
        };
        dispatch->m_fnTerms = [] { return QStringList{QStringLiteral("herring")}; };
        app.m_nResultsView = 1;

        dispatch->OpenResultDocument(Fixture("catch.xls"), 0);
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerExcel));
        QCOMPARE(OpenDocuments(), QStringList{QStringLiteral("catch.xls")});
        dispatch->OpenResultDocument(Fixture("harbour.doc"), 0);
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerWord));
        // The whole list is compared, so a spreadsheet still open beside the Word document would
        // fail here.
        QCOMPARE(OpenDocuments(), QStringList{QStringLiteral("harbour.doc")});
        // The command bar's Next walks the Word document, and says when nothing is left.
        frame.OnNext();
        frame.OnNext();
        // Opening took the first of three hits and the two Next calls the others, so no message is
        // due until the third Next.
        QVERIFY(prompt.Texts().empty());
        frame.OnNext();
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"No further occurrences of the Find criteria in document."});
        // A new search closes the document without saving.
        frame.m_fnCloseExternalViewer(frame);
        QVERIFY(OpenDocuments().isEmpty());
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerNone));
    }

    // The suite installed here has no window (and the offscreen platform shows none): a
    // document saved by the suite opens in the main window as PDF, at the term, marked.
    void withoutAnOfficeWindowDocumentsAreShownAsPdfAtTheHit() {
        testing::GuiHome home;
        qputenv("TALLOWFIN_OFFICE", "1");
        QVERIFY(!OfficeCanShowWindows(FindOfficeProgram()));
        // Saved by the office suite as a user's documents are.
        const QString docs = home.Path(QStringLiteral("docs"));
        QDir().mkpath(docs);
        QProcess save;
        // A second office process on a profile already in use would hand its work to the first, so
        // the conversion gets a profile folder apart from the bridge's.
        save.start(OfficeProgram(), {QStringLiteral("-env:UserInstallation=file://") + home.Path(QStringLiteral("profile")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                                     QStringLiteral("--outdir"), docs, Fixture("harbour.doc")});
        // The same QProcess is started again below, so the first run must have ended. This is true
        // for a failed conversion too; only the check for both files shows that they were written.
        QVERIFY(save.waitForFinished(120000));
        save.start(OfficeProgram(), {QStringLiteral("-env:UserInstallation=file://") + home.Path(QStringLiteral("profile")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                     QStringLiteral("--outdir"), docs, Fixture("catch.xls")});
        QVERIFY(save.waitForFinished(120000));
        const QString docx = docs + QStringLiteral("/harbour.docx"), xlsx = docs + QStringLiteral("/catch.xlsx");
        QVERIFY(QFileInfo::exists(docx) && QFileInfo::exists(xlsx));

        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        CMainFrame frame(app);
        InstallViewerHooks(frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        QString term = QStringLiteral("herring");
        // Captured by reference: changing term later changes what the next document is searched
        // for.
        dispatch->m_fnTerms = [&term] { return QStringList{term}; };
        app.m_nResultsView = 1;
        const QRect before = frame.geometry();
        // Looked up afresh at each use, because opening another document may replace the view. It
        // gives null while there is none.
        auto pdfView = [&] { return frame.DocView()->findChild<CPdfPageView*>(QStringLiteral("pdfView")); };

        dispatch->OpenResultDocument(docx, 0);
        // The message argument may be evaluated even when the check passes, so front() has to be
        // kept from an empty list.
        QVERIFY2(prompt.Texts().empty(), prompt.Texts().empty() ? "" : prompt.Texts().front().c_str());
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerWord));
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
        QVERIFY(pdfView());
        QTRY_VERIFY(pdfView()->isVisible());
        QVERIFY(pdfView()->MarkPage() >= 0);
        // The mark is rounded outwards to whole pixels and must lie entirely in the visible part;
        // the wait allows for scrolling that follows the opening.
        QTRY_VERIFY(pdfView()->viewport()->rect().contains(pdfView()->MarkRect().toAlignedRect()));
        QCOMPARE(frame.geometry(), before);  // no office window to make room for
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin - ") + docx + QStringLiteral(" - PDF converted by the office suite"));
        app.m_strCurLibraryName = "Letters";
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(),
                 QStringLiteral("LIBRARY:  Letters  |  FILE:  harbour  (PDF converted by the office suite)"));
        // NEXT walks the PDF; the word processor's own commands are refused while it is shown.
        const QRectF first = pdfView()->MarkRect();
        frame.OnNext();
        QVERIFY(pdfView()->MarkRect() != first);
        QVERIFY(!frame.DocView()->Save());
        QCOMPARE(prompt.Texts().back(), std::string("To save the document use the Save icon on the PDF window."));
        // The checks below expect an empty list and then exactly one message, so the refusal must
        // not linger.
        prompt.Clear();

        term = QStringLiteral("mackerel");
        dispatch->OpenResultDocument(xlsx, 0);
        QVERIFY2(prompt.Texts().empty(), prompt.Texts().empty() ? "" : prompt.Texts().front().c_str());
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerExcel));
        QTRY_VERIFY(pdfView() && pdfView()->isVisible());
        QVERIFY(pdfView()->MarkPage() >= 0);

        // A damaged document: the message says what the suite could not do, and why.
        QFile bad(docs + QStringLiteral("/broken.docx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file begins with the signature of a zip archive, as a real .docx does, but no
        // archive follows. The space after \x04 also ends the hex escape.
        bad.write("PK\x03\x04 not a document");
        bad.close();
        dispatch->OpenResultDocument(bad.fileName(), 0);
        QCOMPARE(prompt.Texts().size(), size_t(1));
        const std::string said = prompt.Texts().front();
        // Only the beginning is compared, so further detail from the suite may follow the reason.
        QVERIFY2(said.starts_with("Tallowfin could not show the document:\n" + bad.fileName().toStdString() +
                                  "\n\nThe office suite could not convert it to PDF: the office suite wrote no pdf file"),
                 said.c_str());
        qunsetenv("TALLOWFIN_OFFICE");
    }
};

QTEST_MAIN(ViewerOfficeTest)
#include "ViewerOfficeTest.moc"
