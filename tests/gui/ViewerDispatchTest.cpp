// The document viewing dispatch on the real main window, with recording viewers in
// place of the office suite: which viewer gets which document, term and find options,
// the messages, the window arrangement, the desktop's default applications, the
// command bar's Find, Next, Top and Bottom, and large files shown in segments.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "core/results/DocumentKind.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/search/SearchEngine.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/DocumentDispatch.h"
#include "gui/results/DocumentDispatchHooks.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "gui/viewers/ShellViewer.h"
#include "support/TestLibrary.h"

#include <QAction>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>

using namespace tallowfin;
using namespace tallowfin::gui;

namespace {

// Drives the document dispatch of a real main window and checks where each document ends up. Most
// tests build a Desk, which replaces the dispatch's viewer, search term, built-in view and
// program-start functions with ones that write into its own lists. A test sets the answers these
// give, opens documents or triggers commands, and then compares the recorded calls, the prompt's
// messages and the state of the frame. Other tests leave the real functions in place to follow a
// document to the screen or to the desktop's program. A home folder made for each test holds the
// files.
struct Call {
    int kind;
    QString op, path, term;
    CFindFlags flags;
};

// Stands in for an external viewer: it opens nothing, notes each request and answers with the
// values the Desk currently holds. It keeps references to the Desk's members, so it must be gone
// before they are.
class CRecordingViewer : public IViewer {
public:
    CRecordingViewer(int kind, std::vector<Call>& calls, OpenResult& result, bool& nextResult)
        : m_nKind(kind), m_Calls(calls), m_Result(result), m_bNext(nextResult) {}
    OpenResult OpenAndFind(const QString& path, const QString& term, const CFindFlags& flags) override {
        // The term and flags are stored as they arrive, so a test sees what the dispatch made of
        // the search terms.
        m_Calls.push_back({m_nKind, QStringLiteral("open"), path, term, flags});
        // Read at the time of the call, through a reference: a test can change the Desk's result
        // between two documents even if the same viewer is kept.
        return m_Result;
    }
    bool FindNext(const QString& term, const CFindFlags& flags) override {
        // The path stays empty, since a repeated find names no document.
        m_Calls.push_back({m_nKind, QStringLiteral("next"), {}, term, flags});
        return m_bNext;
    }
    void Top() override { m_Calls.push_back({m_nKind, QStringLiteral("top"), {}, {}, {}}); }
    void Bottom() override { m_Calls.push_back({m_nKind, QStringLiteral("bottom"), {}, {}, {}}); }
    // Recorded like the other requests, which lets a test prove that an old viewer is closed
    // before the next one opens.
    void Close() override { m_Calls.push_back({m_nKind, QStringLiteral("close"), {}, {}, {}}); }

private:
    int m_nKind;
    std::vector<Call>& m_Calls;
    OpenResult& m_Result;
    bool& m_bNext;
};

// Compared character by character, including the blanks before the first two line breaks and the
// line break at the end.
const std::string kWordNotInBody =
    "The search criteria does not exist in the body of the Word \n"
    "document.  Often this means that the search criteria is in one \n"
    "of the document properties fields stored within the document.\n";

// A started application, its main window with the viewer hooks, and recording viewers.
struct Desk {
    explicit Desk(bool office) {
        // Set before StartUp, so that the application starts with the choice already made. It is a
        // process-wide variable, so each test that depends on it sets it again.
        qputenv("TALLOWFIN_OFFICE", office ? "1" : "0");
        // A QVERIFY would merely return from the constructor and let the test go on without a
        // frame; qFatal ends the program.
        if (!app.StartUp()) qFatal("StartUp failed");
        frame = std::make_unique<CMainFrame>(app);
        // A known size and place, which the tests compare with the window's geometry after a
        // viewer has rearranged it.
        frame->setGeometry(100, 120, 640, 480);
        // The hooks go in first; the replacements below are assigned afterwards and so are the
        // ones in force.
        InstallViewerHooks(*frame);
        dispatch = DocumentDispatch(*frame);
        // Every viewer made here shares one call list, so the order of calls across different
        // viewers is kept.
        dispatch->m_fnMakeViewer = [this](int kind) -> std::unique_ptr<IViewer> {
            return std::make_unique<CRecordingViewer>(kind, calls, result, next);
        };
        dispatch->m_fnMakeConvertedViewer = nullptr;  // a failing viewer says so
        // Asks for the terms at each call, so a test may change them after the Desk is built.
        dispatch->m_fnTerms = [this] { return terms; };
        // Notes the path and the hit and reports success without loading the file, so the Doc
        // view's content is not what these tests look at.
        dispatch->m_fnOpenBuiltIn = [this](const QString& path, qint64 hit, const QStringList&) {
            builtIn.push_back({path, hit});
            return true;
        };
        dispatch->Shell().m_fnRun = [this](const QString& program, const QStringList& args, const QString& dir) {
            shell.push_back({program, args, dir});
            // With shellOk set to false the dispatch sees a desktop that has no program for the
            // file.
            return shellOk;
        };
    }
    // The window goes first: closing its viewers still records into the members below.
    ~Desk() { frame.reset(); }
    std::vector<QString> Ops() const {
        std::vector<QString> out;
        // Joins the kind and the operation: an open on viewer kind 1 followed by its close reads
        // "1 open", "1 close".
        for (const Call& c : calls) out.push_back(QString::number(c.kind) + QLatin1Char(' ') + c.op);
        return out;
    }

