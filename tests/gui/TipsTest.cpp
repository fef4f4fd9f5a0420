// The tip dialog's placements and turn-off box, the ShowTip rules and the Show Tips dialog.
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "gui/frame/ShowTip.h"
#include "gui/frame/ShowTipsDlg.h"
#include "gui/frame/TipDlg.h"
#include "gui/frame/TipTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::Find;
using tallowfin::testing::FailIfModal;
using tallowfin::testing::WhenModal;

// Checks the tip dialogs from the outside, by running them and reading their widgets, and from the
// inside, by looking at the flags the application keeps and stores. The dialogs block while they
// are open, so a test first hands WhenModal a function that reads, clicks and closes the dialog,
// and then makes the blocking call. Results come back through captured variables, the
// application's m_b flags or StoredFlags, which reads what was saved. Functions ending in _data
// supply the rows for the test of the same name.
class TipsTest : public QObject {
    Q_OBJECT

private:
    // One home serves the whole test object, so settings saved by one test can still be there in
    // the next. The tests that read StoredFlags therefore save a known state first.
    testing::GuiHome m_Home;

    // The seven flags as the settings store holds them.
    static QList<int> StoredFlags(CTallowfinApp& app) {
        // Reloaded before reading, so that a change made only in the application's m_b members
        // does not show up here. A key that was not stored comes out as -1, which equals neither 0
        // nor 1 and fails the comparison.
        app.Settings().Reload();
        QList<int> out;
        // The order of the names is the order of the expected lists: {1, 1, 1, 1, 0, 1, 1} means
        // that SearchTips alone is off.
        for (const char* n : {"StartupTips", "SetupTips", "LibraryTips", "IndexTips", "SearchTips", "FilesViewTips",
                              "ToolsTips"})
            out << app.Settings().GetInt("Environment", n, -1);
        return out;
    }

private slots:
    void placement_data() {
        QTest::addColumn<int>("placement");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("expected");
        const QSize screen(1024, 768);
        Q_UNUSED(screen);
        // Dialog 400 x 200 on a 1024 x 768 screen.
        QTest::newRow("0 centred") << 0 << QRect(100, 100, 600, 400) << QPoint(200, 200);
        // The owner's centre is at x = -300 + 200 = -100, so centring would start the dialog at
        // -300; it is held at 0.
        QTest::newRow("0 centre left of half width") << 0 << QRect(-300, 100, 400, 400) << QPoint(0, 200);
        // Centring gives x = 800 + 200 - 200 = 800, but a dialog 400 wide has to start at 1024 -
        // 400 = 624 to end at the screen edge.
        QTest::newRow("0 kept off the right edge") << 0 << QRect(800, 100, 400, 400) << QPoint(624, 200);
        // Centring gives y = -400 + 250 - 100 = -250, held at 0.
        QTest::newRow("0 kept off the top") << 0 << QRect(100, -400, 600, 500) << QPoint(200, 0);
        // Centring gives y = 600 + 150 - 100 = 650, held at 768 - 200 = 568.
        QTest::newRow("0 kept off the bottom") << 0 << QRect(100, 600, 600, 300) << QPoint(200, 568);
        // The owner ends at x = 700 and a quarter of the dialog, 100, stands out beyond it: 700 +
        // 100 - 400 = 400. Its bottom lies on the owner's centre line: 300 - 200 = 100.
        QTest::newRow("1 quarter beyond, bottom on centre") << 1 << QRect(100, 100, 600, 400) << QPoint(400, 100);
        // Same x as placement 1, but the top lies an eighth of the dialog's height above the
        // owner's centre: 300 - 25 = 275.
        QTest::newRow("3 quarter beyond, eighth above") << 3 << QRect(100, 100, 600, 400) << QPoint(400, 275);
        // The owner ends at 1024, so x = 1024 + 100 - 400 = 724 and the dialog ends at 1124.
        // Unlike placement 0, this one is not pulled back onto the screen.
        QTest::newRow("1 may pass the screen edge") << 1 << QRect(600, 100, 424, 400) << QPoint(724, 100);
    }

    void placement() {
        QFETCH(int, placement);
        QFETCH(QRect, owner);
        QFETCH(QPoint, expected);
        // Owner, dialog size and screen are passed in as plain numbers, so no window is needed and
        // the screen of the test machine plays no part.
        QCOMPARE(TipPlacement(placement, owner, QSize(400, 200), QRect(0, 0, 1024, 768)), expected);
    }

