// The Library Select dialog: the list and its column sorts, the selection rules (no
// folders, removable media, read-only network access), indexing with the progress
// dialogs, renaming and deleting, and the typing guard.
#include "DialogScript.h"
#include "LibraryTestSupport.h"

#include "gui/library/IndexProgressDlg.h"
#include "gui/library/IndexRun.h"
#include "core/index/RunMarker.h"
#include "gui/library/LibraryChoice.h"
#include "gui/library/LibraryList.h"
#include "gui/library/LibrarySelectDlg.h"
#include "gui/library/RefusedDocumentsDlg.h"
#include "core/index/RefusedDocuments.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::CDialogScript;
using tallowfin::testing::CLibraryHome;
using tallowfin::testing::Find;

namespace {

// Reads the rows from top to bottom as the widget holds them, so one comparison checks both the
// cell texts and their order.
QStringList Column(CLibrarySelectDlg& dlg, int column) {
    QStringList out;
    auto* list = Find<QTreeWidget>(&dlg, "libraryList");
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
    return out;
}

// The click goes to the header's viewport, where a scroll area takes its mouse events. The point
// lies 5 pixels inside the section, because a press right on a border is taken as the start of a
// resize and would not sort. sectionViewportPosition already allows for sideways scrolling.
void ClickColumn(CLibrarySelectDlg& dlg, int column) {
    QHeaderView* header = Find<QTreeWidget>(&dlg, "libraryList")->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Selects through the widget's current item and not by mouse, so it works on a window that has not
// been painted yet. A failed QVERIFY returns from this helper alone; the calling test runs on, so
// look at the first failure reported.
void Select(CLibrarySelectDlg& dlg, const QString& name) {
    auto* list = Find<QTreeWidget>(&dlg, "libraryList");
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    QVERIFY(!found.isEmpty());
    list->setCurrentItem(found.first());
}

// Which of Setup, Index, Search, Delete and Rename are enabled, as "SIXDR" with "-" for off.
QString Enabled(CLibrarySelectDlg& dlg) {
    QString out;
    // The two arrays run in parallel: button i is reported by letter i. A Library that may be set
    // up and deleted but nothing else gives "S--D-". A new button needs an entry in both arrays
    // and a new loop bound.
    const char* names[] = {"setupButton", "indexButton", "searchButton", "deleteLibraryButton", "renameLibraryButton"};
    const char letters[] = "SIXDR";
    for (int i = 0; i < 5; ++i) out += Find<QPushButton>(&dlg, names[i])->isEnabled() ? QChar(letters[i]) : QChar('-');
    return out;
}

// Watches a run: whether the progress dialog showed while every other window was disabled.
struct RunWatch {
    // The watch is polled: its timer can fire only while an event loop is running, which during a
    // blocking click means the loop of the run itself. The connection captures this, but the timer
    // is a member, so it ends together with the object.
    explicit RunWatch(const char* dialogName) : name(QLatin1String(dialogName)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* w : windows)
                if (w->objectName() == name && w->isVisible()) {
                    shown = true;
                    // Overwritten on each tick that finds the dialog visible, while shown stays
                    // true once set. After the run it therefore holds the state of the last such
                    // tick. A hidden window passes; a window that is both visible and enabled,
                    // other than the dialog, fails it.
                    othersDisabled = std::all_of(windows.begin(), windows.end(), [&](QWidget* o) {
                        return o == w || !o->isVisible() || !o->isEnabled();
                    });
                }
        });
        // An interval of 0 fires whenever the event loop has no events waiting, so even a short
        // run has a chance of being seen.
        timer.start(0);
    }
    QString name;
    QTimer timer;
    bool shown = false, othersDisabled = false;
};

}  // namespace

// Qt Test calls each private slot as a test of its own. The tests share no members: those that
// need Libraries build a fresh CLibraryHome, so they can be run singly and in any order.
class LibrarySelectTest : public QObject {
    Q_OBJECT

private slots:
    // The units are decimal and their letter case does not matter: 1.5 mbytes is 1.5 * 1,000,000 =
    // 1,500,000 and 900 Kbytes is 900 * 1,000. Sizes given in plain bytes count as 0, even 12
    // Bytes, and so does an empty text.
    void sizeValues() {
        const struct {
            const char* text;
            int64_t value;
        } cases[] = {
            {"2 MBytes", 2000000},   {"15 Mbytes", 15000000}, {"0.3 Mbytes", 300000}, {"1.5 mbytes", 1500000},
            {"900 Kbytes", 900000},  {"12 Bytes", 0},         {"0 bytes", 0},         {"", 0},
        };
        for (const auto& c : cases) QCOMPARE(LibrarySizeValue(c.text), c.value);
    }