    // The order of the members matters. The prompt comes before the application, which is built
    // from it, and the frame is made later from the application. The lists come after the frame
    // and would be destroyed before it, which is why the destructor resets the frame itself.
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
    std::unique_ptr<CMainFrame> frame;
    CDocumentDispatch* dispatch = nullptr;
    std::vector<Call> calls;
    OpenResult result = OpenResult::Found;
    bool next = true;
    // The leading blanks are deliberate: they show which uses of the term keep them and which drop
    // them.
    QStringList terms{QStringLiteral("  herring")};
    std::vector<std::pair<QString, qint64>> builtIn;
    struct Shell {
        QString program;
        QStringList args;
        QString dir;
    };
    std::vector<Shell> shell;
    bool shellOk = true;
};

}  // namespace

namespace tallowfin::testing {
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives empty bytes, so a retrying comparison simply tries again
    // until the file is there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace tallowfin::testing

namespace {

// Replaces any earlier content and returns the path, so that a call can stand directly where a
// path is expected. The file is closed when the function returns, before the caller opens it.
QString Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

class ViewerDispatchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::GuiHome> m_pHome;
    // The default content will do where the dispatch is decided by the file's extension; tests
    // that depend on the bytes pass their own.
    QString Doc(const QString& name, const QByteArray& bytes = "text") { return Write(m_pHome->Path(name), bytes); }

private slots:
    // Runs before every test function. A Desk is local to its test and is therefore gone before
    // cleanup() removes the home.
    void init() { m_pHome = std::make_unique<testing::GuiHome>(); }
    void cleanup() { m_pHome.reset(); }

