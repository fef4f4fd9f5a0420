// The Tallowfin Setup dialog: the typing guard, Set Defaults, the local and network
// Select buttons, the OK checks with the search-count combo, the log box and its tip.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "gui/app/SetupDlg.h"
#include "gui/frame/MainFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::WhenModal;

namespace {

// Missing parent folders are made first, because QFile::open creates a file but not its
// directories. Empty bytes still leave a zero-length file, which several tests use as a CFG or
// index file. An open that fails is silent here and shows up only in a later check.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Returns an empty array both for a file that can't be opened and for one of zero length, so the
// tests use QFile::exists where presence itself is the point.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a chooser that answers at once with the given folder and the file name suggested in the
// request, so a Select button runs without a file dialog. The folder is captured by value, but
// titles is a bare pointer: the list must outlive every call of the chooser. Each call appends one
// title.
FolderChooser ChooseFolder(const QString& folder, QStringList* titles = nullptr) {
    return [folder, titles](QWidget*, const CSelectFilesRequest& r, CSelectFilesResult& out) {
        if (titles) *titles << r.m_strTitle;
        out = {folder, r.m_strInitialFile};
        return true;
    };
}

}  // namespace

// Every test works on real objects: a fresh home folder, a prompt that records message texts and
// takes its answers from the test, and an application built on that prompt. Tests prepare the
// application's public members, build a CSetupDlg, drive its widgets by object name, then compare
// the edits, members, recorded texts and files on disk.
class SetupDlgTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::GuiHome> m_pHome;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CTallowfinApp> m_pApp;

    CTallowfinApp& App() { return *m_pApp; }
    CScriptedPrompt& Prompt() { return *m_pPrompt; }
    // Returns a copy of the texts recorded so far, so a test must call it again after each step
    // rather than keep an earlier result.
    std::vector<std::string> Texts() { return m_pPrompt->Texts(); }

    // A local location already in use: <home>/old/tallowfin.cfg with one Library's
    // index folder and a hidden folder under <home>/old/TFLocalRoot.
    void DefineOldLocalLocation() {
        // The Library named in the CFG file and the index folder are both Law, so a copy can be
        // checked for the definitions and for the files. The .cache folder is there to prove that
        // hidden folders are left behind.
        const QString old = m_pHome->Path("old");
        WriteFile(old + "/tallowfin.cfg", "[Libraries]\nLibrary1=Law\n");
        WriteFile(old + "/TFLocalRoot/Law/tfindex.ctl", "control");
        WriteFile(old + "/TFLocalRoot/Law/tfindex00.tdx", "");
        WriteFile(old + "/TFLocalRoot/.cache/x", "x");
        // Only the members in memory are set. Call this before constructing the dialog, whose
        // edits show the values the members had at that time.
        App().m_strLocalCFGLocation = (old + "/tallowfin.cfg").toStdString();
        App().m_strLocalIndexRoot = (old + "/TFLocalRoot").toStdString();
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no state in the
    // members carries over. The home and the environment variable must be in place before StartUp.
    // Tips are switched off because a modal tip would hold up tests that aren't about it, and
    // Clear drops whatever startup recorded, so tests count messages from zero.
    void init() {
        m_pHome = std::make_unique<testing::GuiHome>();
        qputenv("TALLOWFIN_OFFICE", "0");
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        m_pApp = std::make_unique<CTallowfinApp>(*m_pPrompt);
        if (!m_pApp->StartUp()) qFatal("StartUp failed");
        m_pApp->m_bSetupTips = false;
        m_pPrompt->Clear();
    }
    // Released in reverse order of creation: the application was given a reference to the prompt
    // and works in the home folder, so it goes first.
    void cleanup() {
        m_pApp.reset();
        m_pPrompt.reset();
        m_pHome.reset();
    }

    void opensWithTheMembers() {
        DefineOldLocalLocation();
        App().m_nSearchSaveCount = 2;
        CSetupDlg dlg(App());
        QCOMPARE(dlg.LocalCfgEdit()->text(), QString::fromStdString(App().m_strLocalCFGLocation));
        QCOMPARE(dlg.LocalIndexEdit()->text(), QString::fromStdString(App().m_strLocalIndexRoot));
        QCOMPARE(dlg.NetworkCfgEdit()->text(), QString());
        QCOMPARE(dlg.SearchCountCombo()->currentText(), QStringLiteral("2"));
        QVERIFY(!dlg.LogfileBox()->isChecked());
        App().m_nSearchSaveCount = 7;  // no item begins with 7: nothing selected
        // A second dialog is needed because the first took its combo selection when it was built.
        // Index -1 is how QComboBox reports that no item is current.
        CSetupDlg dlg7(App());
        QCOMPARE(dlg7.SearchCountCombo()->currentIndex(), -1);
    }

    // Each row pairs an edit's object name with the exact message. The two local rows mention Set
    // Defaults, since that button fills those edits; the network rows offer only Select.
    void typingGuardOnEntering_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        const QString first = "Do not input values directly into this field.\n";
        QTest::newRow("local CFG") << "localCfgEdit"
                                   << first + "Use the Select or Set Defaults button to\nassign the Local CFG file location.";
        QTest::newRow("local index") << "localIndexEdit"
                                     << first + "Use the Select or Set Defaults button to\nassign the Local Index location.";
        QTest::newRow("network CFG") << "networkCfgEdit"
                                     << first + "Use the Select button to assign the Network CFG file location.";
        QTest::newRow("network index") << "networkIndexEdit"
                                       << first + "Use the Select button to assign the Network Index location.";
    }

    void typingGuardOnEntering() {
        QFETCH(QString, edit);
        QFETCH(QString, message);
        CSetupDlg dlg(App());
        dlg.show();
        // Keyboard focus reaches a widget only in the active window, so without this wait setFocus
        // might not produce the focus event that sets off the guard.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        Find<QLineEdit>(&dlg, edit.toLatin1().constData())->setFocus();
        // Retries while events are processed, so the guard may respond after setFocus has
        // returned. The count of exactly one also shows that moving the focus on to the OK button
        // adds no leaving message.
        QTRY_COMPARE(Texts().size(), size_t(1));
        QCOMPARE(QString::fromStdString(Texts()[0]), message);
        QVERIFY(Find<QPushButton>(&dlg, "okButton")->hasFocus());
    }

    // The comparison is exact and the wording differs by row: the local index points to the folder
    // above instead of a Select button, and the network index row alone says "type in this value".
    void typingGuardOnLeaving_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        const QString select = "Use the provided Select button to display\nthe selection dialog box.";
        QTest::newRow("local CFG") << "localCfgEdit" << "Do not type this value directly.\n" + select;
        QTest::newRow("local index") << "localIndexEdit"
                                     << "Do not type this value directly.\nThe value used is taken from the local\n"
                                        "Tallowfin folder selected above.";
        QTest::newRow("network CFG") << "networkCfgEdit" << "Do not type this value directly.\n" + select;
        QTest::newRow("network index") << "networkIndexEdit" << "Do not type in this value directly.\n" + select;
    }

    void typingGuardOnLeaving() {
        QFETCH(QString, edit);
        QFETCH(QString, message);
        DefineOldLocalLocation();
        // With network values set as well, all four edits start with text, so the final comparison
        // proves a restore and not just an emptied field.
        App().m_strNetworkCFGLocation = "/mnt/TFIndexRoot/tallowfin.cfg";
        App().m_strNetworkIndexRoot = "/mnt/TFIndexRoot";
        CSetupDlg dlg(App());
        auto* e = Find<QLineEdit>(&dlg, edit.toLatin1().constData());
        const QString before = e->text();
        // Unchanged text: leaving says nothing.
        QFocusEvent out(QEvent::FocusOut);
        // The dialog is never shown; the event goes straight to the edit and is handled before
        // sendEvent returns, so no waiting is needed. sendEvent doesn't take ownership, which lets
        // the same stack object be sent twice.
        QApplication::sendEvent(e, &out);
        QVERIFY(Texts().empty());
        e->setText(QStringLiteral("/typed/by/hand"));
        QApplication::sendEvent(e, &out);
        QCOMPARE(Texts().size(), size_t(1));
        QCOMPARE(QString::fromStdString(Texts()[0]), message);
        QCOMPARE(e->text(), before);
    }

    // Set Defaults is only a proposal: both local edits change to paths under the home's data
    // folder while the application's member keeps the old location.
    void setDefaultsFillsOnlyTheEdits() {
        DefineOldLocalLocation();
        const std::string before = App().m_strLocalCFGLocation;
        CSetupDlg dlg(App());
        Find<QPushButton>(&dlg, "setDefaultsButton")->click();
        const QString base = m_pHome->Path("data") + "/Tallowfin";
        QCOMPARE(dlg.LocalCfgEdit()->text(), base + "/tallowfin.cfg");
        QCOMPARE(dlg.LocalIndexEdit()->text(), base + "/TFLocalRoot");
        QCOMPARE(App().m_strLocalCFGLocation, before);
    }

    void localSelectMovesTheLocationAndCopies() {
        DefineOldLocalLocation();
        const QString fresh = m_pHome->Path("fresh");
        QDir().mkpath(fresh);
        // Answers are queued before the click because the questions come up while click() is still
        // running. Their order matters: creating the CFG file is asked first, copying second.
        Prompt().Answer(IDOK);   // create the CFG file at the new location
        Prompt().Answer(IDYES);  // copy the definitions
        CSetupDlg dlg(App());
        QStringList titles;
        dlg.m_fnChooser = ChooseFolder(fresh, &titles);
        Find<QPushButton>(&dlg, "localSelectButton")->click();
        QCOMPARE(titles, QStringList{"Select the local Tallowfin folder and CFG file"});
        QVERIFY(Prompt().Unexpected().empty());
        QCOMPARE(Texts().size(), size_t(2));
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the message is left open.
        QVERIFY(Texts()[0].rfind("The new storage location for the Tallowfin Local Index\n", 0) == 0);
        QCOMPARE(App().m_strLocalCFGLocation, (fresh + "/tallowfin.cfg").toStdString());
        QCOMPARE(App().m_strLocalIndexRoot, (fresh + "/TFLocalRoot").toStdString());
        QCOMPARE(dlg.LocalCfgEdit()->text(), fresh + "/tallowfin.cfg");
        QCOMPARE(dlg.LocalIndexEdit()->text(), fresh + "/TFLocalRoot");
        QVERIFY(dlg.DefinitionsCopied());
        QCOMPARE(ReadFile(fresh + "/tallowfin.cfg"), QByteArray("[Libraries]\nLibrary1=Law\n"));
        QCOMPARE(ReadFile(fresh + "/TFLocalRoot/Law/tfindex.ctl"), QByteArray("control"));
        QVERIFY(QFile::exists(fresh + "/TFLocalRoot/Law/tfindex00.tdx"));
        QVERIFY(!QFile::exists(fresh + "/TFLocalRoot/.cache"));
        QVERIFY(QFile::exists(m_pHome->Path("old") + "/TFLocalRoot/Law/tfindex.ctl"));  // the old files stay
        // Reload drops the values held in memory, so the next line compares against what the
        // Select button actually stored.
        App().Settings().Reload();
        QCOMPARE(App().Settings().GetString("Environment", "LocalCFGLocation"), App().m_strLocalCFGLocation);

        // The same place again: no question, nothing copied.
        Prompt().Clear();
        Find<QPushButton>(&dlg, "localSelectButton")->click();
        QVERIFY(Texts().empty());
        // The flag describes the latest selection, not the life of the dialog: it was true after
        // the first click and is false again now.
        QVERIFY(!dlg.DefinitionsCopied());
    }

    // The chosen folder exists but has no CFG file, which brings up the question about creating
    // one. Refusing it must leave the member, the edit and the disk as they were.
    void localSelectCancelledKeepsEverything() {
        DefineOldLocalLocation();
        const std::string before = App().m_strLocalCFGLocation;
        const QString fresh = m_pHome->Path("fresh2");
        QDir().mkpath(fresh);
        Prompt().Answer(IDCANCEL);  // do not create: reselect
        CSetupDlg dlg(App());
        dlg.m_fnChooser = ChooseFolder(fresh);
        Find<QPushButton>(&dlg, "localSelectButton")->click();
        QCOMPARE(App().m_strLocalCFGLocation, before);
        QCOMPARE(dlg.LocalCfgEdit()->text(), QString::fromStdString(before));
        QVERIFY(!QFile::exists(fresh + "/tallowfin.cfg"));
    }

    void networkSelect() {
        CSetupDlg dlg(App());
        QStringList titles;
        dlg.m_fnChooser = ChooseFolder(m_pHome->Path("share/docs"), &titles);
        Find<QPushButton>(&dlg, "networkSelectButton")->click();
        QCOMPARE(titles, QStringList{"Select the network Tallowfin network folder and configuration file"});
        QCOMPARE(Texts(), std::vector<std::string>{"Selected path does not include TFIndexRoot!\nReselect the folder."});
        // A path without TFIndexRoot is refused before anything is assigned, so the member is
        // still empty.
        QVERIFY(App().m_strNetworkCFGLocation.empty());

        // A writable TFIndexRoot (any case) with its CFG file: accepted with full access.
        Prompt().Clear();
        const QString root = m_pHome->Path("share/TfIndexRoot");
        // Creates the folder along with an empty CFG file, so the second selection finds both in
        // place.
        WriteFile(root + "/tallowfin.cfg", "");
        dlg.m_fnChooser = ChooseFolder(root);
        Find<QPushButton>(&dlg, "networkSelectButton")->click();
        QVERIFY(Prompt().Unexpected().empty());
        QCOMPARE(App().m_nNetworkAccess, 2);
        QCOMPARE(App().m_strNetworkCFGLocation, (root + "/tallowfin.cfg").toStdString());
        QCOMPARE(App().m_strNetworkIndexRoot, root.toStdString());
        QCOMPARE(dlg.NetworkCfgEdit()->text(), root + "/tallowfin.cfg");
        QCOMPARE(dlg.NetworkIndexEdit()->text(), root);
    }

    // OK: the local values must be there and the count must be digits.
    void okChecks_data() {
        QTest::addColumn<bool>("emptyIndex");
        QTest::addColumn<QString>("typed");   // empty: choose the item "10"
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        // The typed 7 is valid, yet the count stays 5 and just one message appears: missing local
        // values stop OK before the count is stored.
        QTest::newRow("empty local index") << true << "7" << "Select the Local Files Location values." << 5;
        QTest::newRow("typed 7") << false << "7" << "" << 7;
        QTest::newRow("typed 7a") << false << "7a" << "The value selected for the Search save count is incorrect!" << 5;
        // The blank is a marker for clearing the field. A truly empty string would select item 10
        // instead.
        QTest::newRow("typed nothing") << false << " " << "The value selected for the Search save count is incorrect!" << 5;
        QTest::newRow("item 10") << false << "" << "" << 10;
    }

    void okChecks() {
        QFETCH(bool, emptyIndex);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, count);
        // Set by hand so both outcomes can be told apart: an accepted OK clears the flag, a
        // refused one leaves it.
        App().m_bFirstRun = true;
        CSetupDlg dlg(App());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Find<QPushButton>(&dlg, "setDefaultsButton")->click();
        if (emptyIndex) dlg.LocalIndexEdit()->clear();
        QDir().mkpath(m_pHome->Path("data") + "/Tallowfin");
        QComboBox* combo = dlg.SearchCountCombo();
        if (typed.isEmpty()) {
            combo->setCurrentIndex(combo->findText("10"));
            // setCurrentIndex doesn't emit activated, which Qt reserves for a choice made by the
            // user, so the test emits it to imitate a pick from the list.
            emit combo->activated(combo->currentIndex());
        } else {
            // Selecting everything makes the typing replace the old text; in a field showing 5,
            // typing 7 could otherwise give 57.
            combo->lineEdit()->selectAll();
            if (typed.trimmed().isEmpty()) QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
            else QTest::keyClicks(combo->lineEdit(), typed);
        }
        // Showing the dialog can put the focus on a guarded edit and record a message. Clearing
        // here leaves only what the OK button says.
        Prompt().Clear();
        Find<QPushButton>(&dlg, "okButton")->click();
        if (message.isEmpty()) {
            QVERIFY(Texts().empty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!App().m_bFirstRun);
            QVERIFY(QFile::exists(dlg.LocalCfgEdit()->text()));
        } else {
            QCOMPARE(Texts(), std::vector<std::string>{message.toStdString()});
            QVERIFY(dlg.isVisible());
            QVERIFY(App().m_bFirstRun);
        }
        QCOMPARE(App().m_nSearchSaveCount, count);
    }

    // The box acts at once on logfile.txt beside the CFG file, opening or closing it with each
    // click, while m_bCreateLogfile ends up true only when the dialog is left with OK.
    void logBoxOpensClosesAndReopens() {
        const QString folder = m_pHome->Path("local");
        WriteFile(folder + "/tallowfin.cfg", "");
        App().m_strLocalCFGLocation = (folder + "/tallowfin.cfg").toStdString();
        App().m_strLocalIndexRoot = (folder + "/TFLocalRoot").toStdString();
        const QString log = folder + "/logfile.txt";
        {
            CSetupDlg dlg(App());
            dlg.LogfileBox()->click();
            QVERIFY(App().LogIsOpen());
            // Read while the log is still open, so this also shows that lines reach the disk
            // without closing it. value() gives an empty array for a missing line, which fails the
            // comparison instead of asserting.
            const QList<QByteArray> lines = ReadFile(log).split('\n');
            QCOMPARE(lines.value(0), QByteArray("This is the beginning of the log."));
            QVERIFY(lines.value(1).startsWith("Tallowfin log: "));
            App().LogWrite("\nmarker line");
            QVERIFY(ReadFile(log).contains("marker line"));
            dlg.LogfileBox()->click();
            QVERIFY(!App().LogIsOpen());
            dlg.LogfileBox()->click();  // a new, empty file
            QVERIFY(App().LogIsOpen());
            QVERIFY(!ReadFile(log).contains("marker line"));
            QVERIFY(ReadFile(log).startsWith("This is the beginning of the log.\n"));
            dlg.reject();
        }
        // Cancel leaves logging off, whatever the box showed.
        QVERIFY(!App().m_bCreateLogfile);
        {
            CSetupDlg dlg(App());
            QVERIFY(!dlg.LogfileBox()->isChecked());
            dlg.LogfileBox()->click();
            Find<QPushButton>(&dlg, "okButton")->click();
            QVERIFY(App().m_bCreateLogfile);
        }
        // After the Setup command the PDF library's errors follow the log.
        CMainFrame frame(App());
        // Empty functions replace the two dialogs, so OnSetup returns without waiting for a user
        // and only its follow-up work is tested. Logging is still on from the OK above.
        frame.m_fnSetupDialog = [](CMainFrame&) {};
        frame.m_fnLibrarySelectDialog = [](CMainFrame&) {};
        frame.OnSetup();
        QVERIFY(App().LibraryErrorOutputAttached());
    }

    void setupTipFollowsTheOpening() {
        App().m_bSetupTips = true;
        CSetupDlg dlg(App());
        QString heading;
        // Registered before exec(), which blocks until the dialog closes. The handler for the
        // Setup dialog is added only once the tip has been dismissed, and its reject() is what
        // lets exec() return.
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* tip) {
            heading = Find<QLabel>(tip, "headingLine")->text();
            Find<QCheckBox>(tip, "turnOffBox")->click();
            Find<QPushButton>(tip, "okButton")->click();
            WhenModal(QStringLiteral("setupDialog"), [](QDialog* d) { d->reject(); });
        });
        dlg.exec();
        // Compared after exec() because a failing QCOMPARE merely returns from the function it
        // stands in; inside the handler it would leave the lambda and not the test.
        QCOMPARE(heading, QStringLiteral("this about Tallowfin Setup?"));
        QVERIFY(!App().m_bSetupTips);
    }
};

QTEST_MAIN(SetupDlgTest)
#include "SetupDlgTest.moc"