    // Every tip's labels show their whole text: the turn-off line of the longest
    // heading, the heading line and the caption.
    void labelsHoldTheirWholeTexts() {
        for (const char* heading : {"Files View Formatting", "Synonym Checking", "Spell Checking", "Libraries",
                                    "Startup", "Search", "Setup", "Index", "Tips"}) {
            // A new dialog for each heading, because the texts are set before show() and the
            // labels are filled by it.
            CTipDlg dlg;
            dlg.m_strHeading = QLatin1String(heading);
            dlg.m_strTipText = TipText(151);
            dlg.m_strButtonText = QStringLiteral("Close");
            dlg.show();  // fills the labels
            for (const char* name : {"turnOffLabel", "headingLine", "captionLine"}) {
                auto* label = Find<QLabel>(&dlg, name);
                // Measures the text in the label's own font and width. A wrapping label may grow
                // downwards, for which 1000 pixels leave room; a label without wrapping stays on
                // its line and shows up as too wide.
                const QRect needed = label->fontMetrics().boundingRect(
                    QRect(0, 0, label->width(), 1000), label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
                QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                         qPrintable(QStringLiteral("%1 of %2: \"%3\"").arg(QLatin1String(name), QLatin1String(heading), label->text())));
            }
        }
    }

    void dialogTextsAndLabelClick() {
        CTipDlg dlg;
        dlg.m_strHeading = QStringLiteral("Setup");
        dlg.m_strTipText = TipText(151);
        dlg.m_strButtonText = QStringLiteral("Close");
        // Starts as false, so the check after exec() also fails if the handler never got as far as
        // the third click.
        bool checkedTwice = false;
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d) {
            QCOMPARE(Find<QLabel>(d, "captionLine")->text(), QStringLiteral("Did you know ..."));
            QCOMPARE(Find<QLabel>(d, "headingLine")->text(), QStringLiteral("this about Tallowfin Setup?"));
            QCOMPARE(Find<QLabel>(d, "turnOffLabel")->text(), QStringLiteral("Don't show any Setup tips again"));
            QVERIFY(Find<QPlainTextEdit>(d, "tipText")->toPlainText().startsWith(
                "Tallowfin keeps track of all the document folders that you apply it to by using separate entities "
                "called Libraries."));
            // This dialog did not ask for a cancel button, so the widget exists but is hidden.
            QVERIFY(!Find<QPushButton>(d, "cancelButton")->isVisible());
            QCOMPARE(Find<QPushButton>(d, "okButton")->text(), QStringLiteral("Close"));
            // Named for a screen reader: the window by its two lines, the text as the tip.
            QCOMPARE(d->accessibleName(), QStringLiteral("Did you know ... this about Tallowfin Setup?"));
            QCOMPARE(Find<QPlainTextEdit>(d, "tipText")->accessibleName(), QStringLiteral("Tip"));
            auto* label = Find<QLabel>(d, "turnOffLabel");
            // Clicking the label works the box as clicking the box itself would. One click checks
            // it; the next two uncheck it and check it again, which shows that the label toggles
            // and does not merely switch on.
            QTest::mouseClick(label, Qt::LeftButton);
            QVERIFY(Find<QCheckBox>(d, "turnOffBox")->isChecked());
            QTest::mouseClick(label, Qt::LeftButton);
            QTest::mouseClick(label, Qt::LeftButton);
            checkedTwice = Find<QCheckBox>(d, "turnOffBox")->isChecked();
            d->reject();
        });
        dlg.exec();
        QVERIFY(checkedTwice);
        QVERIFY(dlg.m_bTurnOff);  // the last click's state is kept on Esc
    }

    void generalTipTexts() {
        // No heading is set here: the dialog then speaks of Tips in general, and its turn-off line
        // changes from one kind of tip to all of them. The blank at the end of that line is part
        // of the expected text.
        CTipDlg dlg;
        WhenModal(QStringLiteral("tipDialog"), [](QDialog* d) {
            QCOMPARE(Find<QLabel>(d, "headingLine")->text(), QStringLiteral("this about Tallowfin Tips?"));
            QCOMPARE(Find<QLabel>(d, "turnOffLabel")->text(), QStringLiteral("Turn off all Tips "));
            d->reject();
        });
        dlg.exec();
    }

    void everyTipHasItsOpeningSentence_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("opening");
        // Only the start of each text is compared, so later sentences can change without touching
        // this table. Tip 151 is not listed because dialogTextsAndLabelClick checks its opening.
        QTest::newRow("147") << 147 << "Access to the Tallowfin Network facilities is managed";
        QTest::newRow("149") << 149 << "The Tallowfin Spell Checker uses";
        QTest::newRow("150") << 150 << "The parameters that you set up for each Local library are stored in a Tallowfin configuration file";
        QTest::newRow("152") << 152 << "When Tallowfin starts up you are positioned within its built-in Word Processor.";
        QTest::newRow("153") << 153 << "Libraries are Tallowfin's mechanism for collecting together the document folders that pertain to a specific interest.";
        QTest::newRow("154") << 154 << "A Tallowfin index is what makes Tallowfin searches so fast.";
        QTest::newRow("155") << 155 << "Searching is what Tallowfin is all about!";
        QTest::newRow("156") << 156 << "The Setup Library dialog box below permits you to create a Library";
        QTest::newRow("157") << 157 << "The Tallowfin Synonym Checker uses";
        QTest::newRow("158") << 158 << "This is a Tallowfin Tip.";
        QTest::newRow("159") << 159 << "The Files view is a user-formatted view.";
    }

    void everyTipHasItsOpeningSentence() {
        QFETCH(int, id);
        QFETCH(QString, opening);
        // On a failure the first 80 characters of the actual text are printed, enough to see which
        // tip came back.
        QVERIFY2(TipText(id).startsWith(opening), qPrintable(TipText(id).left(80)));
    }

    // How each kind of tip applies its box: (button, cancel shown, end with, box) -> flag after, result.
    void showTipRules_data() {
        QTest::addColumn<bool>("showCancel");
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("flagAfter");
        QTest::addColumn<int>("result");
        QTest::newRow("Close, OK, checked") << false << true << true << false << int(IDOK);
        QTest::newRow("Close, OK, unchecked") << false << true << false << true << int(IDOK);
        // The box is checked, yet the flag stays on: with a lone Close button, leaving by Esc does
        // not apply the box.
        QTest::newRow("Close, Esc, checked") << false << false << true << true << int(IDCANCEL);
        // With a Continue and Cancel pair the box counts for both buttons, so Cancel switches the
        // tip off and still returns IDCANCEL.
        QTest::newRow("Continue, Cancel, checked") << true << false << true << false << int(IDCANCEL);
        QTest::newRow("Continue, Continue, checked") << true << true << true << false << int(IDOK);
        QTest::newRow("Continue, Cancel, unchecked") << true << false << false << true << int(IDCANCEL);
    }

    void showTipRules() {
        QFETCH(bool, showCancel);
        QFETCH(bool, pressOk);
        QFETCH(bool, check);
        QFETCH(bool, flagAfter);
        QFETCH(int, result);
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        // Starts on, as ShowTip is expected to do no more than clear it when the box applies; the
        // rows with the box unchecked expect it to stay true.
        bool flag = true;
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d) {
            QCOMPARE(Find<QPushButton>(d, "cancelButton")->isVisible(), showCancel);
            if (check) Find<QCheckBox>(d, "turnOffBox")->click();
            if (pressOk) Find<QPushButton>(d, "okButton")->click();
            else if (showCancel) Find<QPushButton>(d, "cancelButton")->click();
            else QTest::keyClick(d, Qt::Key_Escape);
        });
        const int got = ShowTip(app, nullptr, QStringLiteral("Spell Checking"), 149, 0,
                                showCancel ? QStringLiteral("Continue") : QStringLiteral("Close"), showCancel, flag);
        QCOMPARE(got, result);
        QCOMPARE(flag, flagAfter);
    }

    void firstRunTipsAndTheGeneralTurnOff() {
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.m_bFirstRun = true;
        app.SetAllTips(true);
        // Stores all seven flags as on first, so the zeros read back at the end must have been
        // written by the general tip.
        app.SaveTipFlags();
        QStringList headings;
        // The general tip: box checked and Close turns every tip off, so no start-up tip follows.
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d) {
            headings << Find<QLabel>(d, "headingLine")->text();
            Find<QCheckBox>(d, "turnOffBox")->click();
            Find<QPushButton>(d, "okButton")->click();
            // Both tips use the object name tipDialog, so the watch for a second one starts after
            // this one's button has been clicked.
            FailIfModal(QStringLiteral("tipDialog"), 300);
        });
        ShowStartupTips(app, nullptr);
        // Longer than the 300 given to FailIfModal, so a start-up tip that opens late is noticed
        // before the headings are compared.
        QTest::qWait(400);
        QCOMPARE(headings, QStringList{QStringLiteral("this about Tallowfin Tips?")});
        QVERIFY(!app.m_bStartupTips && !app.m_bSetupTips && !app.m_bToolsTips);
        QCOMPARE(StoredFlags(app), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    }

    void firstRunTipThenStartupTip() {
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.m_bFirstRun = true;
        QStringList headings;
        WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d) {
            headings << Find<QLabel>(d, "headingLine")->text();
            // Clicked before the next handler is set, since the second dialog has the same object
            // name. ShowStartupTips can open that dialog only after this handler has returned.
            Find<QPushButton>(d, "okButton")->click();
            WhenModal(QStringLiteral("tipDialog"), [&](QDialog* d2) {
                headings << Find<QLabel>(d2, "headingLine")->text();
                Find<QCheckBox>(d2, "turnOffBox")->click();
                QTest::keyClick(d2, Qt::Key_Escape);  // Esc: the start-up flag stays on
            });
        });
        ShowStartupTips(app, nullptr);
        QCOMPARE(headings, (QStringList{QStringLiteral("this about Tallowfin Tips?"),
                                        QStringLiteral("this about Tallowfin Startup?")}));
        QVERIFY(app.m_bStartupTips);
    }

    void showTipsDialogCancelKeepsImmediateChanges() {
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.SetAllTips(true);
        // The two boxes behave differently on purpose of this test: the start-up box writes to the
        // application when clicked, while the Files View box waits for OK, so Cancel discards the
        // second change and not the first.
        WhenModal(QStringLiteral("showTipsDialog"), [](QDialog* d) {
            Find<QCheckBox>(d, "startupTipsBox")->click();
            Find<QCheckBox>(d, "filesViewTipsBox")->click();
            Find<QPushButton>(d, "cancelButton")->click();
        });
        ShowTipsCommand(app, nullptr);
        QVERIFY(!app.m_bStartupTips);    // changed at once
        QVERIFY(app.m_bFilesViewTips);   // changes only on OK
    }

    void showTipsDialogAllOffIsSavedAtOnce() {
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.SetAllTips(true);
        app.SaveTipFlags();
        WhenModal(QStringLiteral("showTipsDialog"), [](QDialog* d) {
            // All Off goes further than single clicks: it clears every flag, Files View included,
            // and stores them, so the Cancel below brings nothing back.
            Find<QPushButton>(d, "allTipsOffButton")->click();
            for (const char* name : {"startupTipsBox", "setupTipsBox", "libraryTipsBox", "indexTipsBox",
                                     "searchTipsBox", "filesViewTipsBox", "toolsTipsBox"})
                QVERIFY(!Find<QCheckBox>(d, name)->isChecked());
            Find<QPushButton>(d, "cancelButton")->click();
        });
        ShowTipsCommand(app, nullptr);
        QCOMPARE(StoredFlags(app), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(!app.m_bFilesViewTips);
    }

    void showTipsDialogOkSavesBeforeTakingTheBoxes() {
        CScriptedPrompt prompt;
        CTallowfinApp app(prompt);
        app.SetAllTips(true);
        app.SaveTipFlags();
        WhenModal(QStringLiteral("showTipsDialog"), [](QDialog* d) {
            // The search box acts on the click and is already off when OK saves. The Files View
            // box is taken after the save, so it ends as off in the application and still 1 in the
            // store.
            Find<QCheckBox>(d, "searchTipsBox")->click();
            Find<QCheckBox>(d, "filesViewTipsBox")->click();
            Find<QPushButton>(d, "okButton")->click();
        });
        ShowTipsCommand(app, nullptr);
        QVERIFY(!app.m_bSearchTips);
        QVERIFY(!app.m_bFilesViewTips);
        // Saved as the flags stood when OK was pressed: the Files View box came after.
        QCOMPARE(StoredFlags(app), (QList<int>{1, 1, 1, 1, 0, 1, 1}));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TipsTest)
#include "TipsTest.moc"