    void officeDocumentsGoToTheirViewersBesideTheMainWindow() {
        Desk d(true);
        d.app.m_nResultsView = 1;
        d.terms = {QStringLiteral("app*")};
        // The recording viewer now claims that it opened the document and did not find the term,
        // which is what brings up the message for Word.
        d.result = OpenResult::NotFound;
        const QRect before = d.frame->geometry();
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("a.doc")), 40);
        // A star: no wildcards for Word, match case and whole words off.
        QCOMPARE(d.calls.size(), size_t(1));
        QCOMPARE(d.calls[0].term, QStringLiteral("app*"));
        QCOMPARE(d.calls[0].flags, (CFindFlags{false, false, true}));
        QCOMPARE(d.prompt.Texts(), std::vector<std::string>{kWordNotInBody});
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerWord));
        QCOMPARE(d.dispatch->m_nDocKind, int(kDocOffice));
        QCOMPARE(d.dispatch->m_strDocName, QStringLiteral("a.doc"));
        // The main window takes the top half; Doc is off for office documents, Next on.
        const QRect avail = d.frame->screen()->availableGeometry();
        QVERIFY(d.dispatch->m_bViewerLayout);
        // On an available area of 800 x 600, for example, the main window would become 794 x 300.
        QCOMPARE(d.frame->size(), QSize(avail.width() - 6, avail.height() / 2));
        QVERIFY(!d.frame->Action(ID_DOC)->isEnabled());
        QVERIFY(d.frame->Action(ID_NEXT)->isEnabled());
        QVERIFY(d.frame->Action(ID_HITS)->isEnabled());

        // A second .doc keeps the Word viewer; an .xls closes it first.
        d.prompt.Clear();
        d.result = OpenResult::Found;
        d.terms = {QStringLiteral("Cod")};
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("b.doc")), 0);
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("c.xls")), 0);
        // The list still holds the open of a.doc, so the two "1 open" entries are a.doc and b.doc.
        // No close lies between them; the change to kind 2 is what closes the first viewer.
        QCOMPARE(d.Ops(), (std::vector<QString>{"1 open", "1 open", "1 close", "2 open"}));
        // The plain word gets the opposite of what the starred term got in all three flags.
        QCOMPARE(d.calls.back().flags, (CFindFlags{true, true, false}));
        QVERIFY(d.prompt.Texts().empty());

        d.result = OpenResult::NotFound;
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("d.xls")), 0);
        // The first 60 characters end with the blank after "Excel", so only the first line of the
        // message is compared.
        QCOMPARE(d.prompt.Texts().back().substr(0, 60),
                 std::string("The search criteria does not exist in the body of the Excel \n").substr(0, 60));
        d.prompt.Clear();
        // The result is still NotFound here, so the silence comes from the kind of document and
        // not from a successful search.
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("e.ppt")), 0);  // no message for slides
        QVERIFY(d.prompt.Texts().empty());
        d.result = OpenResult::NotStarted;
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("f.ppt")), 0);
        QCOMPARE(d.prompt.Texts(), std::vector<std::string>{"Attempt to start PowerPoint application failed!"});

        // A PDF closes the office viewer and gives the main window its place back.
        d.calls.clear();
        d.result = OpenResult::Found;
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("g.pdf")), 0);
        // One close for kind 3, although its last open reported NotStarted: the viewer is kept
        // after a failed start and closed when another kind takes over.
        QCOMPARE(d.Ops(), (std::vector<QString>{"3 close", "5 open"}));
        QVERIFY(!d.dispatch->m_bViewerLayout);
        // The geometry noted before the first office document, not the one from some step in
        // between.
        QCOMPARE(d.frame->geometry(), before);
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerPdf));
        QCOMPARE(d.frame->CurrentView(), static_cast<QWidget*>(d.frame->DocView()));
    }

    void commandBarNavigationActsOnTheExternalDocument() {
        Desk d(true);
        // A results view is current, which sends Next, Top and Bottom to the external viewer. The
        // last part of this test sets the value to 0 and shows the difference.
        d.app.m_nResultsView = 2;
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("a.xls")), 0);
        d.calls.clear();
        d.frame->OnNext();
        d.frame->OnTop();
        d.frame->OnBottom();
        QCOMPARE(d.Ops(), (std::vector<QString>{"2 next", "2 top", "2 bottom"}));
        // Next passes the term on with its leading blanks; trimming is not done on this way.
        QCOMPARE(d.calls[0].term, QStringLiteral("  herring"));
        QVERIFY(d.prompt.Texts().empty());
        // The viewer now reports that there is no further hit, and the dispatch turns that into a
        // message.
        d.next = false;
        d.frame->OnNext();
        QCOMPARE(d.prompt.Texts(), std::vector<std::string>{"No further occurrences of the Find criteria in document."});

        // Find, with the Find dialog: an empty text is refused; a text opens the document
        // again and searches it with the text's own find flags.
        d.prompt.Clear();
        d.calls.clear();
        // Has to be called before OnFind, which blocks while its dialog is open. The text is
        // captured by value, because the handler runs after this function has returned.
        auto answerFind = [](const QString& text) {
            testing::WhenModal(QStringLiteral("findCriteriaDialog"), [text](QDialog* dlg) {
                testing::Find<QLineEdit>(dlg, "findWhatEdit")->setText(text);
                QTest::mouseClick(testing::Find<QPushButton>(dlg, "okButton"), Qt::LeftButton);
            });
        };
        answerFind(QString());
        d.frame->OnFind();
        QCOMPARE(d.prompt.Texts(), std::vector<std::string>{"No find criteria specified!"});
        answerFind(QStringLiteral("Mackerel"));
        d.frame->OnFind();
        // The calls were cleared before the empty text was tried, so this single entry also proves
        // that the refused Find did not reach the viewer. There is no close either: the viewer for
        // the spreadsheet is used again.
        QCOMPARE(d.Ops(), (std::vector<QString>{"2 open"}));
        QCOMPARE(d.calls[0].term, QStringLiteral("Mackerel"));
        QCOMPARE(d.calls[0].flags, (CFindFlags{true, true, false}));

        // Without a results view the Doc view handles the commands.
        d.calls.clear();
        d.app.m_nResultsView = 0;
        d.frame->OnTop();
        // Top went elsewhere: with no results view the recording viewer stays untouched, even
        // though the spreadsheet is still its document.
        QVERIFY(d.calls.empty());
    }

    void wordPerfectWithoutAnOfficeSuiteFallsBackToTheBuiltInView() {
        Desk d(false);
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one.
        const QString wpd = Doc(QStringLiteral("w.wpd"), QByteArray("\xFFWPC\x10\0\0\0\x01\x0A", 10));
        d.dispatch->OpenResultDocument(wpd, 0);
        QCOMPARE(d.prompt.Texts(),
                 std::vector<std::string>{"Tallowfin has attempted to use WordPerfect or Microsoft Word\n"
                                          "to view the selected file. Neither facility is available. Tallowfin\n"
                                          "will now use its built-in Word Processor which will display the file\n"
                                          "but will not be able to filter the WordPerfect codes."});
        QCOMPARE(d.builtIn.size(), size_t(1));
        QCOMPARE(d.builtIn[0].first, wpd);
        // The kind stays at the shell viewer although the built-in view shows the file, unlike the
        // plain file below, which ends with no external viewer.
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerShell));
        QCOMPARE(d.dispatch->m_strFindText, QStringLiteral("herring"));  // leading blanks dropped
        QVERIFY(d.calls.empty());

        // A .wpd that is no WordPerfect file is the built-in view's at once.
        d.prompt.Clear();
        d.builtIn.clear();
        // The same extension with ordinary text inside: the content decides, no message appears
        // and the hit is passed on unchanged.
        d.dispatch->OpenResultDocument(Doc(QStringLiteral("plain.wpd"), "plain words"), 7);
        QVERIFY(d.prompt.Texts().empty());
        QCOMPARE(d.builtIn.size(), size_t(1));
        QCOMPARE(d.builtIn[0].second, qint64(7));
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerNone));
        QVERIFY(d.frame->Action(ID_DOC)->isEnabled());
    }

    void otherFilesGoToTheDesktopsApplication() {
        Desk d(true);
        d.app.m_nResultsView = 1;
        // A rich-text file is read by the built-in word processor itself, at its hit, with
        // Find, Next, Top and Bottom; the desktop's program is not asked.
        const QString rtf = Doc(QStringLiteral("notes.RTF"), "{\\rtf1 x}");
        d.dispatch->OpenResultDocument(rtf, 12);
        QVERIFY(d.shell.empty());
        QCOMPARE(d.builtIn, (std::vector<std::pair<QString, qint64>>{{rtf, 12}}));
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerNone));
        for (int id : {ID_FIND, ID_NEXT, ID_TOP, ID_BOTTOM}) QVERIFY(d.frame->Action(id)->isEnabled());
        d.builtIn.clear();

        // Any other kind goes to the desktop's program, its odd name as one argument.
        const QString other = Doc(QStringLiteral("odd name; $(touch pwned) 'q'.xyz"), "x");
        d.dispatch->OpenResultDocument(other, 0);
        QCOMPARE(d.shell.size(), size_t(1));
        QCOMPARE(d.shell[0].args.last(), other);  // one argument, as it is
        // The program is started in the folder of the document.
        QCOMPARE(d.shell[0].dir, m_pHome->Path());
        QCOMPARE(d.dispatch->m_nViewerKind, int(kViewerShell));
        // The dispatch cannot steer a program of the desktop, so the commands that move about in a
        // document are switched off.
        for (int id : {ID_FIND, ID_NEXT, ID_TOP, ID_BOTTOM}) QVERIFY(!d.frame->Action(id)->isEnabled());
        QVERIFY(d.builtIn.empty());

        // No application: the question; No leaves it, Yes shows the file in the built-in view.
        d.shellOk = false;
        const QString odd = Doc(QStringLiteral("data.zzq"));
        d.dispatch->OpenResultDocument(odd, 0);
        const std::string question = "There is no viewer associated with the file:\n\n" + odd.toStdString() +
                                     "\n\nDo you want to view the file in the built-in Word Processor?";
        // No answer was prepared, so the prompt lists the question as unexpected; the empty list
        // below shows that the file is then left alone.
        QCOMPARE(d.prompt.Unexpected(), std::vector<std::string>{question});
        QVERIFY(d.builtIn.empty());
        // Prepared before the second attempt. Yes opens the file in the built-in view and also
        // leaves the results view, so the value drops from 1 to 0.
        d.prompt.Answer(IDYES);
        d.dispatch->OpenResultDocument(odd, 0);
        QCOMPARE(d.builtIn.size(), size_t(1));
        QCOMPARE(d.app.m_nResultsView, 0);
    }

    void theDesktopsDefaultApplicationGetsThePathAsOneArgument() {
        if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty() &&
            QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QSKIP("neither gio nor xdg-open is installed");
        // A viewer of our own for rich text, made the default in the test's home.
        const QString log = m_pHome->Path("viewer.log");
        // The script writes its working folder and then each argument on a line of its own. A path
        // split at its blanks would therefore give more lines than the two expected.
        const QString viewer = Write(m_pHome->Path("fake-viewer"),
                                     "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$FAKE_VIEWER_LOG\"\n");
        // Without the right to execute, the desktop entry could not start the script.
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(m_pHome->Path("data/applications"));
        Write(m_pHome->Path("data/applications/tallowfin-fake.desktop"),
              "[Desktop Entry]\nType=Application\nName=Fake viewer\nExec=" + viewer.toUtf8() +
                  " %f\nMimeType=text/rtf;application/rtf;\n");
        // Names the entry above as the default for both rich-text types, since a system may report
        // either for an .rtf file.
        Write(m_pHome->Path("config/mimeapps.list"),
              "[Default Applications]\ntext/rtf=tallowfin-fake.desktop\napplication/rtf=tallowfin-fake.desktop\n");
        // The home's data folder comes first so that the entry is found; /usr/share stays in the
        // list so that the system's own file types remain known.
        qputenv("XDG_DATA_DIRS", (m_pHome->Path("data") + QStringLiteral(":/usr/share")).toUtf8());
        // The script learns where to write from this variable, so it has to be set before the
        // launcher starts anything.
        qputenv("FAKE_VIEWER_LOG", log.toUtf8());
        QDir().mkpath(m_pHome->Path("docs"));
        // The name begins with a dash, which could be taken for an option, and holds a command
        // that would create a file called pwned if a shell ran it. The checks on that file below
        // look in both folders.
        const QString rtf = Write(m_pHome->Path("docs/-odd name; $(touch pwned) 'q'.rtf"), "{\\rtf1 hi}");

        // A launcher with its own run function, not the recording one of the Desk, so a real
        // process is started.
        CShellLauncher shell;
        QVERIFY(shell.Open(rtf));
        // The shell creates the log before the script has written everything, so the existence of
        // the file is not enough and the content is awaited separately.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), tallowfin::testing::kWindowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(testing::ReadAll(log)), m_pHome->Path("docs") + QLatin1Char('\n') + rtf + QLatin1Char('\n'), tallowfin::testing::kWindowWaitMs);
        QVERIFY(!QFile::exists(m_pHome->Path("docs/pwned")));
        QVERIFY(!QFile::exists(m_pHome->Path("pwned")));
        // No application knows a file of unknown bytes.
        QVERIFY(!shell.Open(Write(m_pHome->Path("docs/data.zzq"), QByteArray("\x01\x02\x03\x04\x05\xfe\xff", 7))));
    }

    void builtInDocumentsOpenInTheDocViewAtTheirHit() {
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        CMainFrame frame(app);
        InstallViewerHooks(frame);
        CDocumentDispatch* dispatch = DocumentDispatch(frame);
        dispatch->m_fnTerms = [] { return QStringList{QStringLiteral("herring")}; };
        // The first line takes 21 characters with its line break, so 21 is the start of the second
        // line. The word there begins 11 characters later, at 32, while the other one is at 0.
        const QString path = Doc(QStringLiteral("log.txt"), "herring at the start\nthe second herring\n");
        // Starts from the Files view, so that the change to the Doc view can be seen.
        frame.ShowView(frame.FilesView());
        app.m_nResultsView = 2;
        dispatch->OpenResultDocument(path, 21);  // the hit on the second line
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
        QCOMPARE(frame.DocView()->DocPath(), path);
        const QTextCursor sel = frame.DocView()->textCursor();
        QCOMPARE(sel.selectedText(), QStringLiteral("herring"));
        // Greater than 21 rules out the occurrence at the very start of the file, so the hit has
        // really been used.
        QVERIFY(sel.selectionStart() > 21);
        QCOMPARE(app.m_nResultsView, 0);
        QCOMPARE(dispatch->m_nViewerKind, int(kViewerNone));
    }

    // The road a user takes: a search finds a PDF, and a double-click on its row in the
    // Files view shows it in the document view at the page of the term.
    void doubleClickingAPdfResultShowsItAtItsHit() {
        qputenv("TALLOWFIN_OFFICE", "0");
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        QVERIFY(app.StartUp());
        // Index and configuration are kept inside the test's home, so the user's own are not
        // touched.
        app.m_strLocalIndexRoot = m_pHome->Path("index").toStdString();
        app.m_strLocalCFGLocation = m_pHome->Path("tallowfin.cfg").toStdString();
        // A tip dialog opening by itself would block the clicks below.
        app.SetAllTips(false);
        const QString docs = m_pHome->Path("docs");
        QDir().mkpath(docs);
        QVERIFY(QFile::copy(QStringLiteral(TALLOWFIN_TEST_DATA "/gui/fixtures/viewers/harbour.pdf"),
                            docs + QStringLiteral("/harbour.pdf")));
        // Indexed as well but without the term, so the single row in the Files view has to be the
        // PDF.
        Write(docs + QStringLiteral("/notes.txt"), "nothing about fish\n");
        app.m_pLibraries.push_back(testing::MakeTestLibrary("Harbour", docs.toStdString(), {"*.PDF", "*.TXT"}));
        app.SelectCurrentLibrary("Harbour");
        {
            CSilentProgress progress;
            CLibraryIndexer pre(app, progress);
            // Preprocessing comes before the full index. Both return 0 on success, whereas the
            // search engine's Create and Run below are expected to return 1.
            QCOMPARE(pre.PreprocessLibrary(), 0);
        }
        CSilentProgress progress;
        QCOMPARE(RunFullIndex(app, progress), 0);
        CSearchEngine engine(app);
        QCOMPARE(engine.Create(), 1);
        QVERIFY(engine.ParseSearchExpression("FullText(\"herring\")"));
        QCOMPARE(engine.Run(SearchMode::Verify), 1);

        CMainFrame frame(app);
        // Nothing is replaced after this, so the clicks travel through the real hooks to the real
        // PDF view.
        InstallFrameHooks(frame);
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.FilesView()->SetSearchEngine(&engine);
        // The Files command has to be enabled before its button is clicked: the flag is set first,
        // and UpdateCommandStates then carries it over to the commands.
        frame.m_Flags.m_bFiles = true;
        frame.UpdateCommandStates();
        QTest::mouseClick(frame.CommandBar()->Button(ID_FILES), Qt::LeftButton);
        QTRY_COMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.FilesView()));
        QTRY_COMPARE(frame.FilesView()->topLevelItemCount(), 1);

        QTreeWidgetItem* row = frame.FilesView()->topLevelItem(0);
        // The rectangle of a row is in the coordinates of the viewport, which is also the widget
        // that has to receive the mouse events.
        const QPoint at = frame.FilesView()->visualItemRect(row).center();
        QTest::mouseClick(frame.FilesView()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(frame.FilesView()->viewport(), Qt::LeftButton, {}, at);

        QTRY_COMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
        auto* pdf = frame.DocView()->findChild<QPdfView*>(QStringLiteral("pdfView"));
        QVERIFY(pdf);
        QVERIFY(pdf->isVisible());
        // Pages are counted from 0, so this is the second page of the document.
        QCOMPARE(pdf->pageNavigator()->currentPage(), 1);  // the page of the first "herring"
        QCOMPARE(DocumentDispatch(frame)->m_nViewerKind, int(kViewerPdf));
        // Next walks the PDF even without an office suite.
        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QTest::mouseClick(frame.CommandBar()->Button(ID_NEXT), Qt::LeftButton);
        QCOMPARE(pdf->pageNavigator()->currentPage(), 2);
        QVERIFY(prompt.Texts().empty());
        // The view was given the address of a local engine, so it is detached before the function
        // ends.
        frame.FilesView()->SetSearchEngine(nullptr);
    }

    void theDocCommandOpensTheSelectedResult() {
        Desk d(true);
        QString path = Doc(QStringLiteral("r.txt"));
        // Stands in for a selected row: it fills in the path and the hit and returns true to say
        // that there is one.
        d.dispatch->m_fnSelectedResult = [&](QString& p, qint64& hit) {
            p = path;
            hit = 3;
            return true;
        };
        d.frame->ShowView(d.frame->FilesView());
        d.app.m_nResultsView = 1;
        d.dispatch->DocCommand();  // the frame calls it for Doc and a double-click on a row
        QCOMPARE(d.builtIn.size(), size_t(1));
        QCOMPARE(d.builtIn[0], std::make_pair(path, qint64(3)));
        QCOMPARE(d.frame->CurrentView(), static_cast<QWidget*>(d.frame->DocView()));
        // Opening from the list leaves the results view, as the command for a file without a
        // viewer does.
        QCOMPARE(d.app.m_nResultsView, 0);

        // File > Open is refused while a results view is current; otherwise the chosen
        // file is dispatched by its kind, here to the PDF viewer.
        int asked = 0;
        const QString pdf = Doc(QStringLiteral("chosen.pdf"));
        // Counts its calls, so the test can tell a refused File > Open from one that got as far as
        // choosing a file.
        d.dispatch->m_fnChooseFile = [&] {
            ++asked;
            return pdf;
        };
        d.app.m_nResultsView = 1;
        d.frame->Action(57601)->trigger();  // ID_FILE_OPEN
        QCOMPARE(d.prompt.Texts(),
                 std::vector<std::string>{"Exit this view to open a file with\nthe Tallowfin Word Processor."});
        QCOMPARE(asked, 0);
        d.app.m_nResultsView = 0;
        // Without terms the PDF viewer must still open the file, with nothing to search for.
        d.terms.clear();
        d.frame->Action(57601)->trigger();
        QCOMPARE(asked, 1);
        // The text file opened earlier went to the built-in view, so this is the first call any
        // recording viewer has received.
        QCOMPARE(d.Ops(), std::vector<QString>{QStringLiteral("5 open")});
        QCOMPARE(d.calls[0].path, pdf);
        QCOMPARE(d.calls[0].term, QString());  // no search: nothing to find
        QVERIFY(d.frame->Action(ID_NEXT)->isEnabled());
    }

    void largeFilesAreShownASegmentAtATime() {
        Desk d(false);
        d.app.m_strLocalIndexRoot = m_pHome->Path("index").toStdString();
        // The segments are written to the folder of the current Library below the index root, here
        // index/Books.
        QDir().mkpath(m_pHome->Path("index/Books"));
        d.app.m_pLibraries.push_back(testing::MakeTestLibrary("Books", m_pHome->Path().toStdString(), {"*.TXT"}));
        d.app.SelectCurrentLibrary("Books");

        // 2,000,000 bytes open whole.
        const QString whole = Doc(QStringLiteral("whole.txt"), QByteArray(2'000'000, 'w'));
        d.dispatch->OpenResultDocument(whole, 1'500'000);
        QCOMPARE(d.builtIn.back(), std::make_pair(whole, qint64(1'500'000)));
        QVERIFY(!d.dispatch->m_bLargeFile);
        // With no large file open, the block command reports false, meaning that it did nothing.
        QVERIFY(!d.frame->m_fnLargeFileBlock(*d.frame, CMainFrame::BlockStep::Next));

        // 2,000,001 bytes: a segment from the hit, which the view then shows at 0.
        const QString big = Doc(QStringLiteral("big.txt"), QByteArray(2'000'001, 'b'));
        d.dispatch->OpenResultDocument(big, 1'500'000);
        QVERIFY(d.dispatch->m_bLargeFile);
        // The numbers fit blocks of 100,000 bytes: 1,500,000 / 100,000 = 15, and the last byte, at
        // offset 2,000,000, falls into block 20. Counting starts at 0.
        const QString seg = m_pHome->Path("index/Books/Block 15 of 20 blocks from big.txt");
        QCOMPARE(d.builtIn.back(), std::make_pair(seg, qint64(0)));
        QCOMPARE(d.dispatch->m_strDocPath, seg);
        QCOMPARE(d.dispatch->m_strDocName, QFileInfo(seg).fileName());

        // Reads the start anew on each call, because every step below changes the segment.
        auto shownStart = [&] { return d.dispatch->m_Segment.m_nStart; };
        d.frame->OnBlockNext();
        QCOMPARE(shownStart(), qint64(1'600'000));
        QVERIFY(!d.frame->DocView()->m_bOpenedFromResults);
        d.frame->OnBlockPrev();
        QCOMPARE(shownStart(), qint64(1'500'000));
        d.frame->OnBottom();
        QCOMPARE(shownStart(), qint64(2'000'000));  // the block that holds the last byte
        d.frame->OnBlockNext();
        // The last block starts at 2,000,000 and holds a single byte, so Next has nowhere to go
        // and the position stays.
        QCOMPARE(shownStart(), qint64(2'000'000));
        d.frame->OnTop();
        QCOMPARE(shownStart(), qint64(0));
        // A single file is left after all the steps: the earlier segments do not pile up in the
        // Library's folder.
        QCOMPARE(QDir(m_pHome->Path("index/Books")).entryList(QDir::Files),
                 QStringList{QStringLiteral("Block 0 of 20 blocks from big.txt")});

        // Without a current Library there is no place for a segment.
        d.app.ClearCurrentLibrary();
        // The segment has no folder to go to now, so the dispatch reports the error.
        d.dispatch->OpenResultDocument(big, 10);
        QCOMPARE(d.prompt.Texts(), std::vector<std::string>{"Error creating the large file segment on disk.\n"
                                                            "Correct the problem and try again."});
    }
};

// The slots run one after another in this one process, so environment variables set in one test
// are still set in the next.
QTEST_MAIN(ViewerDispatchTest)
#include "ViewerDispatchTest.moc"