    void listAndColumnSorts() {
        // The three Libraries are added in an order that is sorted neither upwards nor downwards
        // by name, owner, date or size, so a sort that did nothing would show in each comparison.
        CLibraryHome home;
        home.Add("Beta", kScopeLocal, "Mills", "12/01/2004", "2 MBytes");
        home.Add("Alpha", kScopeRemovable, "Zed", "02/15/2005", "15 Mbytes");
        home.Add("Gamma", kScopePublish, "Adams", "07/30/2004", "900 Kbytes");
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        QVERIFY(dlg.Loaded());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Tallowfin Library Select"));
        // Before the first click the list keeps the order in which the Libraries were added.
        QCOMPARE(Column(dlg, 0), (QStringList{"Beta", "Alpha", "Gamma"}));
        // A CD/DVD publish Library shows as "Network".
        QCOMPARE(Column(dlg, 2), (QStringList{"Local Drives", "Rem Media", "Network"}));
        // Nothing is selected yet, so there is no Library for a button to act on.
        QCOMPARE(Enabled(dlg), QStringLiteral("-----"));

        // The first click on a column sorts Z to A, the second A to Z.
        ClickColumn(dlg, 1);
        QCOMPARE(Column(dlg, 1), (QStringList{"Zed", "Mills", "Adams"}));
        ClickColumn(dlg, 1);
        QCOMPARE(Column(dlg, 1), (QStringList{"Adams", "Mills", "Zed"}));
        // Sizes by their value: 15 Mbytes, 2 MBytes, 900 Kbytes.
        ClickColumn(dlg, 4);
        // Compared as text, descending order would be 900 Kbytes, 2 MBytes, 15 Mbytes, since "9"
        // comes after "2" and "2" after "1". The expected order can only come from the values
        // 15,000,000, 2,000,000 and 900,000.
        QCOMPARE(Column(dlg, 4), (QStringList{"15 Mbytes", "2 MBytes", "900 Kbytes"}));
        // Dates as text: 12/01/2004 comes after 02/15/2005 in ascending order.
        ClickColumn(dlg, 3);
        // The second click turns the column to ascending. By calendar the order would be
        // 07/30/2004, 12/01/2004, 02/15/2005; the text comparison looks at the month first and so
        // puts the 2005 date at the top.
        ClickColumn(dlg, 3);
        QCOMPARE(Column(dlg, 3), (QStringList{"02/15/2005", "07/30/2004", "12/01/2004"}));
        // The order is the array's: the Libraries moved whole.
        QCOMPARE(Column(dlg, 0), (QStringList{"Alpha", "Gamma", "Beta"}));
        // The application's own array is checked, not the widget. Position 0 held Beta before the
        // sorts and holds Alpha, owned by Zed, now, so an index into m_pLibraries must not be kept
        // across a sort.
        QCOMPARE(home.App().m_pLibraries.front()->m_strOwner, std::string("Zed"));
    }

