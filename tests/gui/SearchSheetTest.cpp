// The search sheet driven as a user would over real indexed Libraries: where the sheet
// opens, the typing limits, the document page's checks and Rev, the threshold by count
// and by percentage, OR on the advanced page, Refine, a search without results, and
// Check Spelling and Synonyms on the criteria box.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"
#include "core/search/SearchEngine.h"
#include "gui/app/FrameHooks.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/HelpWindow.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/search/SearchCommand.h"
#include "gui/search/SearchSetupSheet.h"
#include "support/TestLibrary.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <deque>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::WhenModal;

namespace {

using SheetAction = std::function<void(CSearchSetupSheet*)>;

// Acts on each new display of the search sheet in turn, one action per display; a
// display beyond the script is counted and cancelled.
class SheetScript : public QObject {
public:
    // The sheet is modal and blocks its caller, but its own event loop still delivers timer
    // events. The script therefore has to exist before the command that opens the sheet, and it
    // looks for a new sheet every 10 ms.
    explicit SheetScript(std::deque<SheetAction> actions) : m_Actions(std::move(actions)) { startTimer(10); }
    // True as soon as the last action has been taken from the queue, which is just before it runs.
    bool Done() const { return m_Actions.empty(); }
    int Extra() const { return m_nExtra; }

protected:
    void timerEvent(QTimerEvent*) override {
        auto* sheet = qobject_cast<CSearchSetupSheet*>(QApplication::activeModalWidget());
        // Other modal dialogs fail the cast and are passed over. A sheet already served is skipped
        // by its pointer; QPointer turns null when that sheet is destroyed, so a new sheet at the
        // same address still counts as new.
        if (!sheet || !sheet->isVisible() || sheet == m_pLast) return;
        // Noted before the action runs. An action may open a further dialog with its own event
        // loop, and this timer goes on firing inside it.
        m_pLast = sheet;
        // Cancelling the extra sheet ends its modal loop. Left open, it would block the test for
        // good.
        if (m_Actions.empty()) {
            ++m_nExtra;
            sheet->reject();
            return;
        }
        // The action leaves the queue before it is called, so that a timer event arriving during
        // the call finds the queue in order.
        SheetAction action = std::move(m_Actions.front());
        m_Actions.pop_front();
        action(sheet);
    }

private:
    std::deque<SheetAction> m_Actions;
    QPointer<CSearchSetupSheet> m_pLast;
    int m_nExtra = 0;
};

// Acts on every showing of a modal dialog of the given name for as long as it lives.
class ModalWatch : public QObject {
public:
    // In contrast to SheetScript there is one action for all showings, and nothing is cancelled by
    // itself: if the action does not close the dialog, it stays open.
    ModalWatch(const QString& name, std::function<void(QDialog*)> action) : m_strName(name), m_Action(std::move(action)) {
        startTimer(10);
    }
    int Count() const { return m_nCount; }

protected:
    void timerEvent(QTimerEvent*) override {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The object name selects the dialog. One that is still open after its action is not acted
        // on again.
        if (!dlg || !dlg->isVisible() || dlg->objectName() != m_strName || dlg == m_pLast) return;
        m_pLast = dlg;
        ++m_nCount;
        m_Action(dlg);
    }

private:
    QString m_strName;
    std::function<void(QDialog*)> m_Action;
    QPointer<QDialog> m_pLast;
    int m_nCount = 0;
};

// The pages are numbered as their tabs: 0 simple, 1 advanced, 2 document. There is no range check.
QWidget* PageOf(CSearchSetupSheet* sheet, int n) {
    static const char* names[] = {"simpleSearchPage", "advancedSearchPage", "documentSearchPage"};
    return Find<QWidget>(sheet, names[n]);
}
QLineEdit* Criteria(CSearchSetupSheet* sheet, int page) { return Find<QLineEdit>(PageOf(sheet, page), "criteriaEdit"); }
QString Expression(CSearchSetupSheet* sheet, int page) {
    return Find<QComboBox>(PageOf(sheet, page), "expressionBox")->currentText();
}
void Click(QWidget* parent, const char* name) { QTest::mouseClick(Find<QPushButton>(parent, name), Qt::LeftButton); }
// Clicks the tab with the mouse as a user would, so the sheet may refuse to leave a page. Tests
// that depend on the page read CurrentPage() afterwards.
void ClickTab(CSearchSetupSheet* sheet, int n) {
    QTabBar* bar = Find<QTabWidget>(sheet, "searchPages")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(n).center());
}
void Ok(CSearchSetupSheet* sheet) { Click(sheet, "okButton"); }
void Cancel(CSearchSetupSheet* sheet) { Click(sheet, "cancelButton"); }

