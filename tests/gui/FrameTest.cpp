// The main frame: the state after start-up and the command enabling, the status pane
// texts, the window-placement rule, the first-run road through LIBRARY, the Index and
// Search roads back to the Library dialog, dropped files and the open-file question.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/platform/Prompt.h"
#include "gui/app/DesktopStartUp.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/StartUpDlg.h"
#include "gui/frame/BarLayout.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/CommandPictures.h"
#include "gui/frame/MainFrame.h"
#include "gui/frame/SplashWnd.h"
#include "gui/results/MyListView.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "support/TestLibrary.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::FailIfModal;
using tallowfin::testing::WhenModal;

namespace {

// An application started on the test's private home.
struct Started {
    // The private home is not a member here: the test class makes it before each test. Several
    // Started objects in one test therefore share the same stored settings, which the restart
    // tests depend on. The office flag has to be in the environment before StartUp runs.
    explicit Started(bool office = false) {
        qputenv("TALLOWFIN_OFFICE", office ? "1" : "0");
        if (!app.StartUp()) qFatal("StartUp failed");
    }
    // Declared ahead of the application that is built on it, so it is also destroyed after it. The
    // tests read from it which messages the program wanted to show.
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
};

// The caller gets ownership and moves the Library into the application's list. The current-Library
// pointer set from that list is a plain pointer that owns nothing.
std::unique_ptr<CLibrary> MakeLibrary(const std::string& name, const std::string& scope) {
    auto lib = std::make_unique<CLibrary>();
    lib->m_strName = name;
    lib->m_strScope = scope;
    return lib;
}

// QIcon has no comparison operator, so icons are compared by the pixels they give at size 32.
QImage IconImage(const QIcon& icon) { return icon.pixmap(32).toImage(); }

// Texts come in menu order with their ampersands. Separators are left out, so positions in the
// result count commands only.
QStringList MenuTexts(CMainFrame& frame, const char* menu) {
    QStringList out;
    for (QAction* a : Find<QMenu>(&frame, menu)->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::GuiHome> m_pHome;

private slots:
    // Qt Test calls init before each test function and cleanup after it, so settings and files
    // stored by one test cannot reach the next. A table-driven test gets a new home for each row.
    void init() { m_pHome = std::make_unique<testing::GuiHome>(); }
    void cleanup() { m_pHome.reset(); }

    // Runs the same checks with the office flag off and on. Only the spelling and synonym commands
    // may differ between the two rounds.
    void startUpStateAndCommandEnabling() {
        for (bool office : {false, true}) {
            Started s(office);
            CMainFrame frame(s.app);
            QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin"));
            const QList<int> off = {ID_SEARCH, ID_REFINE, ID_INDEX, ID_FILES, ID_HITS, ID_DOC,
                                    ID_FIND,   ID_NEXT,   ID_TOP,   ID_BOTTOM, ID_COPY_FILES, ID_EXPORT_LIST};
            QVERIFY(frame.Action(ID_SETUP)->isEnabled());
            QVERIFY(frame.Action(ID_LIBRARY)->isEnabled());
            // The id is given as the message, since a bare failure inside the loop would not tell
            // which command was enabled.
            for (int id : off) QVERIFY2(!frame.Action(id)->isEnabled(), qPrintable(QString::number(id)));
            QCOMPARE(frame.Action(ID_SPELLING)->isEnabled(), office);
            QCOMPARE(frame.Action(ID_SYNONYMS)->isEnabled(), office);
            QCOMPARE(s.app.m_nResultsView, 0);
            QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
            QCOMPARE(frame.FilesView()->objectName(), QStringLiteral("MyListView"));
            QCOMPARE(frame.FilesView()->topLevelItemCount(), 0);
            // The command bar's pictures follow the enabling.
            QCOMPARE(frame.CommandBar()->Button(ID_LIBRARY)->CurrentPictureName(), QStringLiteral("LIBRARYU"));
            // The last letter of the picture's name follows the state: U on the enabled LIBRARY
            // button, X on the disabled INDEX button.
            QCOMPARE(frame.CommandBar()->Button(ID_INDEX)->CurrentPictureName(), QStringLiteral("INDEXX"));
            // Setting the flags changes nothing by itself. UpdateCommandStates carries them to the
            // actions and the bar's buttons. REFINE stays off, so these two flags are not enough
            // for it.
            frame.m_Flags.m_bSearch = frame.m_Flags.m_bIndex = true;
            frame.UpdateCommandStates();
            QVERIFY(frame.Action(ID_SEARCH)->isEnabled());
            QVERIFY(frame.CommandBar()->Button(ID_INDEX)->isEnabled());
            QVERIFY(frame.CommandBar()->Button(ID_SEARCH)->isEnabled());
            QVERIFY(!frame.CommandBar()->Button(ID_REFINE)->isEnabled());
        }
    }

    void startUpWithAFileAndShutdown() {
        qputenv("TALLOWFIN_OFFICE", "0");
        const QString doc = m_pHome->Path("notes.txt");
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("notes\n");
        f.close();
        {
            CDesktopStartUp startUp;
            // The switch comes ahead of the file name, and its effect is checked below: the
            // document is opened as forced plain text.
            QVERIFY(startUp.InitInstance({QStringLiteral("-t"), doc}));
            CMainFrame* frame = startUp.Frame();
            QVERIFY(frame && frame->isVisible());
            QVERIFY(frame->Splash());
            delete frame->Splash();  // no tips in this test
            QVERIFY(startUp.App().m_bFirstRun);
            QCOMPARE(frame->DocView()->DocPath(), doc);
            QVERIFY(frame->DocView()->m_bForcePlainText);
            QCOMPARE(frame->RecentFiles(), QStringList{doc});
            QVERIFY(!frame->Action(ID_SEARCH)->isEnabled());
            // Listening for the files that later starts offer.
            QVERIFY(QFile::exists(InstanceSocketFolder() + QStringLiteral("/TallowfinClass.") +
                                  QString::number(QCoreApplication::applicationPid())));
            // Shutdown is called inside the block, so everything is stored and the start-up object
            // is gone before the checks below. They read the results without waiting, so the
            // worker thread's registration must be finished by then too.
            startUp.ExitInstance();
        }
        // What shutdown saved: the settings, then the recent-file list.
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        // The application is not started here. Reloading the settings from the same home is enough
        // to see what the earlier instance wrote.
        app.Settings().Reload();
        QCOMPARE(app.Settings().GetString("Recent File List", "File1"), doc.toStdString());
        // The default of -1 tells a missing entry from a stored value.
        QCOMPARE(app.Settings().GetInt("Environment", "StartupTips", -1), 1);
        // Only its presence is checked, because the rectangle depends on where the window was
        // placed.
        QVERIFY(app.Settings().GetString("Options", "FrameRect").size() > 0);
        // The document types were registered on the worker thread.
        QVERIFY(QFile::exists(m_pHome->Path("data") + QStringLiteral("/applications/tallowfin.desktop")));
    }

    void statusPaneTexts() {
        Started s;
        CMainFrame frame(s.app);
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(), QString());
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES:"));

        // No current Library: empty even with a document open.
        QTemporaryDir dir;
        // The name has two dots on purpose. Only the last extension is dropped for the pane, so
        // brief.v2.txt must be shown as brief.v2.
        const QString doc = dir.path() + QStringLiteral("/brief.v2.txt");
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("text");
        f.close();
        QVERIFY(frame.OpenFile(doc));
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(), QString());

        s.app.m_pLibraries.push_back(MakeLibrary("Contracts", "2"));
        // The pointer refers to an object owned by the list. It stays valid when the list grows,
        // because the list holds pointers and the Library itself does not move.
        s.app.m_pCurLibrary = s.app.m_pLibraries.back().get();
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(), QStringLiteral("LIBRARY:  Contracts  |  FILE:  brief.v2"));
        // An empty new document has no file, so the FILE part must go and the Library's name must
        // stay.
        frame.DocView()->NewDocument();
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(), QStringLiteral("LIBRARY:  Contracts"));

        // When the Library was last brought up to date: its finished index's control file.
        s.app.m_strLocalIndexRoot = dir.path().toStdString();
        frame.UpdateCommandStates();
        QCOMPARE(frame.UpdatedPane()->text(), QStringLiteral("UPDATED: not indexed"));
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/Contracts")));
        QFile control(QString::fromStdString(ControlFilePath(dir.path().toStdString() + "/Contracts")));
        QVERIFY(control.open(QIODevice::WriteOnly));
        control.write("counters");
        // The bytes must reach the file before its time is set. If they were still buffered, close
        // would write them out and replace the chosen time with the present one.
        QVERIFY(control.flush());
        // Day 3 and month 11 cannot be mistaken for each other, and 14:05 shows both the 24-hour
        // clock and the leading zero. The pane must read 11/03/2026 14:05.
        const QDateTime when(QDate(2026, 11, 3), QTime(14, 5));
        QVERIFY(control.setFileTime(when, QFileDevice::FileModificationTime));
        control.close();
        frame.UpdateCommandStates();
        QCOMPARE(frame.UpdatedPane()->text(), QStringLiteral("UPDATED: 11/03/2026 14:05"));
        // A run in progress or cut short: no finished index to tell of.
        QFile marker(dir.path() + QStringLiteral("/Contracts/tfindex.run"));
        // The control file is still there with its date. The mere presence of this empty marker
        // must outweigh it.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        frame.UpdateCommandStates();
        QCOMPARE(frame.UpdatedPane()->text(), QStringLiteral("UPDATED: not indexed"));

        // The counts come through the two reference parameters, and true says that there are some.
        // Before this function was set, the pane showed only its bare caption.
        frame.m_fnSearchCounts = [](int& results, int& items) {
            results = 12;
            items = 340;
            return true;
        };
        frame.UpdateCommandStates();
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 12 of 340"));
        // The pointer is cleared before the frame and the application, with the Library it points
        // to, are destroyed at the end of the test.
        s.app.m_pCurLibrary = nullptr;
    }

    // The Library chosen when the program ended is chosen again at its next start, with
    // SEARCH and INDEX on; a Library no longer defined is not.
    void currentLibraryIsChosenAgainAfterARestart() {
        // Three starts share one home. The first saves a chosen Library, the second restores it
        // and then leaves with none chosen, and the third must find nothing to restore.
        const QString docs = m_pHome->Path(QStringLiteral("docs"));
        QDir().mkpath(docs);
        {
            Started s;
            // The second start checks that this reached the settings: it must no longer count as a
            // first run.
            s.app.m_bFirstRun = false;
            s.app.m_strLocalCFGLocation = m_pHome->Path(QStringLiteral("tallowfin.cfg")).toStdString();
            s.app.m_strLocalIndexRoot = m_pHome->Path(QStringLiteral("index")).toStdString();
            s.app.m_pLibraries.push_back(testing::MakeTestLibrary("Letters", docs.toStdString(), {"*.TXT"}));
            // The definition has to be on disk, since the next start has a new application object
            // and can know the Library only from what was saved.
            QVERIFY(s.app.SaveAllLibraries());
            s.app.SelectCurrentLibrary("Letters");
            CMainFrame frame(s.app);
            s.app.ExitInstance();
            // The frame stores the name after the application's own shutdown, so the current
            // Library must still be known at that point.
            frame.SaveCurrentLibrary();
        }
        {
            Started s;
            QVERIFY(!s.app.m_bFirstRun);
            CMainFrame frame(s.app);
            QVERIFY(frame.RestoreCurrentLibrary());
            QCOMPARE(s.app.m_strCurLibraryName, std::string("Letters"));
            QVERIFY(frame.Action(ID_SEARCH)->isEnabled());
            QVERIFY(frame.Action(ID_INDEX)->isEnabled());
            QVERIFY(frame.LibraryPane()->text().contains(QStringLiteral("Letters")));
            // With no current Library at the time of saving, the next start's
            // RestoreCurrentLibrary must return false and leave SEARCH off.
            s.app.ClearCurrentLibrary();
            s.app.ExitInstance();
            frame.SaveCurrentLibrary();
        }
        Started s;
        CMainFrame frame(s.app);
        QVERIFY(!frame.RestoreCurrentLibrary());
        QVERIFY(!frame.Action(ID_SEARCH)->isEnabled());
    }

    // The rows are judged against a screen of 1024 by 768. The edges belong to the screen: a right
    // edge of 1024 and a bottom of 768 are usable, while a bottom of 769 is not. A rectangle
    // without height is refused even when it lies inside.
    void frameRectRule_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<bool>("usable");
        QTest::newRow("inside") << 10 << 20 << 800 << 600 << true;
        QTest::newRow("touching the far corner") << 0 << 0 << 1024 << 768 << true;
        QTest::newRow("bottom-right beyond the screen") << 100 << 100 << 1100 << 700 << false;
        QTest::newRow("bottom beyond") << 100 << 100 << 900 << 769 << false;
        QTest::newRow("top-left off the screen") << -5 << 10 << 800 << 600 << false;
        QTest::newRow("empty") << 0 << 0 << 0 << 0 << false;
        QTest::newRow("no height") << 10 << 10 << 300 << 10 << false;
    }

    void frameRectRule() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(bool, usable);
        // The screen size is passed in as fixed numbers, so the result does not depend on the
        // display the test runs on.
        QCOMPARE(FrameRectUsable(CRect{left, top, right, bottom}, 1024, 768), usable);
    }

    void framePlacementIsRememberedAndRestored() {
        Started s;
        QRect placed;
        {
            CMainFrame frame(s.app);
            // CRect holds the four edges, while QRect takes a position and a size. The edges 10,
            // 20, 760, 560 therefore become a frame at 10, 20 that is 760 - 10 = 750 wide and 560
            // - 20 = 540 high.
            s.app.m_rcFrame = CRect{10, 20, 760, 560};
            frame.PlaceFromSettings();
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            placed = frame.geometry();
            QCOMPARE(placed, QRect(10, 20, 750, 540));
            frame.setGeometry(30, 40, 740, 500);
            // The way back: 30 + 740 gives the right edge 770 and 40 + 500 the bottom 540. The
            // wait is there because the window system reports moves and sizes through events. The
            // extra parentheses keep the commas from splitting the macro's arguments.
            QTRY_COMPARE(s.app.m_rcFrame, (CRect{30, 40, 770, 540}));
            QVERIFY(!s.app.m_bMaximized);
        }
        // A rectangle reaching past the screen leaves the default place.
        CMainFrame frame(s.app);
        s.app.m_rcFrame = CRect{100, 100, 100000, 100000};
        frame.PlaceFromSettings();
        QVERIFY(frame.geometry().width() < 100000);
    }

    void firstRunLibraryShowsStartUpDialogThenLibrarySelect() {
        Started s;
        QVERIFY(s.app.m_bFirstRun);
        CMainFrame frame(s.app);
        int selectOpened = 0;
        bool tipWanted = false;
        // Stands in for the Library Select dialog and notes the frame's state at the moment the
        // dialog would open, since the tip flag may have changed by the time the command returns.
        frame.m_fnLibrarySelectDialog = [&](CMainFrame& f) {
            ++selectOpened;
            tipWanted = f.m_bShowLibraryTip;
            QVERIFY(!f.App().m_bLibraryIndexMode);
        };
        QString cfgShown, indexShown;
        // The answer is arranged before the command is triggered, because the modal dialog holds
        // up trigger until it is closed. The edits' texts are copied because the dialog may be
        // gone afterwards.
        WhenModal(QStringLiteral("startUpDialog"), [&](QDialog* d) {
            cfgShown = Find<QLineEdit>(d, "cfgEdit")->text();
            indexShown = Find<QLineEdit>(d, "indexEdit")->text();
            Find<QPushButton>(d, "okButton")->click();
        });
        frame.Action(ID_LIBRARY)->trigger();
        const QString base = m_pHome->Path("data") + QStringLiteral("/Tallowfin");
        QCOMPARE(cfgShown, base + QStringLiteral("/tallowfin.cfg"));
        QCOMPARE(indexShown, base + QStringLiteral("/TFLocalRoot"));
        // OK did more than accept the paths: it created the CFG file and the index folder, and
        // with that the first run is over.
        QVERIFY(QFile::exists(cfgShown));
        QVERIFY(QFileInfo(indexShown).isDir());
        QVERIFY(!s.app.m_bFirstRun);
        QCOMPARE(selectOpened, 1);
        QVERIFY(tipWanted);
        QVERIFY(s.prompt.Texts().empty());

        // The next LIBRARY goes straight to the Library Select dialog.
        FailIfModal(QStringLiteral("startUpDialog"), 300);
        frame.Action(ID_LIBRARY)->trigger();
        QTest::qWait(400);
        QCOMPARE(selectOpened, 2);
    }

    void setupCommandThenLibrary() {
        Started s;
        // Keeps a Setup tip from coming up as a further modal dialog, which nothing here would
        // answer.
        s.app.m_bSetupTips = false;
        CMainFrame frame(s.app);
        int selectOpened = 0;
        frame.m_fnLibrarySelectDialog = [&](CMainFrame&) { ++selectOpened; };
        // Cancelled at the first run: the Start Up dialog still comes before the Library dialog.
        QStringList dialogs;
        WhenModal(QStringLiteral("setupDialog"), [&](QDialog* d) {
            dialogs << d->objectName();
            Find<QPushButton>(d, "cancelButton")->click();
            // This second answer is set only after the Setup dialog was cancelled, so the list
            // also proves the order of the two dialogs.
            WhenModal(QStringLiteral("startUpDialog"), [&](QDialog* d2) {
                dialogs << d2->objectName();
                QTest::keyClick(d2, Qt::Key_Escape);
            });
        });
        frame.Action(ID_SETUP)->trigger();
        QCOMPARE(dialogs, (QStringList{"setupDialog", "startUpDialog"}));
        // Escape left the Start Up dialog without an OK, so the first run is not over. The Library
        // dialog is opened nevertheless.
        QVERIFY(s.app.m_bFirstRun);
        QCOMPARE(selectOpened, 1);

        // OK ends the first run: the Library dialog follows directly.
        dialogs.clear();
        WhenModal(QStringLiteral("setupDialog"), [&](QDialog* d) {
            dialogs << d->objectName();
            // The defaults fill the dialog's paths, and OK then creates the CFG file in the
            // default place, which is checked at the end.
            Find<QPushButton>(d, "setDefaultsButton")->click();
            Find<QPushButton>(d, "okButton")->click();
            // Starts the watch as soon as OK was pressed, so it covers the time in which the Start
            // Up dialog would wrongly appear.
            FailIfModal(QStringLiteral("startUpDialog"), 300);
        });
        frame.Action(ID_SETUP)->trigger();
        QTest::qWait(400);
        QCOMPARE(dialogs, QStringList{"setupDialog"});
        QVERIFY(!s.app.m_bFirstRun);
        QCOMPARE(selectOpened, 2);
        QVERIFY(QFile::exists(m_pHome->Path("data") + QStringLiteral("/Tallowfin/tallowfin.cfg")));
        QVERIFY(s.prompt.Texts().empty());
    }

    void startUpDialogRefusesTypingAndCreationFailures() {
        Started s;
        CStartUpDlg dlg(s.app);
        dlg.show();
        // Focus arrives only in an active window, and it is the arrival of focus in the edit that
        // brings up the message.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.CfgEdit()->setFocus();
        QTRY_COMPARE(s.prompt.Texts().size(), size_t(1));
        QCOMPARE(s.prompt.Texts()[0], std::string("Do not type this value directly. Use the provided Select\n"
                                                  "Location button to display the Select Local CFG and Index\n"
                                                  "File Location dialog box used to select the folder where the\n"
                                                  "Tallowfin CFG and Index files will be located."));
        // The focus must have been moved away again, since otherwise the user could type in the
        // edit after closing the message.
        QVERIFY(!dlg.CfgEdit()->hasFocus());

        // Select Location fills both edits from the chosen folder.
        dlg.m_fnChooser = [](QWidget*, const CSelectFilesRequest& r, CSelectFilesResult& out) {
            out = {QStringLiteral("/srv/tf/"), r.m_strInitialFile};
            return r.m_strTitle == QLatin1String("Select Local CFG and Index File Location");
        };
        Find<QPushButton>(&dlg, "selectLocationButton")->click();
        QCOMPARE(dlg.CfgEdit()->text(), QStringLiteral("/srv/tf/tallowfin.cfg"));
        QCOMPARE(dlg.IndexEdit()->text(), QStringLiteral("/srv/tf/TFLocalRoot"));

        // A CFG file that cannot be created keeps the dialog open.
        s.prompt.Clear();
        // A plain file is used where a folder is needed. Nothing can be created beneath it,
        // whatever rights the test runs with, which a write-protected folder would not ensure.
        const QString blocker = m_pHome->Path("blocker");
        QFile b(blocker);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.close();
        // Setting the text from code does not touch the focus, so the refusal of typing does not
        // get in the way.
        dlg.CfgEdit()->setText(blocker + QStringLiteral("/tallowfin.cfg"));
        Find<QPushButton>(&dlg, "okButton")->click();
        // The whole list is compared, so a second message would fail the test as well. The dialog
        // must stay open and the first run must not be marked as done.
        QCOMPARE(s.prompt.Texts(), std::vector<std::string>{"Cannot create the Tallowfin CFG file."});
        QVERIFY(dlg.isVisible());
        QVERIFY(s.app.m_bFirstRun);
        Find<QPushButton>(&dlg, "setDefaultsButton")->click();
        QCOMPARE(dlg.CfgEdit()->text(), m_pHome->Path("data") + QStringLiteral("/Tallowfin/tallowfin.cfg"));
    }

    void indexOfANetworkLibraryWithoutWriteAccess() {
        Started s;
        CMainFrame frame(s.app);
        s.app.m_bFirstRun = false;
        s.app.m_pLibraries.push_back(MakeLibrary("Shared", "4"));
        s.app.m_pCurLibrary = s.app.m_pLibraries.back().get();
        // The value 1 is refused and 2, used further down, is let through. The Library has scope
        // "4", for which the message speaks of a network library.
        s.app.m_nNetworkAccess = 1;
        // With this flag on, the general rule would enable INDEX, so the check below shows that
        // the refusal counts for more.
        frame.m_Flags.m_bIndex = true;
        QList<bool> modes;
        // Notes for each opening whether the dialog was in index mode. The expected true, false
        // means that it opens once for indexing and then once more in the ordinary mode.
        frame.m_fnLibrarySelectDialog = [&](CMainFrame& f) { modes << f.App().m_bLibraryIndexMode; };
        frame.OnIndex();
        QCOMPARE(s.prompt.Texts(), std::vector<std::string>{
                                       "You are attempting to index an Network library and you do\n"
                                       "not have the proper access permissions for this task.\n\n"
                                       "The function selected is denied!!"});
        QVERIFY(!frame.Action(ID_INDEX)->isEnabled());
        QCOMPARE(modes, (QList<bool>{true, false}));

        // With read-write access: no message, the same two dialogs.
        s.prompt.Clear();
        modes.clear();
        s.app.m_nNetworkAccess = 2;
        frame.OnIndex();
        QVERIFY(s.prompt.Texts().empty());
        QCOMPARE(modes, (QList<bool>{true, false}));
        s.app.m_pCurLibrary = nullptr;
    }

    void menusAndTheirKeys() {
        Started s;
        s.app.m_bFirstRun = false;
        CMainFrame frame(s.app);
        QVERIFY(MenuTexts(frame, "menuFile").contains(QStringLiteral("Tallowfin &Setup...")));
        // Skips the first five commands and takes the next four. A command added to the menu ahead
        // of Find shifts these positions.
        QCOMPARE(MenuTexts(frame, "menuEdit").mid(5, 4),
                 (QStringList{"&Find...", "Find &Next", "&Beginning of File", "&End of File"}));
        QCOMPARE(MenuTexts(frame, "menuSearch"), (QStringList{"&Library...", "&Index...", "&Search...", "&Refine..."}));
        // Only the last three entries are fixed, so the menu may gain commands above them.
        QVERIFY(MenuTexts(frame, "menuView").join('|').endsWith(QStringLiteral("&View Files|View &Hits|View &Document")));
        QCOMPARE(MenuTexts(frame, "menuHelp"),
                 (QStringList{"Contents and &Index", "&What's This?", "Show &Tips...", "&About Tallowfin"}));
        // Print and Print Preview are offered but stay disabled.
        frame.UpdateCommandStates();
        for (const char* name : {"actionFilePrint", "actionFilePrintPreview"}) {
            auto* a = frame.findChild<QAction*>(QLatin1String(name));
            QVERIFY2(Find<QMenu>(&frame, "menuFile")->actions().contains(a), name);
            QVERIFY2(!a->isEnabled(), name);
        }
        // Ctrl+A is the editor's Select All and not bound to About.
        QVERIFY(frame.findChild<QAction*>(QStringLiteral("actionAbout"))->shortcut().isEmpty());
        int opened = 0;
        frame.m_fnLibrarySelectDialog = [&](CMainFrame&) { ++opened; };
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_L, Qt::AltModifier);
        // The first run was declared over at the top, so the key leads straight to the Library
        // dialog, and the counter stands at 1 when keyClick returns.
        QCOMPARE(opened, 1);
        bool tipsShown = false;
        WhenModal(QStringLiteral("showTipsDialog"), [&](QDialog* d) {
            tipsShown = true;
            d->reject();
        });
        QTest::keyClick(&frame, Qt::Key_T, Qt::ControlModifier);  // the Show Tips dialog
        // Checked without waiting: the modal dialog opens and is answered while the key press is
        // still being handled.
        QVERIFY(tipsShown);
    }

    // With 0 as its first argument, OnBarLayoutMessage keeps the present layout for a document
    // type. With 1 it applies the layout kept for that type. The test hides bars, keeps that
    // state, and then switches between types to see which layout returns.
    void barLayoutOfEachDocumentType() {
        Started s;
        s.app.m_bFirstRun = false;
        {
            CMainFrame frame(s.app);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            auto* standard = Find<QToolBar>(&frame, "standardBar");
            auto* statusAction = frame.findChild<QAction*>(QStringLiteral("actionStatusBar"));
            QCOMPARE(IconImage(frame.windowIcon()), IconImage(DocTypeIcon(kIconDefault)));

            // Plain text: no standard toolbar, no status bar.
            standard->hide();
            statusAction->setChecked(false);
            QCOMPARE(frame.OnBarLayoutMessage(0, kDocTypeText), 0);
            // Rich text has no layout yet: the layout as built.
            frame.OnBarLayoutMessage(1, kDocTypeRichText);
            // isHidden tells whether the bar itself was hidden, whereas isVisible would also
            // depend on its parents being on screen.
            QVERIFY(!standard->isHidden());
            QVERIFY(!frame.statusBar()->isHidden());
            // MS-DOS text shares the plain-text layout and icon; Write has its own icon.
            frame.OnBarLayoutMessage(1, kDocTypeOemText);
            QVERIFY(standard->isHidden());
            QVERIFY(frame.statusBar()->isHidden());
            QCOMPARE(IconImage(frame.windowIcon()), IconImage(DocTypeIcon(kIconPlainText)));
            // Moves from the hidden layout to a type with nothing kept, so both the bar and the
            // icon must change. The message for no type that follows must leave this icon as it
            // is.
            frame.OnBarLayoutMessage(1, kDocTypeWrite);
            QCOMPARE(IconImage(frame.windowIcon()), IconImage(DocTypeIcon(kIconWrite)));
            QVERIFY(!standard->isHidden());
            frame.OnBarLayoutMessage(1, kDocTypeNone);  // does nothing
            QCOMPARE(IconImage(frame.windowIcon()), IconImage(DocTypeIcon(kIconWrite)));

            // The type with the format bar and ruler hidden first.
            int hidden = 0;
            frame.m_fnHideFormatBars = [&](CMainFrame&) { ++hidden; };
            frame.OnBarLayoutMessage(1, kDocTypeWordPad);
            // The count rises for this type only: the switch to rich text just below leaves it at
            // 1.
            QCOMPARE(hidden, 1);
            frame.OnBarLayoutMessage(1, kDocTypeRichText);
            QCOMPARE(hidden, 1);

            // A type without a section keeps its layout while the program runs, unstored.
            standard->hide();
            // The hidden toolbar is kept under one type, rich text brings the bar back, and the
            // next type hides it again. So these two types share one layout.
            frame.OnBarLayoutMessage(0, kDocTypeAll);
            frame.OnBarLayoutMessage(1, kDocTypeRichText);
            QVERIFY(!standard->isHidden());
            frame.OnBarLayoutMessage(1, kDocTypeExe);
            QVERIFY(standard->isHidden());
            QStringList stored;
            // Collects the sections marked as having a layout. Only the plain-text one may appear,
            // although a second layout was kept above and still works while the program runs.
            for (const CDocLayout& l : s.app.m_Layouts)
                if (l.m_bHasLayout2) stored << QString::fromStdString(l.m_strSection);
            QCOMPARE(stored, QStringList{"Text"});
            // Saved explicitly, since this test does not go through ExitInstance and the second
            // application can learn of the layout only from the store.
            QVERIFY(s.app.SaveSettings());
        }
        // The next start restores the plain-text layout from the settings store.
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        if (!app.StartUp()) qFatal("StartUp failed");
        CMainFrame frame(app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* standard = Find<QToolBar>(&frame, "standardBar");
        // The toolbar must be showing before the message, so that its disappearance can come only
        // from the restored layout.
        QVERIFY(!standard->isHidden());
        frame.OnBarLayoutMessage(1, kDocTypeText);
        QVERIFY(standard->isHidden());
        QVERIFY(frame.statusBar()->isHidden());
        frame.OnBarLayoutMessage(1, kDocTypeWinWord6);
        QVERIFY(!standard->isHidden());
    }

    void librarySetupCancelAndIndexAtOnce() {
        Started s;
        s.app.m_bFirstRun = false;
        CMainFrame frame(s.app);
        s.app.m_pLibraries.push_back(MakeLibrary("Contracts", "2"));
        s.app.SelectCurrentLibrary("Contracts");
        QList<bool> modes;
        frame.m_fnLibrarySelectDialog = [&](CMainFrame& f) { modes << f.App().m_bLibraryIndexMode; };
        // Switches to the Files view first, so that finding the Doc view under the sheet proves
        // that opening the setup made the change.
        frame.OnFiles();
        // Cancel: no current Library, and the Library itself keeps its name.
        QWidget* viewUnderSheet = nullptr;
        // Stands in for the property sheet. Returning false means Cancel and true means OK.
        frame.m_fnLibrarySetupSheet = [&](CMainFrame& f) {
            viewUnderSheet = f.CurrentView();
            return false;
        };
        frame.OpenLibrarySetup();
        QCOMPARE(viewUnderSheet, static_cast<QWidget*>(frame.DocView()));
        QCOMPARE(s.app.m_pLibraries[0]->m_strName, std::string("Contracts"));
        // Only the choice is dropped: the Library stays in the list under its name, so it can be
        // selected again below.
        QVERIFY(!s.app.m_pCurLibrary);
        frame.UpdateCommandStates();
        QCOMPARE(frame.LibraryPane()->text(), QString());
        QVERIFY(modes.isEmpty());

        // OK on a Library preprocessed but not indexed (2): indexed at once; otherwise nothing.
        s.app.SelectCurrentLibrary("Contracts");
        frame.m_fnLibrarySetupSheet = [](CMainFrame&) { return true; };
        for (int check : {1, 2}) {
            // The loop variable is captured by value, so the function keeps its own copy of the
            // result it has to give.
            frame.m_fnCheckIndexFiles = [check](CTallowfinApp&) { return check; };
            frame.OpenLibrarySetup();
        }
        // Both rounds end with OK, but only the result 2 opens the Library dialog, in index mode.
        // The result 1 must add no entry.
        QCOMPARE(modes, QList<bool>{true});
        s.app.m_pCurLibrary = nullptr;
    }

    void failedSearchReturnsToLibrarySelectWithoutTip() {
        Started s;
        CMainFrame frame(s.app);
        s.app.m_bFirstRun = false;
        QList<bool> tips;
        frame.m_fnLibrarySelectDialog = [&](CMainFrame& f) { tips << f.m_bShowLibraryTip; };
        // A result of 0 says that the search did not run, while the 1 used further down says that
        // it did.
        frame.m_fnSearch = [](CMainFrame&) { return 0; };
        frame.OnLibrary();
        frame.OnSearch();
        // The dialog may be opened again later from the event loop, so the count is waited for.
        // The first entry, true, is from OnLibrary; the second, false, is from the failed search.
        QTRY_COMPARE(tips.size(), 2);
        QCOMPARE(tips, (QList<bool>{true, false}));

        // A search that ran does not reopen it; Refine marks the search as a refinement.
        frame.m_fnSearch = [](CMainFrame&) { return 1; };
        frame.OnRefine();
        // Gives a reopening that was merely queued time to happen. Without the pause, the
        // unchanged count would prove little.
        QTest::qWait(50);
        QCOMPARE(tips.size(), 2);
        QVERIFY(s.app.m_bRefineSearch);
    }

    // Follows the view and its number together: Files is 1, the document is 0 and Hits is 2.
    // LIBRARY must go back to the document.
    void filesAndHitsSwitchTheView() {
        Started s;
        CMainFrame frame(s.app);
        frame.OnFiles();
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.FilesView()));
        QCOMPARE(s.app.m_nResultsView, 1);
        QVERIFY(frame.Action(ID_COPY_FILES)->isEnabled());
        QVERIFY(frame.Action(ID_EXPORT_LIST)->isEnabled());
        frame.m_fnLibrarySelectDialog = [](CMainFrame&) {};
        s.app.m_bFirstRun = false;
        frame.OnLibrary();
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(frame.DocView()));
        QCOMPARE(s.app.m_nResultsView, 0);
        frame.OnHits();
        QCOMPARE(s.app.m_nResultsView, 2);
        QTRY_VERIFY(frame.FilesView()->HitsShown());
    }

    void droppedFilesOpenOnlyTheFirst() {
        Started s;
        CMainFrame frame(s.app);
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file holds its own name, so the text in the view tells which one was opened.
            // The QFile closes at the end of each pass, so the contents are on disk before the
            // files are dropped.
            f.write(name);
            urls << QUrl::fromLocalFile(f.fileName());
        }
        QVERIFY(frame.OpenDroppedFiles(urls));
        QCOMPARE(frame.DocView()->DocPath(), dir.path() + QStringLiteral("/one.txt"));
        QCOMPARE(frame.DocView()->toPlainText(), QStringLiteral("one.txt"));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin - ") + dir.path() + QStringLiteral("/one.txt"));
        // The dropped files that were not opened must not enter the recent list either.
        QCOMPARE(frame.RecentFiles(), QStringList{dir.path() + QStringLiteral("/one.txt")});
        // The open-file question of a starting instance.
        QVERIFY(frame.HoldsFile(QFileInfo(dir.path() + QStringLiteral("/one.txt")).canonicalFilePath()));
        QVERIFY(!frame.HoldsFile(QFileInfo(dir.path() + QStringLiteral("/two.txt")).canonicalFilePath()));
        // canonicalFilePath gives an empty string for a file that does not exist, so an empty path
        // must never count as a file the frame holds.
        QVERIFY(!frame.HoldsFile(QString()));
        frame.DocView()->NewDocument();
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tallowfin - Built-In Word Processor"));
    }

    void aboutWindowClosesOnAClick() {
        Started s;
        s.app.m_bFirstRun = false;
        CMainFrame frame(s.app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Action(57664)->trigger();
        // Turns null when the window is deleted. The window may delete itself on closing, and a
        // plain pointer would then be left dangling.
        QPointer<QWidget> about;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("aboutWindow") && w->isVisible()) about = w;
        QVERIFY(about);
        // A picture, named for a screen reader, its texts in the description.
        QCOMPARE(about->accessibleName(), QStringLiteral("About Tallowfin"));
        QVERIFY(about->accessibleDescription().contains(QStringLiteral("Tallowfin version ")));
        QTest::qWait(50);
        QVERIFY(about && about->isVisible());  // no timer closes it
        // The click goes to the document, not to the picture, and uses the right button: a click
        // elsewhere in the program has to close the window too.
        QTest::mouseClick(frame.DocView()->viewport(), Qt::RightButton);
        // Deleted or only hidden, either counts as closed.
        QTRY_VERIFY(about.isNull() || !about->isVisible());
    }

    void splashClosesOnAKeyAndTheTipsFollow() {
        Started s;  // a first run: the general tip follows the splash
        CMainFrame frame(s.app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QStringList headings;
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d) {
            headings << Find<QLabel>(d, "headingLine")->text();
            d->reject();
            // Both tips carry the same object name, so the second answer is set up only once the
            // first tip has been rejected. Set up together, both could act on the first tip.
            WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d2) {
                headings << Find<QLabel>(d2, "headingLine")->text();
                d2->reject();
            });
        });
        QPointer<CSplashWnd> splash = frame.ShowSplash();
        QVERIFY(splash->isVisible());
        // The key goes to the frame, not to the splash window, so the splash must notice keys
        // meant for other windows.
        QTest::keyClick(&frame, Qt::Key_A);  // swallowed, closes the splash
        QTRY_VERIFY(splash.isNull() || !splash->isVisible());
        QTRY_COMPARE(headings.size(), 2);
        // The order matters as well: the general tip about tips comes first and the one about
        // start-up second.
        QCOMPARE(headings, (QStringList{QStringLiteral("this about Tallowfin Tips?"),
                                        QStringLiteral("this about Tallowfin Startup?")}));
    }
};

QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