    void selectionRules() {
        CLibraryHome home;
        home.Add("Letters");
        // The trailing {} is an empty folder list. Empty and Disk both lack folders and differ in
        // their scope, which decides whether the user gets a plain message or the question for
        // removable media.
        home.Add("Empty", kScopeLocal, "Owner", "01/02/2026", "", {});
        CLibrary& disk = home.Add("Disk", kScopeRemovable, "Owner", "01/02/2026", "", {});
        disk.m_strVolumnLabel = "Backup 3";
        // The label was set on the object after Add, so it is saved here; the OK answer below
        // makes the dialog reload the Libraries, and the second question must show the same label
        // as the first.
        if (!home.App().SaveAllLibraries()) qFatal("SaveAllLibraries failed");
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();

        Select(dlg, QStringLiteral("Letters"));
        QCOMPARE(home.App().m_strCurLibraryName, std::string("Letters"));
        QCOMPARE(Find<QLineEdit>(&dlg, "selectedLibrary")->text(), QStringLiteral("Letters"));
        QCOMPARE(Enabled(dlg), QStringLiteral("SIXDR"));

        Select(dlg, QStringLiteral("Empty"));
        QCOMPARE(home.Prompt().Texts().back(),
                 std::string("There are no document folders assigned to the Library:\n      \"Empty\"\n"
                             "Correct the problem or delete the Library and recreate it."));
        // Setup and Delete stay on because they are the two ways out that the message offers.
        // Index, Search and Rename are off.
        QCOMPARE(Enabled(dlg), QStringLiteral("S--D-"));

        // Removable media without folders: OK reloads and asks again, Cancel ends.
        home.Prompt().Answer(IDOK);
        // Answers are queued before the selection, because the questions are asked while Select is
        // still running. They are used in order: OK for the first question, Cancel for the second.
        home.Prompt().Answer(IDCANCEL);
        Select(dlg, QStringLiteral("Disk"));
        const auto texts = home.Prompt().Texts();
        // One text comes from Empty and two from Disk. The Disk texts are equal, which shows that
        // the same question came back after the reload.
        QCOMPARE(texts.size(), size_t(3));
        QCOMPARE(texts[1], texts[2]);
        QVERIFY(texts[1].find("Library:\tDisk\nLabel:\tBackup 3\n\n") != std::string::npos);
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // Libraries chosen to be searched together: a Ctrl-click adds a line and takes the
    // focus (the current Library), a Ctrl-click on the current line takes it out and hands
    // the focus to the first line left, "All Libraries" takes every line (and a Library
    // added later), a plain click goes back to one. The next opening shows the choice,
    // and the settings store keeps it.
    void severalLibrariesAreChosenTogether() {
        CLibraryHome home;
        CTallowfinApp& app = home.App();
        for (const char* name : {"Letters", "Logs", "Notes"}) home.Add(name);
        QVERIFY(app.SaveAllLibraries());
        using Names = std::vector<std::string>;
        // Real mouse events are used here, because the Ctrl key changes what a click does to the
        // selection and Select cannot express that. value(0) gives null when no line has the name,
        // which the QVERIFY catches before the item is used.
        auto click = [](CLibrarySelectDlg& dlg, const QString& name, Qt::KeyboardModifiers keys = {}) {
            auto* list = Find<QTreeWidget>(&dlg, "libraryList");
            QTreeWidgetItem* item = list->findItems(name, Qt::MatchExactly, 0).value(0);
            QVERIFY(item);
            // visualItemRect is in viewport coordinates, so the click must go to the viewport and
            // not to the list.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(item).center());
        };
        {
            CLibrarySelectDlg dlg(app, nullptr, false);
            dlg.show();
            // The clicks are aimed by position, so the window has to be exposed and laid out
            // before the lines' rectangles can be relied on.
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            auto* list = Find<QTreeWidget>(&dlg, "libraryList");
            auto* all = Find<QCheckBox>(&dlg, "allLibraries");
            click(dlg, QStringLiteral("Letters"));
            QCOMPARE(ChosenLibraryNames(app), (Names{"Letters"}));
            QCOMPARE(ChoiceName(app), std::string("Letters"));
            click(dlg, QStringLiteral("Notes"), Qt::ControlModifier);
            QCOMPARE(app.m_strCurLibraryName, std::string("Notes"));
            QCOMPARE(Find<QLineEdit>(&dlg, "selectedLibrary")->text(), QStringLiteral("Notes"));
            // The current Library and the chosen set are separate: Notes is now current, while the
            // set still has Letters in it.
            QCOMPARE(ChosenLibraryNames(app), (Names{"Letters", "Notes"}));
            QCOMPARE(ChoiceName(app), std::string("Letters, Notes"));
            QCOMPARE(Enabled(dlg), QStringLiteral("SIXDR"));
            QVERIFY(!all->isChecked());
            click(dlg, QStringLiteral("Notes"), Qt::ControlModifier);
            QCOMPARE(app.m_strCurLibraryName, std::string("Letters"));
            QCOMPARE(ChosenLibraryNames(app), (Names{"Letters"}));

            QTest::mouseClick(all, Qt::LeftButton);
            QCOMPARE(list->selectedItems().size(), 3);
            QVERIFY(app.m_bAllLibraries);
            QCOMPARE(ChoiceName(app), std::string("All Libraries"));
            // Ticking the box widens the set but leaves the current Library where it was.
            QCOMPARE(app.m_strCurLibraryName, std::string("Letters"));
            ClickColumn(dlg, 0);  // a sort keeps the choice
            QCOMPARE(list->selectedItems().size(), 3);
            QVERIFY(all->isChecked());
            // Every line taken out but one: no longer All Libraries.
            click(dlg, QStringLiteral("Logs"), Qt::ControlModifier);
            QVERIFY(!all->isChecked());
            QCOMPARE(ChosenLibraryNames(app), (Names{"Notes", "Letters"}));  // in the list's order, Z to A now
            // Every line selected by hand is those Libraries, not the ones added later.
            click(dlg, QStringLiteral("Logs"), Qt::ControlModifier);
            // The same three lines are selected as after the tick above, yet the flag is off.
            // Whether a later Library joins the choice depends on m_bAllLibraries, not on how many
            // lines are selected.
            QCOMPARE(ChosenLibraryNames(app).size(), size_t(3));
            QVERIFY(!app.m_bAllLibraries);
            // Ticked again so that the flag is still on when the dialog closes; the second dialog
            // below depends on it.
            QTest::mouseClick(all, Qt::LeftButton);
            QVERIFY(app.m_bAllLibraries);
        }
        home.Add("Later");
        QVERIFY(app.SaveAllLibraries());
        {
            CLibrarySelectDlg dlg(app, nullptr, false);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QVERIFY(Find<QCheckBox>(&dlg, "allLibraries")->isChecked());
            // The fourth line is Later, which did not exist when the box was ticked. The flag is
            // applied to the Libraries present at this opening.
            QCOMPARE(Find<QTreeWidget>(&dlg, "libraryList")->selectedItems().size(), 4);
            QCOMPARE(ChosenLibraries(app).size(), size_t(4));
            click(dlg, QStringLiteral("Logs"));
            QVERIFY(!app.m_bAllLibraries);
            QCOMPARE(ChosenLibraryNames(app), (Names{"Logs"}));
            click(dlg, QStringLiteral("Later"), Qt::ControlModifier);
            // The sort in the first dialog left Notes, Logs, Letters in the array and Later was
            // added behind them, so Logs comes before Later although the alphabet would have it
            // the other way round.
            QCOMPARE(ChosenLibraryNames(app), (Names{"Logs", "Later"}));
        }
        SaveLibraryChoice(app);
        // Both members are set to the opposite of what was saved, so the comparisons below pass
        // only if RestoreLibraryChoice puts both back.
        app.m_SearchLibraryNames.clear();
        app.m_bAllLibraries = true;
        RestoreLibraryChoice(app);
        QCOMPARE(app.m_SearchLibraryNames, (Names{"Logs", "Later"}));
        QVERIFY(!app.m_bAllLibraries);
        // A chosen Library deleted since: the current Library alone.
        app.m_SearchLibraryNames = {"Logs", "Gone"};
        // One name without a Library drops the whole stored choice: Logs still exists, but the
        // result is not {Logs}. The current Library is used instead, which is Later since the last
        // Ctrl-click.
        QCOMPARE(ChosenLibraryNames(app), (Names{app.m_strCurLibraryName}));
        QVERIFY(home.Prompt().Texts().empty());
    }

    void networkReadOnlyAllowsOnlySearch() {
        CLibraryHome home;
        CTallowfinApp& app = home.App();
        app.m_strNetworkCFGLocation = home.Path(QStringLiteral("net.cfg")).toStdString();
        app.m_strNetworkIndexRoot = home.Path(QStringLiteral("NetRoot")).toStdString();
        QDir().mkpath(home.Path(QStringLiteral("NetRoot")));
        app.m_nNetworkAccess = 2;
        home.Add("Shared", kScopeNetwork);
        // The access level is 2 while Shared is added and 1 before the dialog is built. The button
        // states and the three refusals below are checked at level 1.
        app.m_nNetworkAccess = 1;
        CLibrarySelectDlg dlg(app, nullptr, false);
        dlg.show();
        Select(dlg, QStringLiteral("Shared"));
        QCOMPARE(Enabled(dlg), QStringLiteral("--X--"));
        // Without this the reminder would be texts[0] and the three refusals would each sit one
        // place further on.
        home.Prompt().Clear();  // the reminder that no local Library exists yet
        // The handlers are called directly, since a click on a disabled button does nothing. This
        // shows that each handler refuses by itself and does not lean on the button state.
        dlg.OnIndexLibrary();
        dlg.OnSetup();
        dlg.OnDeleteLibrary();
        const auto texts = home.Prompt().Texts();
        QCOMPARE(texts.size(), size_t(3));
        QVERIFY(texts[0].find("You are attempting to index an Network library") == 0);
        QVERIFY(texts[1].find("You are attempting to setup an Network library") == 0);
        QVERIFY(texts[2].find("You are attempting to delete an Network library") == 0);
        QVERIFY(dlg.isVisible());
        // A refusal neither closes the dialog nor records a result: the outcome is still Closed.
        // The Search click below changes both.
        QCOMPARE(dlg.Result(), CLibrarySelectDlg::Outcome::Closed);
        // Search is allowed.
        QTest::mouseClick(Find<QPushButton>(&dlg, "searchButton"), Qt::LeftButton);
        QCOMPARE(dlg.Result(), CLibrarySelectDlg::Outcome::Search);
        QVERIFY(!dlg.isVisible());
    }

    void fullThenIncrementalIndex() {
        CLibraryHome home;
        // The line is 35 bytes long, so a.txt has 35 * 400 = 14,000 bytes and b.txt adds 12. The
        // summary and the size column still report this as 1 MBytes.
        home.Write(QStringLiteral("a.txt"), QByteArray("tallow candles and herring barrels\n").repeated(400));
        home.Write(QStringLiteral("b.txt"), "lantern oil\n");
        home.Add("Letters");
        QVERIFY(home.Preprocess("Letters"));
        // Preprocessing alone does not complete an index: the check still reports a missing block
        // file. After the full run the same check returns 0.
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), int(kBlockFile0Missing));

        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        Select(dlg, QStringLiteral("Letters"));
        {
            // The watch must exist before the click, because mouseClick does not return until the
            // question has been answered and the run is over. The answer is queued first for the
            // same reason.
            RunWatch watch("indexProgressDialog");
            home.Prompt().Answer(IDYES);
            QTest::mouseClick(Find<QPushButton>(&dlg, "indexButton"), Qt::LeftButton);
            QVERIFY(watch.shown);
            QVERIFY(watch.othersDisabled);
        }
        // The question, then the run's summary.
        const auto& shown = home.Prompt().Messages();
        // Guards the next line: the size is unsigned, so with fewer than two messages size() - 2
        // would wrap round to a huge index.
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown[shown.size() - 2].caption, std::string("Initializing Library"));
        QCOMPARE(shown.back().text, std::string("The Library \"Letters\" is indexed: 2 documents, 1 MBytes."));
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 2);
        // The run disabled the other windows, and this dialog was one of them; it must be usable
        // again afterwards.
        QVERIFY(dlg.isEnabled());
        // Reloaded and selected again, with its size.
        QCOMPARE(Find<QLineEdit>(&dlg, "selectedLibrary")->text(), QStringLiteral("Letters"));
        QCOMPARE(Column(dlg, 4), QStringList{"1 MBytes"});

        // A new document: No to the question runs the incremental run.
        home.Write(QStringLiteral("c.txt"), "winter tide\n");
        {
            // The incremental run has a progress dialog of its own, so the watch looks for another
            // object name than in the full run.
            RunWatch watch("incrementalDialog");
            home.Prompt().Answer(IDNO);
            QTest::mouseClick(Find<QPushButton>(&dlg, "indexButton"), Qt::LeftButton);
            QVERIFY(watch.shown);
            QVERIFY(watch.othersDisabled);
        }
        QCOMPARE(home.Prompt().Messages().back().caption, std::string("Index Update is Manual"));
        // Two documents from the full run plus c.txt.
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 3);
        // The comparison is case-sensitive: after the incremental run the size ends in "Mbytes",
        // while the full run wrote "1 MBytes". Sorting is not affected, as LibrarySizeValue
        // accepts both spellings.
        QVERIFY(Column(dlg, 4).value(0).endsWith(QStringLiteral("Mbytes")));
        QVERIFY(home.Prompt().Unexpected().empty());

        // Cancel quits without indexing.
        home.Prompt().Answer(IDCANCEL);
        dlg.OnIndexLibrary();
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 3);
    }

    void indexModeIndexesAndCloses() {
        CLibraryHome home;
        home.Write(QStringLiteral("a.txt"), "harbour\n");
        home.Add("Letters");
        QVERIFY(home.Preprocess("Letters"));
        // In index mode nobody picks a line, so the current Library has to be set before the
        // dialog is built. The answer is queued beforehand too, because the question comes up
        // inside exec().
        home.App().SelectCurrentLibrary("Letters");
        home.Prompt().Answer(IDYES);
        CLibrarySelectDlg dlg(home.App(), nullptr, true);
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // The run works on a worker thread: meanwhile the window thread serves timers, the
    // dialog counts the documents and bytes, and Cancel reaches the run.
    void indexRunWorksBesideTheWindow() {
        // No Library is added: the work is the lambda given to RunIndexWork, so this test covers
        // the threading and the dialog without a real index run.
        CLibraryHome home;
        CIndexProgressDlg dlg(CIndexProgressDlg::Mode::Index, QStringLiteral("Letters"), QString());
        QCOMPARE(dlg.CountText(), QStringLiteral("0 documents, 0.0 MB"));
        int ticks = 0;
        QTimer beside;
        // Counts timer events on the window thread. If the work blocked that thread, ticks would
        // stay at 0 and Cancel would never be clicked.
        QObject::connect(&beside, &QTimer::timeout, [&] { ++ticks; });
        beside.start(5);
        QStringList counts;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Notes a text when it differs from the last one. The dialog is polled, so the counts
            // for one and two documents may be missed; the test therefore asks for the final count
            // alone.
            if (counts.isEmpty() || counts.back() != dlg.CountText()) counts << dlg.CountText();
            // Cancel waits until the last count is on screen and the other timer has fired more
            // than three times. The Cancelled() test keeps it to a single click, as a second press
            // would close the dialog itself.
            if (dlg.CountText() == QStringLiteral("3 documents, 2.5 MB") && ticks > 3 && !dlg.Cancelled())
                QTest::mouseClick(Find<QPushButton>(&dlg, "cancelButton"), Qt::LeftButton);
        });
        watch.start(1);
        bool sawCancel = false;
        // RunIndexWork returns the lambda's own result once the work has ended, so the locals
        // captured by reference outlive the worker. sawCancel is written on the worker and read
        // after that return; ticks and counts are touched on the window thread.
        const int result = RunIndexWork(home.App(), dlg, [&](IProgress& progress) {
            progress.SetSizeText("3 MBytes");
            // The byte count is shown in decimal megabytes with one place: 2,500,000 gives "2.5
            // MB", whereas the 1,000 and 2,000 before it are too small to move it from 0.0.
            for (int i = 1; i <= 3; ++i) progress.SetDone(i, i == 3 ? 2'500'000 : 1000 * i);
            QElapsedTimer waited;
            waited.start();
            // The wait has a limit, so a Cancel that never arrives ends in -1 and a failed
            // comparison instead of a test that hangs.
            while (waited.elapsed() < tallowfin::testing::kWindowWaitMs)
                if (progress.Cancelled()) {
                    sawCancel = true;
                    // The work takes the dialog down itself before it returns; the Exists() check
                    // at the end relies on this call.
                    progress.Destroy();
                    return 1;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            return -1;
        });
        QCOMPARE(result, 1);
        QVERIFY(sawCancel);
        QVERIFY(ticks > 3);
        QVERIFY(counts.contains(QStringLiteral("3 documents, 2.5 MB")));
        QCOMPARE(dlg.SizeText(), QStringLiteral("3 MBytes"));
        QVERIFY(!dlg.Exists());
    }

    // Tools > Refused Documents: the documents of the current Library found by their
    // names only, each with its reason; a Library without any says so.
    void refusedDocumentsAreListed() {
        CLibraryHome home;
        home.Write(QStringLiteral("a.txt"), "harbour\n");
        // The length is given because the data contains zero bytes: without it QByteArray would
        // stop at the first one and keep 2 bytes of the 10.
        home.Write(QStringLiteral("data.bin"), QByteArray("\x01\x02\0\0binary", 10));
        home.Add("Letters", kScopeLocal, "Owner", "01/02/2026", "", {{"*.TXT"}, {"*.BIN"}});
        QVERIFY(home.Index("Letters"));
        home.Prompt().Clear();
        QStringList seen;
        // Registered before the call that opens the dialog, since ShowRefusedDocuments blocks
        // while it is open. The handler gathers the heading and one "path|reason" entry per line,
        // then accepts the dialog so that the call can return.
        tallowfin::testing::WhenModal(QStringLiteral("refusedDocumentsDialog"), [&](QDialog* d) {
            seen << Find<QLabel>(d, "refusedText")->text();
            auto* list = Find<QTreeWidget>(d, "refusedList");
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                seen << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
            d->accept();
        });
        QVERIFY(ShowRefusedDocuments(home.App(), nullptr));
        QCOMPARE(seen, (QStringList{QStringLiteral("1 document of the Library \"Letters\" could not be read and is "
                                                   "found by its name only:"),
                                    home.Docs() + QStringLiteral("/data.bin|") + QLatin1String(kBinaryFileReason)}));

        // With no current Library there is nothing to list: the function returns false and shows a
        // message in place of the dialog. The prompt was cleared earlier, so this is the one text
        // in it.
        home.App().ClearCurrentLibrary();
        QVERIFY(!ShowRefusedDocuments(home.App(), nullptr));
        QCOMPARE(home.Prompt().Texts(), std::vector<std::string>{"Select a Library first."});
    }

    void indexSummary() {
        // The first number in the braces is the document count, and it decides between "document"
        // and "documents". The 10 appears in none of the expected texts. An empty list of refusals
        // leaves out the second paragraph.
        QCOMPARE(IndexSummaryText("Letters", {1, 10}, "0 MBytes", {}),
                 std::string("The Library \"Letters\" is indexed: 1 document, 0 MBytes."));
        QCOMPARE(IndexSummaryText("Letters", {3, 10}, "1 MBytes", {{"/d/a.pdf", "encrypted"}}),
                 std::string("The Library \"Letters\" is indexed: 3 documents, 1 MBytes.\n\n"
                             "1 document could not be read and is found by its name only:\n  /d/a.pdf (encrypted)"));
        std::vector<std::pair<std::string, std::string>> many;
        // Twelve refusals, /d/0 to /d/11, exceed what the summary lists. It names ten, up to /d/9,
        // and sums up the other 12 - 10 = 2 as "and 2 more", so /d/10 must not appear.
        for (int i = 0; i < 12; ++i) many.emplace_back("/d/" + std::to_string(i), "damaged");
        const std::string text = IndexSummaryText("L", {12, 10}, "1 MBytes", many);
        QVERIFY(text.find("12 documents could not be read and are found by their names only:") != std::string::npos);
        QVERIFY(text.find("  /d/9 (damaged)\n  and 2 more") != std::string::npos);
        QVERIFY(text.find("/d/10") == std::string::npos);
    }

    void progressDialogCancel() {
        CIndexProgressDlg dlg(CIndexProgressDlg::Mode::Preprocess, QStringLiteral("Letters"), QString());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Preprocessing Library: Letters"));
        QCOMPARE(Find<QLabel>(&dlg, "progressText")->text(), QStringLiteral("Please wait while the Library is preprocessed."));
        dlg.SetSizeText("3 MBytes");
        dlg.SetPos(40);
        QCOMPARE(dlg.SizeText(), QStringLiteral("3 MBytes"));
        QCOMPARE(dlg.Pos(), 40);
        QVERIFY(!dlg.Cancelled());
        // Escape would normally close a QDialog at once. Here the first press just sets the
        // cancelled flag and the dialog stays, so a run can notice the request and stop by itself.
        QTest::keyClick(&dlg, Qt::Key_Escape);  // first press: cancelled
        QVERIFY(dlg.Cancelled());
        QVERIFY(dlg.Exists());
        QTest::keyClick(&dlg, Qt::Key_Return);  // second press: gone
        QVERIFY(!dlg.Exists());
        QVERIFY(!dlg.isVisible());

        CIndexProgressDlg index(CIndexProgressDlg::Mode::Index, QStringLiteral("Letters"), QStringLiteral("0 Bytes"));
        QCOMPARE(index.windowTitle(), QStringLiteral("Indexing Library: Letters"));
        // The button takes the same path as the key: one press sets Cancelled().
        QTest::mouseClick(Find<QPushButton>(&index, "cancelButton"), Qt::LeftButton);
        QVERIFY(index.Cancelled());
    }

    void renameAndDelete() {
        CLibraryHome home;
        home.Write(QStringLiteral("a.txt"), "harbour\n");
        home.Add("Letters");
        // Ledgers is there to be the name already taken, and later to show that deleting one
        // Library leaves the other alone.
        home.Add("Ledgers");
        QVERIFY(home.Index("Letters"));
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        Select(dlg, QStringLiteral("Letters"));

        // A name already in use is refused; the index stays where it is.
        {
            // The script has to be in place before the click, because the rename dialog is modal
            // and the click does not return while it is open.
            CDialogScript script;
            script.Then(QStringLiteral("libraryNameChangeDialog"), [](QDialog* d) {
                QTest::keyClicks(Find<QLineEdit>(d, "newLibraryName"), QStringLiteral("Ledgers"));
                QTest::keyClick(Find<QLineEdit>(d, "newLibraryName"), Qt::Key_Return);
            });
            QTest::mouseClick(Find<QPushButton>(&dlg, "renameLibraryButton"), Qt::LeftButton);
            QTRY_VERIFY(script.Done());
        }
        QVERIFY(QDir(QString::fromStdString(home.IndexFolder("Letters"))).exists());

        {
            CDialogScript script;
            script.Then(QStringLiteral("libraryNameChangeDialog"), [](QDialog* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Library Name Change"));
                QTest::keyClicks(Find<QLineEdit>(d, "newLibraryName"), QStringLiteral("Harbour letters"));
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
            QTest::mouseClick(Find<QPushButton>(&dlg, "renameLibraryButton"), Qt::LeftButton);
            QTRY_VERIFY(script.Done());
        }
        // The renamed Library keeps its place in the list.
        QCOMPARE(Column(dlg, 0), (QStringList{"Harbour letters", "Ledgers"}));
        QCOMPARE(Find<QLineEdit>(&dlg, "selectedLibrary")->text(), QStringLiteral("Harbour letters"));
        QVERIFY(!QDir(QString::fromStdString(home.IndexFolder("Letters"))).exists());
        // The old folder is gone and the index is complete under the new name, so the index moved
        // with the rename and needs no new run.
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Harbour letters"), 0);
        // Reloading replaces what is in memory by the stored configuration, which shows that the
        // new name was saved and the old one is no longer there.
        QVERIFY(home.App().ReloadLibraries());
        QVERIFY(home.App().FindLibrary("Harbour letters"));
        QVERIFY(!home.App().FindLibrary("Letters"));

        // An empty name: its message, nothing changes.
        {
            CDialogScript script;
            // OK is pressed without typing, so the field as it first appears counts as no name.
            script.Then(QStringLiteral("libraryNameChangeDialog"),
                        [](QDialog* d) { QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton); });
            Select(dlg, QStringLiteral("Harbour letters"));
            dlg.OnRenameLibrary();
            QTRY_VERIFY(script.Done());
        }
        QVERIFY(home.Prompt().Texts().back().find("No name was entered for the name change.") == 0);

        // Delete: No keeps it, Yes removes the index folder and the configuration.
        Select(dlg, QStringLiteral("Harbour letters"));
        home.Prompt().Answer(IDNO);
        QTest::mouseClick(Find<QPushButton>(&dlg, "deleteLibraryButton"), Qt::LeftButton);
        // Both Libraries are still listed after No.
        QCOMPARE(Column(dlg, 0).size(), 2);
        home.Prompt().Answer(IDYES);
        QTest::mouseClick(Find<QPushButton>(&dlg, "deleteLibraryButton"), Qt::LeftButton);
        QCOMPARE(home.Prompt().Texts().back(),
                 std::string("You are about to delete the library\n      Harbour letters.\nAre you sure?"));
        QCOMPARE(Column(dlg, 0), QStringList{"Ledgers"});
        QVERIFY(!QDir(QString::fromStdString(home.IndexFolder("Harbour letters"))).exists());
        // The deleted Library was the selected one, so the box is emptied and does not go on
        // showing a name that no longer exists.
        QVERIFY(Find<QLineEdit>(&dlg, "selectedLibrary")->text().isEmpty());
        QVERIFY(home.App().ReloadLibraries());
        QCOMPARE(home.App().m_pLibraries.size(), size_t(1));
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // A scheduled index run elsewhere holds the Library: the dialog must not move the
    // index folder from under it.
    void renamingOrDeletingAnIndexInUseIsRefused() {
        CLibraryHome home;
        home.Write(QStringLiteral("a.txt"), "harbour\n");
        home.Add("Letters");
        QVERIFY(home.Index("Letters"));
        // Stands in for the other run by holding the marker on the index folder. It is a local of
        // the test, so the hold lasts through both the rename and the delete attempt.
        CRunMarker held;
        // The braces turn the enumerator into an int, as QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(held.Begin(home.IndexFolder("Letters"), RunKind::Incremental), int{CRunMarker::kBegun});
        home.Prompt().Clear();
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        Select(dlg, QStringLiteral("Letters"));
        {
            CDialogScript script;
            script.Then(QStringLiteral("libraryNameChangeDialog"), [](QDialog* d) {
                QTest::keyClicks(Find<QLineEdit>(d, "newLibraryName"), QStringLiteral("Other"));
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
            QTest::mouseClick(Find<QPushButton>(&dlg, "renameLibraryButton"), Qt::LeftButton);
            QTRY_VERIFY(script.Done());
        }
        QTest::mouseClick(Find<QPushButton>(&dlg, "deleteLibraryButton"), Qt::LeftButton);
        const std::vector<std::string> texts = home.Prompt().Texts();
        // One text for the rename and one for the delete. Both are the sharing message, so the
        // delete is refused before the "Are you sure?" question is ever asked.
        QCOMPARE(texts.size(), size_t(2));
        for (const std::string& text : texts)
            QVERIFY2(text.find("A sharing violation has occured on the Control file") == 0, text.c_str());
        QVERIFY(home.Prompt().Unexpected().empty());
        // A refusal must leave things whole: the index is complete under its old name, no folder
        // exists under the new one, and the list is unchanged.
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        QVERIFY(!QDir(QString::fromStdString(home.IndexFolder("Other"))).exists());
        QCOMPARE(Column(dlg, 0), QStringList{"Letters"});
    }

    void typingIntoSelectedLibraryIsRefused() {
        CLibraryHome home;
        home.Add("Letters");
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        Select(dlg, QStringLiteral("Letters"));
        auto* box = Find<QLineEdit>(&dlg, "selectedLibrary");
        QCOMPARE(box->accessibleName(), QStringLiteral("Selected Library"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_X);
        // The whole box is emptied: the typed X is not kept, and the name Letters that the
        // selection had put there goes as well.
        QVERIFY(box->text().isEmpty());
        QVERIFY(home.Prompt().Texts().back().find("You cannot type directly into this box. Select one of the\n") == 0);
        // Every control is named for assistive technology.
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            // The search goes through all descendants, including widgets that Qt creates inside
            // others, so just these three kinds are held to the naming rule.
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTreeWidget*>(w)) {
                QVERIFY2(!w->objectName().isEmpty(), qPrintable(w->metaObject()->className()));
                // A push button may do without an accessible name, because Qt falls back on its
                // caption. Edit fields and lists have no caption to fall back on, so they must
                // have one set.
                QVERIFY2(!w->accessibleName().isEmpty() || qobject_cast<QPushButton*>(w), qPrintable(w->objectName()));
            }
        }
    }
};

// Supplies main(), which creates the QApplication that the widgets need and runs the slots. The
// generated .moc is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(LibrarySelectTest)
#include "LibrarySelectTest.moc"
