// A Library whose last index run was interrupted, seen from the desktop program: a
// search refuses it with the unfinished-run message and shows no result, and the
// Library Select dialog's Index rebuilds it in full without asking, saying why, also
// when the run left the table file missing.
#include "DialogScript.h"
#include "LibraryTestSupport.h"

#include "core/index/IncrementalIndex.h"
#include "core/index/IndexFolder.h"
#include "core/index/RunMarker.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/CommandPictures.h"
#include "gui/frame/MainFrame.h"
#include "gui/library/LibrarySelectDlg.h"
#include "gui/results/MyListView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::CDialogScript;
using tallowfin::testing::CLibraryHome;
using tallowfin::testing::Find;

namespace {

constexpr int kStepTimeoutMs = 30000;

int g_nChangesLeft = -1;
std::string g_strIndexFolder;

// Counts only the changes made once the run has begun to put its files in place: the
// set is unfinished only when the run dies then (before, it still holds the last index).
void KillAtChange() {
    if (!ReadRunMarker(g_strIndexFolder).m_bPublishing) return;
    if (g_nChangesLeft >= 0 && g_nChangesLeft-- == 0) ::raise(SIGKILL);
}

const std::string kUnfinishedSearchText = "The Tallowfin Index for the Library:\n      \"Letters\"\n"
                                          "was left unfinished by an interrupted index run. Reindex the Library.\n";

// A Library indexed over two letters, whose documents then change: b rewritten, c new.
void IndexThenChange(CLibraryHome& home) {
    home.Write(QStringLiteral("a.txt"), "alpha tallow\n");
    home.Write(QStringLiteral("b.txt"), "beta tallow\n");
    home.Add("Letters");
    QVERIFY(home.Index("Letters"));
    home.Write(QStringLiteral("b.txt"), "gamma tallow, rewritten\n");
    home.Write(QStringLiteral("c.txt"), "gamma herring\n");
}

// Runs the incremental run in a child process that is killed (SIGKILL) at its
// killAt-th change to the index folder after it began to publish; true when it was killed.
bool KilledIncrementalRun(CTallowfinApp& app, int killAt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_nChangesLeft = killAt;
        g_strIndexFolder = IndexFolderPath(app, *app.m_pCurLibrary);
        SetChangeHook(KillAtChange);
        CSilentProgress progress;
        IncrementalIndex(app, progress);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

MarkerState Marker(CLibraryHome& home) { return ReadRunMarker(home.IndexFolder("Letters")).m_State; }

void SelectLetters(QDialog* d) {
    auto* list = Find<QTreeWidget>(d, "libraryList");
    const auto found = list->findItems(QStringLiteral("Letters"), Qt::MatchExactly, 0);
    QVERIFY(!found.isEmpty());
    list->setCurrentItem(found.first());
}

void CloseTip(QDialog* d) { Find<QPushButton>(d, "okButton")->click(); }

}  // namespace

class IndexRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    // The whole road in the main window after a killed incremental run: SEARCH from the
    // Library Select dialog is refused (no sheet, no result) and the dialog comes back;
    // its Index rebuilds the set without a question; the next search finds the new text.
    void killedRunRefusedBySearchThenRecoveredByIndex() {
        CLibraryHome home;
        IndexThenChange(home);
        QVERIFY(KilledIncrementalRun(home.App(), 1));
        QCOMPARE(Marker(home), MarkerState::Unfinished);

        CMainFrame frame(home.App());
        InstallFrameHooks(frame);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        bool sheetShown = false;
        {  // this script (which turns any search sheet away) ends before the search below
            CDialogScript script;
            script.Always(QStringLiteral("tipDialog"), CloseTip)
                .Always(QStringLiteral("searchSheet"),
                        [&](QDialog* d) {
                            sheetShown = true;
                            d->reject();
                        })
                .Then(QStringLiteral("librarySelectDialog"),
                      [](QDialog* d) {
                          SelectLetters(d);
                          QTest::mouseClick(Find<QPushButton>(d, "searchButton"), Qt::LeftButton);
                      })
                .Then(QStringLiteral("librarySelectDialog"), [&home](QDialog* d) {
                    // The refused search brought the dialog back: Index, then OK.
                    QCOMPARE(home.Prompt().Texts(), std::vector<std::string>{kUnfinishedSearchText});
                    home.Prompt().Clear();
                    SelectLetters(d);
                    QTest::mouseClick(Find<QPushButton>(d, "indexButton"), Qt::LeftButton);
                    QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
                });
            QTest::mouseClick(frame.CommandBar()->Button(ID_LIBRARY), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(script.Done(), kStepTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kStepTimeoutMs);
        }
        QVERIFY(!sheetShown);
        QCOMPARE(frame.FilesView()->topLevelItemCount(), 0);

        // The index said why it ran in full, asked nothing, and ended with its summary.
        QCOMPARE(home.Prompt().Texts().size(), size_t(2));
        QCOMPARE(home.Prompt().Texts()[0], UnfinishedRunMessage("Letters"));
        QVERIFY(home.Prompt().Texts()[1].starts_with("The Library \"Letters\" is indexed: 3 documents, "));
        QVERIFY(home.Prompt().Unexpected().empty());
        QCOMPARE(Marker(home), MarkerState::None);
        QCOMPARE(CheckControlFile(home.App(), IndexLocation::Local, "Letters"), int(kControlValid));
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 3);  // a full index: no voided items

        // A search now finds the new text in both changed documents.
        home.Prompt().Clear();
        CDialogScript search;
        search.Always(QStringLiteral("tipDialog"), CloseTip)
            .Then(QStringLiteral("searchSheet"), [](QDialog* d) {
                auto* criteria = Find<QLineEdit>(Find<QWidget>(d, "simpleSearchPage"), "criteriaEdit");
                criteria->selectAll();
                QTest::keyClicks(criteria, QStringLiteral("gamma"));
                QTest::mouseClick(Find<QPushButton>(d, "okButton"), Qt::LeftButton);
            });
        QTest::mouseClick(frame.CommandBar()->Button(ID_SEARCH), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(search.Done(), kStepTimeoutMs);
        QTRY_COMPARE(frame.FilesView()->topLevelItemCount(), 2);
        QVERIFY(home.Prompt().Texts().empty());
    }

    // An interrupted preprocessing run may leave no table file: Index must not refuse
    // the Library for it, but preprocess and index it again.
    void unfinishedWithoutTableFileIsIndexedAgain() {
        CLibraryHome home;
        IndexThenChange(home);
        const std::string folder = home.IndexFolder("Letters");
        {
            CRunMarker marker;  // left standing when it goes, as by a killed run
            QCOMPARE(marker.Begin(folder, RunKind::Preprocess), int(CRunMarker::kBegun));
        }
        QVERIFY(QFile::remove(QString::fromStdString(TableFilePath(folder))));
        QCOMPARE(Marker(home), MarkerState::Unfinished);

        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        SelectLetters(&dlg);
        QTest::mouseClick(Find<QPushButton>(&dlg, "indexButton"), Qt::LeftButton);

        QCOMPARE(home.Prompt().Texts().size(), size_t(2));
        QCOMPARE(home.Prompt().Texts()[0], UnfinishedRunMessage("Letters"));
        QVERIFY(home.Prompt().Unexpected().empty());
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        QCOMPARE(CheckControlFile(home.App(), IndexLocation::Local, "Letters"), int(kControlValid));
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 3);
        QCOMPARE(Marker(home), MarkerState::None);
    }

    // Without the marker a missing table file is still refused, with its message.
    void missingTableFileWithoutMarkerIsRefused() {
        CLibraryHome home;
        IndexThenChange(home);
        QVERIFY(QFile::remove(QString::fromStdString(TableFilePath(home.IndexFolder("Letters")))));
        CLibrarySelectDlg dlg(home.App(), nullptr, false);
        dlg.show();
        SelectLetters(&dlg);
        QTest::mouseClick(Find<QPushButton>(&dlg, "indexButton"), Qt::LeftButton);
        QCOMPARE(home.Prompt().Texts(),
                 std::vector<std::string>{"One of the required Index files for the Library:\n      \"Letters\"\n"
                                          "has been deleted or does not exist!!\nDelete the Library and recreate it."});
        QCOMPARE(home.Counters("Letters").m_nCtlCount, 2);
    }
};

QTEST_MAIN(IndexRecoveryTest)
#include "IndexRecoveryTest.moc"