// The documents of a Library of n files: every file holds "common"; the first 11 hold
// "budget", the first 10 "forecast", the first 3 "special".
void WriteDocs(const QString& folder, int n) {
    QDir().mkpath(folder);
    for (int i = 0; i < n; ++i) {
        // The word groups lie inside one another: a file with "special" also has "forecast" and
        // "budget". That gives 3, 10 and 11 files for both Library sizes, so 10 and 11 sit on
        // either side of a threshold of 10.
        QString text = QStringLiteral("common text of file %1.").arg(i);
        if (i < 11) text += QStringLiteral(" The budget.");
        if (i < 10) text += QStringLiteral(" A forecast.");
        if (i < 3) text += QStringLiteral(" Something special.");
        // Three digits with leading zeros, doc000.txt to doc499.txt in the large Library.
        QFile f(folder + QStringLiteral("/doc%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        // A failing QVERIFY marks the test as failed but returns from this function alone; the
        // caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
}

}  // namespace

// One home with two indexed Libraries, Small with 50 files and Large with 500, serves all tests.
// Each test gets a new app over the same saved configuration and starts with Use(), which selects
// a Library and resets its search settings. The sheet tests then go through Search(), the others
// through a main window.
class SearchSheetTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::GuiHome> m_pHome;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CTallowfinApp> m_pApp;
    std::unique_ptr<CSearchHolder> m_pHolder;

    CTallowfinApp& App() { return *m_pApp; }
    // Needs a selected Library, so Use() or SelectCurrentLibrary has to come first.
    CLibrary& Lib() { return *m_pApp->m_pCurLibrary; }

    void NewApp() {
        m_pPrompt = std::make_unique<CScriptedPrompt>();
        m_pApp = std::make_unique<CTallowfinApp>(*m_pPrompt);
        if (!m_pApp->StartUp()) qFatal("StartUp failed");
        // The paths are the same for each new app and are set after StartUp, so that an app made
        // later finds the Libraries and the index that initTestCase has saved.
        m_pApp->m_strLocalCFGLocation = m_pHome->Path("tallowfin.cfg").toStdString();
        m_pApp->m_strLocalIndexRoot = m_pHome->Path("Index").toStdString();
        m_pApp->SetAllTips(false);
        // A new holder has no engine, so no result of an earlier test can be taken for this one's.
        m_pHolder = std::make_unique<CSearchHolder>();
    }

    // The refine type decides when a search asks before it shows its result: "N" does not ask, "F"
    // compares with a number of files, "L" with a percentage of the Library.
    void Use(const char* library, const char* refineType = "N", const char* refineValue = "0") {
        // Reading the Libraries back from the saved configuration drops the changes another test
        // made to them in memory.
        QVERIFY(App().ReloadLibraries());
        App().SelectCurrentLibrary(library);
        QVERIFY(App().m_pCurLibrary);
        // An empty history makes the sheet open on the simple page with empty boxes, which most
        // tests rely on.
        Lib().m_SearchHistory.clear();
        Lib().m_strRefineType = refineType;
        Lib().m_strRefineValue = refineValue;
        Lib().m_strAutoSpellCheck = "N";
        // Forgets messages from the set-up, so that Texts() holds what the test itself caused.
        m_pPrompt->Clear();
    }

    // Runs the search command with one action for each expected showing of the sheet. The return
    // value is 1 after Cancel as well as after a search, so it does not tell whether there is a
    // result; Results() does.
    int Search(std::deque<SheetAction> actions) {
        SheetScript script(std::move(actions));
        const int result = SearchCommand(App(), *m_pHolder, nullptr, nullptr);
        // A wrong number of sheets gives warnings here and no failure. The messages printed with
        // them help to see why the sheet came back.
        if (!script.Done()) qWarning("not every sheet display came");
        if (script.Extra() > 0) {
            qWarning("%d sheet display(s) more than expected", script.Extra());
            for (const std::string& t : m_pPrompt->Texts()) qWarning("message: %s", t.c_str());
        }
        return result;
    }
    // -1 means that there is no engine, which keeps it apart from a search that found 0 files.
    int Results() const { return m_pHolder->Engine() ? m_pHolder->Engine()->ResultCount() : -1; }

    // A simple search of one term, answering the threshold dialog when it comes.
    // countText, when given, receives the dialog's line with the counts.
    int SimpleSearch(const QString& term, const char* thresholdButton, bool* thresholdShown, QString* countText = nullptr) {
        ModalWatch threshold(QStringLiteral("thresholdDialog"), [=](QDialog* d) {
            // Read before the click, because the button closes the dialog.
            if (countText) *countText = Find<QLabel>(d, "countText")->text();
            Click(d, thresholdButton);
        });
        const int result = Search({[=](CSearchSetupSheet* s) {
            Criteria(s, 0)->selectAll();  // the last search is shown: typing replaces it
            QTest::keyClicks(Criteria(s, 0), term);
            Ok(s);
        }});
        *thresholdShown = threshold.Count() > 0;
        return result;
    }

private slots:
    // Runs once, before the first test. If a check in here fails, Qt Test skips all the test
    // functions.
    void initTestCase() {
        m_pHome = std::make_unique<testing::GuiHome>();
        qputenv("TALLOWFIN_OFFICE", "0");
        NewApp();
        QDir().mkpath(m_pHome->Path("Index"));
        WriteDocs(m_pHome->Path("Small"), 50);
        WriteDocs(m_pHome->Path("Large"), 500);
        for (const char* name : {"Small", "Large"}) {
            // The name is used for both the Library and its folder of documents, and the pattern
            // takes in all the files that WriteDocs made.
            App().m_pLibraries.push_back(testing::MakeTestLibrary(name, m_pHome->Path(name).toStdString(), {"*.TXT"}));
            // Indexing works on the current Library, so each one is selected before its turn.
            App().SelectCurrentLibrary(name);
            {
                CSilentProgress progress;
                CLibraryIndexer indexer(App(), progress);
                QCOMPARE(indexer.PreprocessLibrary(), 0);
            }
            CSilentProgress progress;
            QCOMPARE(RunFullIndex(App(), progress), 0);
            // Saving is what hands the Libraries on: the tests use other app objects, which read
            // them from the configuration.
            QVERIFY(App().SaveAllLibraries());
        }
    }
    void init() { NewApp(); }
    void cleanup() {
        // Runs after each test, a failed one too. A prompt that came unexpectedly fails the test
        // even when its own checks have passed.
        QVERIFY2(m_pPrompt->Unexpected().empty(), m_pPrompt->Unexpected().empty() ? "" : m_pPrompt->Unexpected()[0].c_str());
        // The holder goes first, since its engine was made on the app.
        m_pHolder.reset();
        m_pApp.reset();
    }

    void emptyHistoryOpensOnTheSimplePage() {
        Use("Small");
        int page = -1;
        // Starting from "x" shows that the empty texts compared below were really read from the
        // sheet.
        QString criteria = QStringLiteral("x"), expression = QStringLiteral("x"), title;
        QCOMPARE(Search({[&](CSearchSetupSheet* s) {
                     page = s->CurrentPage();
                     criteria = Criteria(s, 0)->text();
                     expression = Expression(s, 0);
                     title = s->windowTitle();
                     Cancel(s);
                 }}),
                 1);
        QCOMPARE(page, 0);
        QCOMPARE(criteria, QString());
        QCOMPARE(expression, QString());
        QCOMPARE(title, QStringLiteral("Tallowfin Search on Library: Small"));
    }

    void historyEntryLandsOnThePageThatFits() {
        const struct {
            const char* entry;
            // The expected page: an AND needs the advanced page, one term fits the simple page,
            // and a Document search belongs on the document page.
            int page;
        } cases[] = {{"FullText(\"budget\" AND \"common\")", 1},
                     {"FullText(\"budget\")", 0},
                     {"Document(Name=\"doc0\", Size => 10)", 2}};
        for (const auto& c : cases) {
            Use("Small");
            // The newest search stands first. The older entry behind it must not influence the
            // page or the boxes.
            Lib().m_SearchHistory = {c.entry, "FullText(\"older\")"};
            int page = -1;
            QString criteria, name, greater;
            Search({[&](CSearchSetupSheet* s) {
                page = s->CurrentPage();
                // The document page has its own fields, so the criteria box is read on the first
                // two pages alone.
                if (page < 2) criteria = Criteria(s, page)->text();
                name = Find<QLineEdit>(PageOf(s, 2), "nameEdit")->text();
                greater = Find<QLineEdit>(PageOf(s, 2), "sizeGreaterEdit")->text();
                Cancel(s);
            }});
            QCOMPARE(page, c.page);
            // The criteria box shows the whole expression of the history, not just its words. The
            // Document entry is taken apart instead, into the name "doc0" and the size "10".
            if (c.page < 2) QCOMPARE(criteria, QString::fromLatin1(c.entry));
            else QCOMPARE(name + "|" + greater, QStringLiteral("doc0|10"));
        }
    }

    void sixtySixthCharacterIsRefused() {
        Use("Small");
        QString left[2];
        Search({[&](CSearchSetupSheet* s) {
            for (int page : {0, 1}) {
                ClickTab(s, page);
                // 65 characters fill the box without a message; the "b" after them is the one
                // refused.
                QTest::keyClicks(Criteria(s, page), QString(65, QLatin1Char('a')));
                QTest::keyClicks(Criteria(s, page), QStringLiteral("b"));
                left[page] = Criteria(s, page)->text();
            }
            Cancel(s);
        }});
        QCOMPARE(left[0], QString(65, QLatin1Char('a')));
        QCOMPARE(left[1], QString(65, QLatin1Char('a')));
        // Two messages in all, one for each page, so none came while the first 65 characters were
        // typed.
        QCOMPARE(m_pPrompt->Texts(),
                 std::vector<std::string>(2, "Search value exceeds size limits!!"));
    }

    void helpOpensThePagesTopic() {
        Use("Small");
        QStringList anchors;
        Search({[&](CSearchSetupSheet* s) {
            // The sheet opens on page 0, so starting with 1 and ending with 0 makes each click
            // change the page. F1 is pressed after the change, and the help window's anchor has to
            // follow it.
            for (int page : {1, 2, 0}) {
                ClickTab(s, page);
                QTest::keyClick(s, Qt::Key_F1);
                anchors << s->findChild<CHelpWindow*>()->CurrentAnchor();
            }
            Cancel(s);
        }});
        QCOMPARE(anchors, QStringList({"hid-21772", "hid-21773", "hid-21771"}));
    }

    void documentPageKeepsBadSizeAndRevTurnsBack() {
        Use("Small");
        int pageAfter = -1;
        QStringList captions;
        Search({[&](CSearchSetupSheet* s) {
            ClickTab(s, 2);
            QWidget* doc = PageOf(s, 2);
            auto* months = Find<QRadioButton>(doc, "monthsRadio");
            // Five captions are collected: months before the first Rev, then months and days after
            // each of the two clicks. Rev changes both captions together, and a second click
            // brings the first wording back.
            captions << months->text();
            Click(doc, "revButton");
            captions << months->text() << Find<QRadioButton>(doc, "daysRadio")->text();
            Click(doc, "revButton");
            captions << months->text() << Find<QRadioButton>(doc, "daysRadio")->text();
            QTest::keyClicks(Find<QLineEdit>(doc, "sizeGreaterEdit"), QStringLiteral("abc"));
            // The tab click triggers the check of the size. "abc" is not a number, so the sheet
            // gives its message and stays on page 2.
            ClickTab(s, 0);
            pageAfter = s->CurrentPage();
            Cancel(s);
        }});
        QCOMPARE(pageAfter, 2);
        // The two blanks in "During  the previous" belong to the caption.
        QCOMPARE(captions, QStringList({"During  the previous", "Prior to the previous", "Prior to the previous",
                                        "During  the previous", "During  the previous"}));
        // Exactly one message: Cancel closes the sheet without checking the size again.
        QCOMPARE(m_pPrompt->Texts(), std::vector<std::string>{"A Document Size value is negative or not numeric!!"});
    }

    void thresholdByFileCount() {
        // The limit is 10 files, and the question comes above it, not at it: "forecast" has 10
        // files and passes, "budget" has 11 and asks.
        Use("Small", "F", "10");
        bool shown = true;
        QCOMPARE(SimpleSearch(QStringLiteral("forecast"), "continueButton", &shown), 1);
        QVERIFY(!shown);  // 10 candidates are not more than 10
        QCOMPARE(Results(), 10);
        QString said;
        // The second search uses the same holder and replaces the first result there. Continue
        // accepts all 11 files.
        QCOMPARE(SimpleSearch(QStringLiteral("budget"), "continueButton", &shown, &said), 1);
        QVERIFY(shown);
        QCOMPARE(Results(), 11);
        QCOMPARE(said, QStringLiteral("The search found 11 of the Library's 50 files."));
        // Both searches are in the history, the newer one in front, whether or not the threshold
        // dialog came.
        QCOMPARE(Lib().m_SearchHistory, std::vector<std::string>({"FullText(\"budget\")", "FullText(\"forecast\")"}));
    }

    void thresholdByPercentage() {
        // The comparison is candidates times 100 against percentage times files, which gives 20 ×
        // 50 = 1,000 here. The limit is thus 10 files, the same edge as in the test by count.
        Use("Small", "L", "20");  // 20 % of 50 file items
        bool shown = true;
        SimpleSearch(QStringLiteral("forecast"), "continueButton", &shown);
        QVERIFY(!shown);  // 1,000 is not above 1,000
        SimpleSearch(QStringLiteral("budget"), "continueButton", &shown);
        QVERIFY(shown);  // 1,100 > 1,000
        QCOMPARE(Results(), 11);
    }

    void orIsNotComparedOnTheAdvancedPageButTheDocumentPageIs() {
        Use("Large", "F", "10");
        // One watch spans both searches, so its count has to be 0 after the first and 1 after the
        // second.
        ModalWatch threshold(QStringLiteral("thresholdDialog"), [](QDialog* d) { Click(d, "continueButton"); });
        QCOMPARE(Search({[&](CSearchSetupSheet* s) {
                     ClickTab(s, 1);
                     QWidget* adv = PageOf(s, 1);
                     QTest::keyClicks(Criteria(s, 1), QStringLiteral("common"));
                     Click(adv, "orButton");
                     QTest::keyClicks(Criteria(s, 1), QStringLiteral("budget"));
                     Ok(s);
                 }}),
                 1);
        QCOMPARE(threshold.Count(), 0);
        // All 500 files hold "common", far above the limit of 10, and yet no question came for the
        // OR search.
        QCOMPARE(Results(), 500);
        QCOMPARE(Lib().m_SearchHistory.front(), std::string("FullText(\"common\" OR \"budget\")"));

        Search({[&](CSearchSetupSheet* s) {
            ClickTab(s, 2);
            Click(PageOf(s, 2), "clearAllButton");  // the OR search of the history goes
            // Part of a name is enough: "doc" finds all 500 files. This time the limit applies and
            // the dialog appears.
            QTest::keyClicks(Find<QLineEdit>(PageOf(s, 2), "nameEdit"), QStringLiteral("doc"));
            Ok(s);
        }});
        QCOMPARE(threshold.Count(), 1);
        QCOMPARE(Results(), 500);
        QCOMPARE(Lib().m_SearchHistory.front(), std::string("Document(Name=\"doc\")"));
    }

    void refineExtendsThePreviousSearch() {
        Use("Small", "F", "10");
        QString hint;
        // Each flag starts with the opposite of what is expected, so a second sheet that never
        // came would fail the checks.
        bool criteriaEnabled = true, orEnabled = true, andEnabled = false;
        // "budget" finds 11 files, one above the limit. Refine in the threshold dialog then makes
        // the search command show the sheet a second time, which the second action serves.
        ModalWatch threshold(QStringLiteral("thresholdDialog"), [](QDialog* d) { Click(d, "refineButton"); });
        QCOMPARE(Search({[&](CSearchSetupSheet* s) {
                             QTest::keyClicks(Criteria(s, 0), QStringLiteral("budget"));
                             Ok(s);
                         },
                         [&](CSearchSetupSheet* s) {
                             QWidget* adv = PageOf(s, 1);
                             QCOMPARE(s->CurrentPage(), 1);
                             hint = Find<QLabel>(adv, "hintText")->text();
                             criteriaEnabled = Criteria(s, 1)->isEnabled();
                             orEnabled = Find<QPushButton>(adv, "orButton")->isEnabled();
                             andEnabled = Find<QPushButton>(adv, "andButton")->isEnabled();
                             // The closing bracket is missing on purpose: the earlier expression
                             // stays open, so that the next term can be joined to it.
                             QCOMPARE(Expression(s, 1), QStringLiteral("FullText(\"budget\""));
                             // The criteria box is locked until AND or NOT is chosen, so this
                             // click has to come before the typing.
                             Click(adv, "andButton");
                             QTest::keyClicks(Criteria(s, 1), QStringLiteral("special"));
                             Ok(s);
                         }}),
                 1);
        QCOMPARE(hint, QStringLiteral("Select AND or NOT to refine the search"));
        QVERIFY(!criteriaEnabled);
        QVERIFY(!orEnabled);
        QVERIFY(andEnabled);
        // Of the 11 files with "budget", the first 3 also hold "special". That is below the limit,
        // so the dialog does not come a second time.
        QCOMPARE(Results(), 3);
        QCOMPARE(Lib().m_SearchHistory,
                 std::vector<std::string>({"FullText(\"budget\" AND \"special\")", "FullText(\"budget\")"}));
        // The refine state ends with the refined search; otherwise the next sheet would open as a
        // refinement again.
        QVERIFY(!App().m_bRefineSearch);
    }

    void noResultShowsTheMessageAndTheSheetAgain() {
        Use("Small");
        QString criteriaAgain = QStringLiteral("x");
        // One command covers both showings: the message about the missing result leads back to a
        // new sheet, and cancelling that one ends the command.
        QCOMPARE(Search({[](CSearchSetupSheet* s) {
                             QTest::keyClicks(Criteria(s, 0), QStringLiteral("zebra"));
                             Ok(s);
                         },
                         [&](CSearchSetupSheet* s) {
                             criteriaAgain = Criteria(s, 0)->text();
                             Cancel(s);
                         }}),
                 1);
        QCOMPARE(m_pPrompt->Texts(),
                 std::vector<std::string>{"No files match the selection criteria!\nTry a new search."});
        // A search goes into the history even when it finds nothing.
        QCOMPARE(Lib().m_SearchHistory, std::vector<std::string>{"FullText(\"zebra\")"});
        QCOMPARE(criteriaAgain, QString());  // a later display starts with empty boxes
        QCOMPARE(Results(), -1);  // no result to show: none came before
    }

    void checkSpellingChangesTheCriteria() {
        Use("Small");
        QString after;
        Search({[&](CSearchSetupSheet* s) {
            QLineEdit* box = Criteria(s, 0);
            QTest::keyClicks(box, QStringLiteral("budgett forcast"));
            // The answer is arranged before the click, because the click returns only after the
            // spelling dialogs have closed.
            WhenModal(QStringLiteral("spellingDialog"), [](QDialog* first) {
                Click(first, "ignoreButton");
                // The dialog comes once for each misspelled word. The first is ignored, and the
                // answer for the second is arranged from within the first.
                WhenModal(QStringLiteral("spellingDialog"), [](QDialog* second) {
                    auto* list = Find<QListWidget>(second, "suggestionsList");
                    list->setCurrentItem(list->findItems(QStringLiteral("forecast"), Qt::MatchExactly).value(0));
                    Click(second, "changeButton");
                });
            });
            Click(PageOf(s, 0), "checkSpellingButton");
            // "budgett" is left as typed and "forcast" is replaced, so the change touches the one
            // word that was asked about.
            after = box->text();
            // A correct text: "Spelling is OK!" only while Auto Spell Check is off.
            box->setText(QStringLiteral("budget"));
            Click(PageOf(s, 0), "checkSpellingButton");
            Lib().m_strAutoSpellCheck = "Y";
            // The third click finds the same correct text but says nothing, so the single message
            // below comes from the second click.
            Click(PageOf(s, 0), "checkSpellingButton");
            Cancel(s);
        }});
        QCOMPARE(after, QStringLiteral("budgett forecast"));
        QCOMPARE(m_pPrompt->Texts(), std::vector<std::string>{"Spelling is OK!"});
    }

    // A helper and not a test: Qt Test runs slots without parameters, and this one has one. The
    // hooks are installed before the commands can be used.
    void ShowFrame(CMainFrame& frame) {
        InstallFrameHooks(frame);
        // Set by hand because no Library Select dialog ran to allow searching; UpdateCommandStates
        // then carries the flag over to the SEARCH action.
        frame.m_Flags.m_bSearch = true;
        frame.UpdateCommandStates();
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }

    // SEARCH in the main window, text typed on the simple page, OK.
    void SearchInFrame(CMainFrame& frame, const QString& text) {
        // The script must exist before the trigger, which does not return until the sheet has
        // closed.
        SheetScript script({[text](CSearchSetupSheet* s) {
            Criteria(s, 0)->selectAll();
            QTest::keyClicks(Criteria(s, 0), text);
            Ok(s);
        }});
        frame.Action(ID_SEARCH)->trigger();
        QVERIFY(script.Done());
    }

    // The road in the main window: SEARCH, a phrase on the simple page, OK, and the
    // result files in the Files view.
    void searchOfTheMainWindowShowsTheFiles() {
        Use("Small");
        CMainFrame frame(App());
        ShowFrame(frame);
        SearchInFrame(frame, QStringLiteral("something special"));
        CMyListView* view = frame.FilesView();
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(view));
        QVERIFY(view->SearchEngine());
        // The main window has a search holder of its own, separate from the m_pHolder that the
        // sheet tests use. The view has to show the engine of that holder.
        QCOMPARE(view->SearchEngine(), SearchHolderOf(frame)->Engine());
        // QTRY_COMPARE lets events run and repeats the check for a while, since the list may be
        // filled after the command has returned.
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        QStringList names;
        for (int r = 0; r < 3; ++r) names << view->CellText(r, kColPath);
        for (const char* doc : {"doc000.txt", "doc001.txt", "doc002.txt"})
            QVERIFY2(names.join(QLatin1Char('|')).contains(QLatin1String(doc)), qPrintable(names.join('|')));
        QVERIFY(frame.Action(ID_REFINE)->isEnabled());
        // The second figure is the number of files in the Library, not of those compared.
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 3 of 50"));
        QCOMPARE(Lib().m_SearchHistory, std::vector<std::string>{"FullText(\"something special\")"});
        QVERIFY(m_pPrompt->Texts().empty());
    }

    // Choosing another Library in the Library Select dialog drops the search of the
    // earlier one: the Files view is empty, HITS and FILES are off, the status pane has no
    // counts; the next search runs on the new Library.
    void librarySelectionDropsTheSearch() {
        Use("Small");
        CMainFrame frame(App());
        ShowFrame(frame);
        SearchInFrame(frame, QStringLiteral("something special"));
        CMyListView* view = frame.FilesView();
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        // Set by hand, so that the check further below shows the selection clearing it.
        App().m_bRefineSearch = true;
        App().m_bFirstRun = false;

        WhenModal(QStringLiteral("librarySelectDialog"), [](QDialog* d) {
            auto* list = Find<QTreeWidget>(d, "libraryList");
            const auto large = list->findItems(QStringLiteral("Large"), Qt::MatchExactly);
            QCOMPARE(large.size(), 1);
            // Making the row current is already the choice. reject() merely closes the dialog, and
            // "Large" is the current Library afterwards.
            list->setCurrentItem(large.front());
            d->reject();
        });
        frame.Action(ID_LIBRARY)->trigger();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(App().m_strCurLibraryName, std::string("Large"));
        QCOMPARE(view->SearchEngine(), nullptr);
        QCOMPARE(SearchHolderOf(frame)->Engine(), nullptr);
        QCOMPARE(view->topLevelItemCount(), 0);
        QVERIFY(!App().m_bRefineSearch);
        for (int id : {ID_FILES, ID_HITS, ID_REFINE}) QVERIFY(!frame.Action(id)->isEnabled());
        int results = 0, items = 0;
        // False tells the status pane that there are no counts to show.
        QVERIFY(!frame.m_fnSearchCounts(results, items));

        Lib().m_strRefineType = "N";  // no threshold question, the simple page first
        Lib().m_SearchHistory.clear();
        SearchInFrame(frame, QStringLiteral("something special"));
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        QCOMPARE(view->SearchEngine(), SearchHolderOf(frame)->Engine());
        // The same 3 files by name, but out of 500, which shows that the search ran on the new
        // Library.
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 3 of 500"));
        QVERIFY(m_pPrompt->Texts().empty());
    }

    // A result stays through the commands that open a dialog over the Files view: SEARCH,
    // LIBRARY and Setup cancelled, INDEX run and its Library Select closed. The Files view
    // still lists the files with the counts, and FILES shows them again.
    void resultStaysThroughCancelledCommands_data() {
        // Each row runs the test below once with its command. The ids are stored as int to match
        // the column's type.
        QTest::addColumn<int>("command");
        QTest::newRow("SEARCH, Cancel") << int(ID_SEARCH);
        QTest::newRow("LIBRARY, Cancel") << int(ID_LIBRARY);
        QTest::newRow("Setup, Cancel") << int(ID_SETUP);
        QTest::newRow("INDEX") << int(ID_INDEX);
    }
    void resultStaysThroughCancelledCommands() {
        QFETCH(int, command);
        Use("Small");
        App().m_bFirstRun = false;
        CMainFrame frame(App());
        ShowFrame(frame);
        SearchInFrame(frame, QStringLiteral("something special"));
        CMyListView* view = frame.FilesView();
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 3 of 50"));

        // INDEX shows Library Select twice: the first indexes by itself and closes.
        int selects = 0;
        ModalWatch select(QStringLiteral("librarySelectDialog"), [&](QDialog* d) {
            // The first dialog of INDEX is left alone and has to close without a click. The watch
            // does not act on it again, so the second one is the one that gets Cancel.
            if (++selects == 1 && command == ID_INDEX) return;
            Click(d, "cancelButton");
        });
        ModalWatch setup(QStringLiteral("setupDialog"), [](QDialog* d) { Click(d, "cancelButton"); });
        // Used up by the SEARCH row alone. For the other commands the action stays in the queue,
        // which shows that no search sheet came.
        SheetScript sheet({[](CSearchSetupSheet* s) { Cancel(s); }});
        // The answer is queued before the command runs, as the question comes in the middle of it.
        // The other commands ask nothing.
        if (command == ID_INDEX) m_pPrompt->Answer(IDNO);  // "existing Index": changed files only
        frame.m_Flags.m_bIndex = true;  // as the Library's selection left it
        frame.UpdateCommandStates();
        QVERIFY(frame.Action(command)->isEnabled());
        frame.Action(command)->trigger();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // INDEX shows Library Select twice, SEARCH not at all, LIBRARY once. Setup also shows it
        // once, besides its own dialog.
        QCOMPARE(selects, command == ID_INDEX ? 2 : command == ID_SEARCH ? 0 : 1);
        QCOMPARE(sheet.Done(), command == ID_SEARCH);

        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(view));
        QCOMPARE(view->topLevelItemCount(), 3);
        // 1 stands for the list of files, so the commands have not changed the kind of view
        // either.
        QCOMPARE(App().m_nResultsView, 1);
        frame.UpdateCommandStates();
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 3 of 50"));
        QVERIFY(frame.Action(ID_FILES)->isEnabled());
        // The FILES button is tried as well: it has to show the same 3 files again, not an empty
        // list.
        QTest::mouseClick(frame.CommandBar()->Button(ID_FILES), Qt::LeftButton);
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        QCOMPARE(frame.CurrentView(), static_cast<QWidget*>(view));
    }

    // After HITS, the next search lists its own files, scrolled to the left, with its
    // first row selected so that HITS and DOC act at once.
    void searchAfterHitsListsItsFilesFromTheLeft() {
        Use("Small");
        CMainFrame frame(App());
        ShowFrame(frame);
        SearchInFrame(frame, QStringLiteral("something special"));
        CMyListView* view = frame.FilesView();
        QTRY_COMPARE(view->topLevelItemCount(), 3);
        QCOMPARE(view->selectedItems().size(), 1);
        QCOMPARE(view->currentItem(), view->topLevelItem(0));
        QTest::mouseClick(frame.CommandBar()->Button(ID_HITS), Qt::LeftButton);
        QTRY_VERIFY(view->HitsShown());
        QTRY_VERIFY(view->topLevelItemCount() > 0);
        view->header()->resizeSection(kColTextArea, 3000);  // the user widens the hits' text
        // The scroll range follows the new column width only after a layout, hence the repeated
        // check before the bar is moved to its end.
        QTRY_VERIFY(view->horizontalScrollBar()->maximum() > 0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        QVERIFY(view->horizontalScrollBar()->value() > 0);

        SearchInFrame(frame, QStringLiteral("budget"));
        QTRY_COMPARE(view->topLevelItemCount(), 11);
        QVERIFY(!view->HitsShown());
        QCOMPARE(frame.FilesPane()->text(), QStringLiteral("FILES: 11 of 50"));
        // The view scrolled to the far right must not keep that position, or the new list would
        // begin with its first columns out of sight.
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->selectedItems().size(), 1);
        QCOMPARE(view->currentItem(), view->topLevelItem(0));
        QVERIFY(frame.Action(ID_HITS)->isEnabled());
        // No row is clicked before HITS. The row selected by the new search has to be enough.
        QTest::mouseClick(frame.CommandBar()->Button(ID_HITS), Qt::LeftButton);
        QTRY_VERIFY(view->HitsShown());
    }

    // The full-path tip comes up over the row under the pointer; the click there reaches
    // the row and selects it.
    void firstClickOnARowSelectsIt() {
        Use("Small");
        CMainFrame frame(App());
        ShowFrame(frame);
        SearchInFrame(frame, QStringLiteral("budget"));
        CMyListView* view = frame.FilesView();
        QTRY_COMPARE(view->topLevelItemCount(), 11);
        const QRect row = view->visualItemRect(view->topLevelItem(4));
        // A point 20 pixels into the path column, at the middle of the fifth row. That row is not
        // the one selected at the start, so the click has to change the selection.
        const QPoint at(view->header()->sectionViewportPosition(kColPath) + 20, row.center().y());
        QTest::mouseMove(view->viewport(), at);
        auto* tip = Find<QLabel>(view, "filesViewTip");
        QTRY_VERIFY(tip->isVisible());
        // The tip really covers the pointer; otherwise the test would say nothing about clicks
        // through it.
        QVERIFY(tip->geometry().contains(view->viewport()->mapToGlobal(at)));
        // The window system gives the click to the window under the pointer unless that
        // window lets input through.
        QVERIFY(tip->windowHandle());
        // Has to be checked apart from the click, because QTest sends its events straight to the
        // viewport and would reach the row even under a window that stops input.
        QVERIFY(tip->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(view->selectedItems(), QList<QTreeWidgetItem*>{view->topLevelItem(4)});
    }

    // The sheet opens with the keys in the word box, and a phrase typed in double quotes
    // on the simple page is searched as that phrase, every key kept.
    void quotedPhraseTypedOnTheSimplePage() {
        Use("Small");
        Lib().m_SearchHistory.clear();
        QString focused, typed;
        QCOMPARE(Search({[&](CSearchSetupSheet* s) {
                     // The keys go to whatever has the focus. Without a focus widget they go to
                     // the criteria box, and the check of the name fails later instead of the
                     // typing.
                     QWidget* box = s->focusWidget();
                     focused = box ? box->objectName() : QString();
                     QTest::keyClicks(box ? box : Criteria(s, 0), QStringLiteral("\"something special\""));
                     typed = Criteria(s, 0)->text();
                     Ok(s);
                 }}),
                 1);
        QCOMPARE(focused, QStringLiteral("criteriaEdit"));
        QCOMPARE(typed, QStringLiteral("\"something special\""));
        QVERIFY(m_pPrompt->Texts().empty());
        // The typed quotes are taken as the phrase's own, so the expression holds one pair and not
        // two.
        QCOMPARE(Lib().m_SearchHistory, std::vector<std::string>{"FullText(\"something special\")"});
        QCOMPARE(Results(), 3);
    }

    // Synonyms with one word in the box and nothing selected looks that word up.
    void synonymsOfTheSingleWordInTheBox() {
        Use("Small");
        QString after;
        Search({[&](CSearchSetupSheet* s) {
            QLineEdit* box = Criteria(s, 0);
            QTest::keyClicks(box, QStringLiteral("happy"));
            // Makes sure that nothing is selected, so the word can come from nowhere but the box's
            // single word.
            box->deselect();
            WhenModal(QStringLiteral("synonymsDialog"), [](QDialog* d) {
                auto* synonyms = Find<QListWidget>(d, "synonymsList");
                synonyms->setCurrentItem(synonyms->findItems(QStringLiteral("glad"), Qt::MatchExactly).value(0));
                Click(d, "replaceButton");
            });
            Click(PageOf(s, 0), "synonymsButton");
            after = box->text();
            Cancel(s);
        }});
        QCOMPARE(after, QStringLiteral("glad"));
        QVERIFY(m_pPrompt->Texts().empty());
    }

    void synonymsReplaceTheSelection() {
        Use("Small");
        QString after;
        Search({[&](CSearchSetupSheet* s) {
            QLineEdit* box = Criteria(s, 0);
            QTest::keyClicks(box, QStringLiteral("a happy budget"));
            // With three words and no selection it is not clear which word is meant, so a message
            // comes instead of the dialog. That is the one message checked at the end.
            Click(PageOf(s, 0), "synonymsButton");  // nothing selected
            // Five characters from position 2 of "a happy budget" are "happy"; the words around it
            // have to survive the replacement.
            box->setSelection(2, 5);
            WhenModal(QStringLiteral("synonymsDialog"), [](QDialog* d) {
                auto* synonyms = Find<QListWidget>(d, "synonymsList");
                synonyms->setCurrentItem(synonyms->findItems(QStringLiteral("glad"), Qt::MatchExactly).value(0));
                Click(d, "replaceButton");
            });
            Click(PageOf(s, 0), "synonymsButton");
            after = box->text();
            Cancel(s);
        }});
        QCOMPARE(after, QStringLiteral("a glad budget"));
        QCOMPARE(m_pPrompt->Texts(), std::vector<std::string>{"No selection has been made.\nSelect a word and try again."});
    }
};

// Makes a QApplication, which the widgets need, and runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(SearchSheetTest)
#include "SearchSheetTest.moc"
