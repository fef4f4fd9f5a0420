// What a new user found in the main window under a real X server: the menus' shortcuts
// from the keyboard, the About picture's last line, the command bar's status prompt,
// and the names assistive technology reads for the edit boxes and the tips' check box.
#include "DialogScript.h"
#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"
#include "gui/app/SetupDlg.h"
#include "gui/app/StartUpDlg.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/MyListView.h"
#include "gui/frame/ShowTip.h"
#include "gui/frame/SplashWnd.h"
#include "gui/results/wordproc/TallowfinView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QToolBar>
#include <QToolButton>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::CDialogScript;
using tallowfin::testing::Find;

namespace {

// Members are built in declaration order, before the constructor's body runs: the private home
// first, then the prompt that the application takes, then the application. They are destroyed in
// reverse, so the home outlives the application.
struct Started {
    Started() {
        qputenv("TALLOWFIN_OFFICE", "0");
        // A failed start ends the whole test program, so no test goes on with an application only
        // half started.
        if (!app.StartUp()) qFatal("StartUp failed");
        // On a first run LIBRARY puts the Start Up dialog before the Library Select dialog. That
        // modal dialog would hold up the key tests, so the first run is declared over. The tips go
        // off for the same reason.
        app.m_bFirstRun = false;
        app.SetAllTips(false);
    }
    testing::GuiHome home;
    CScriptedPrompt prompt;
    CTallowfinApp app{prompt};
};

}  // namespace

class FrameKeysTest : public QObject {
    Q_OBJECT

private slots:
    void menuShortcutsWorkFromTheKeyboard() {
        Started s;
        CMainFrame frame(s.app);
        int setups = 0, selects = 0;
        // The two dialogs are replaced by counters, so the keys can be followed to their commands
        // without a modal dialog stopping the test.
        frame.m_fnSetupDialog = [&](CMainFrame&) { ++setups; };
        frame.m_fnLibrarySelectDialog = [&](CMainFrame&) { ++selects; };
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();

        // Ctrl+Q: Tallowfin Setup, then the Library command.
        QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
        // No waiting is needed, since keyClick returns after the key has been handled. The single
        // key press must raise both counters, once each.
        QCOMPARE(setups, 1);
        QCOMPARE(selects, 1);

        // Ctrl+T: the Show Tips dialog; Ctrl+I: the help contents.
        CDialogScript script;
        // The answer has to be in place before the key is pressed: the dialog is modal, and the
        // key press does not return until something closes it.
        script.Then(QStringLiteral("showTipsDialog"), [](QDialog* d) { d->reject(); });
        QTest::keyClick(&frame, Qt::Key_T, Qt::ControlModifier);
        QTRY_VERIFY(script.Done());
        // Window shortcuts work only in the active window, and the closed dialog may have left the
        // frame inactive.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_I, Qt::ControlModifier);
        QWidget* help = nullptr;
        // The help window is recognised only by being a visible top-level window with "help" in
        // its object name, in either case. Renaming that object makes the check below fail.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &frame && w->objectName().contains(QStringLiteral("help"), Qt::CaseInsensitive))
                help = w;
        QVERIFY(help);
        help->close();

        // Ctrl+A is the document's Select All.
        frame.DocView()->setPlainText(QStringLiteral("harbour letters"));
        frame.DocView()->setFocus();
        QTest::keyClick(frame.DocView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(frame.DocView()->textCursor().selectedText(), QStringLiteral("harbour letters"));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!(w->isVisible() && w->objectName() == QStringLiteral("aboutWindow")));
    }

    // Every command of the command bar is a menu item with a key; every key a menu shows
    // reaches its command, from the Doc view and from the Files view alike; the editing
    // keys act on the document.
    void everyKeyAMenuShowsReachesItsCommand() {
        Started s;
        CMainFrame frame(s.app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // findChildren searches recursively, so the actions of submenus are collected too.
        // Separators come along as well, but having neither a key nor a tab in their text they
        // pass through the checks below.
        QList<QAction*> menuActions;
        for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) menuActions += menu->actions();
        for (const CCommandBarEntry& entry : kCommandBarEntries) {
            QAction* a = frame.Action(entry.m_nId);
            if (!a) continue;  // a separator
            QVERIFY2(menuActions.contains(a), entry.m_szCaption);
            QVERIFY2(!a->shortcut().isEmpty(), entry.m_szCaption);
        }
        QStringList keys;
        for (QAction* a : menuActions) {
            QVERIFY2(!a->text().contains(QLatin1Char('\t')), qPrintable(a->text()));  // the key is the action's
            if (!a->shortcut().isEmpty()) keys << a->shortcut().toString();
        }
        // The loop over the views tries only the keys it finds, so a shortcut that was lost would
        // go unnoticed there. This fixed list catches it.
        for (const char* key : {"Ctrl+F", "F3", "F5", "F6", "Ctrl+P", "Alt+L", "Alt+I", "Alt+S", "Alt+R"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        // removeDuplicates returns how many entries it removed, so 0 means no key appears twice.
        // Qt treats a key shared by two enabled actions as ambiguous and triggers neither.
        QCOMPARE(keys.removeDuplicates(), 0);

        for (QWidget* view : {static_cast<QWidget*>(frame.DocView()), static_cast<QWidget*>(frame.FilesView())}) {
            frame.ShowView(view);
            for (QAction* a : menuActions) {
                // Keys with a narrower or wider context than the window are passed over here.
                if (a->shortcut().isEmpty() || a->shortcutContext() != Qt::WindowShortcut) continue;
                // This drops every receiver of the signal, so it must stay ahead of the spy, which
                // would otherwise be cut off too. The frame is local to this test, so no other
                // test sees the loss.
                disconnect(a, &QAction::triggered, nullptr, nullptr);  // count, do not run, the command
                // A disabled action ignores its shortcut, and many commands are off just after
                // start-up.
                a->setEnabled(true);
                QSignalSpy triggered(a, &QAction::triggered);
                view->setFocus();
                const QKeyCombination key = a->shortcut()[0];
                QTest::keyClick(view, key.key(), key.keyboardModifiers());
                // A count of 0 would mean that the focused view kept the key for itself or that
                // the key was ambiguous.
                QVERIFY2(triggered.count() == 1, qPrintable(a->shortcut().toString() + QLatin1String(" in ") +
                                                             view->objectName()));
            }
        }

        frame.ShowView(frame.DocView());
        CTallowfinView* doc = frame.DocView();
        doc->setPlainText(QStringLiteral("harbour letters"));
        doc->setFocus();
        // Select all and cut leave the document empty, paste brings the text back, and one undo
        // must take back the paste alone, which leaves it empty again.
        QTest::keyClick(doc, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(doc, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(doc->toPlainText(), QString());
        QTest::keyClick(doc, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(doc->toPlainText(), QStringLiteral("harbour letters"));
        QTest::keyClick(doc, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc->toPlainText(), QString());
    }

    // The bars read as their commands: the command bar's buttons by their names with their
    // prompts, its separators as separators; the toolbar's buttons without their keys.
    void barsReadAsTheirCommands() {
        Started s;
        CMainFrame frame(s.app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        int separators = 0;
        for (CPictureButton* button : frame.CommandBar()->findChildren<CPictureButton*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
            QVERIFY(a);
            if (button->IsSeparator()) {
                ++separators;
                QCOMPARE(a->role(), QAccessible::Separator);
                QCOMPARE(a->text(QAccessible::Name), QString());
            } else {
                QCOMPARE(a->role(), QAccessible::Button);
                QCOMPARE(a->text(QAccessible::Name), button->toolTip());
            }
        }
        // The fixed count keeps the separator branch from being skipped unnoticed. The literal
        // name below does the same for the buttons, whose name and tip could otherwise match by
        // both being empty.
        QCOMPARE(separators, 3);
        QCOMPARE(QAccessible::queryAccessibleInterface(frame.CommandBar()->Button(ID_SEARCH))->text(QAccessible::Name),
                 QStringLiteral("Search"));
        for (QToolButton* tool : Find<QToolBar>(&frame, "standardBar")->findChildren<QToolButton*>()) {
            const QString name = QAccessible::queryAccessibleInterface(tool)->text(QAccessible::Name);
            QVERIFY2(!name.contains(QLatin1Char('\t')) && !name.contains(QLatin1String("SEPARAT")), qPrintable(name));
        }
    }

    void aboutPictureShowsItsWholeSubtitle() {
        const QString subtitle =
            QStringLiteral("Index once, search in a moment: words, fragments, phrases and proximity.");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QRect area = SubtitleArea();
        const QFont fitted = FittedFont(font, area, flags, subtitle);
        // The text is measured in a box as wide as the area but 10000 high, so only the width
        // makes it wrap and the result is the height it really needs.
        const QRect needed =
            QFontMetrics(fitted).boundingRect(QRect(area.topLeft(), QSize(area.width(), 10000)), flags, subtitle);
        QVERIFY(needed.height() <= area.height());
        QVERIFY(needed.width() <= area.width());
        // Starting from 14 pixels, the fitting may shrink the font, but not below 10, or the line
        // would fit without being legible.
        QVERIFY(fitted.pixelSize() >= 10);
    }

    void promptLeavesWithThePointer() {
        Started s;
        CMainFrame frame(s.app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        for (int id : {ID_LIBRARY, ID_SEARCH}) {  // enabled and disabled
            QWidget* button = frame.CommandBar()->Button(id);
            // Confirms the premise of the loop: LIBRARY is on and SEARCH is off after start-up, so
            // both kinds of button are tried.
            QCOMPARE(button->isEnabled(), id == ID_LIBRARY);
            QTest::mouseMove(button);
            // The pointer's arrival reaches the button through the event loop, so the message is
            // waited for rather than read at once.
            QTRY_VERIFY(!frame.statusBar()->currentMessage().isEmpty());
            QTest::mouseMove(frame.DocView());
            QTRY_VERIFY(frame.statusBar()->currentMessage().isEmpty());
        }
        // The pointer leaves while the command's dialog holds the keyboard and mouse, and
        // the command disables the button meanwhile: the prompt goes all the same.
        frame.m_fnLibrarySelectDialog = [&frame](CMainFrame& f) {
            QDialog dialog(&f);
            dialog.setObjectName(QStringLiteral("commandDialog"));
            // Set up before exec, which blocks until the dialog is closed.
            testing::WhenModal(QStringLiteral("commandDialog"), [&frame](QDialog* d) {
                QTest::mouseMove(frame.DocView());
                frame.Action(ID_LIBRARY)->setEnabled(false);
                d->reject();
            });
            dialog.exec();
        };
        QWidget* library = frame.CommandBar()->Button(ID_LIBRARY);
        frame.Action(ID_LIBRARY)->setEnabled(true);
        QTest::mouseMove(library);
        // The prompt must be showing before the click, or its absence afterwards would prove
        // nothing.
        QTRY_VERIFY(!frame.statusBar()->currentMessage().isEmpty());
        QTest::mouseClick(library, Qt::LeftButton);
        QTRY_VERIFY(frame.statusBar()->currentMessage().isEmpty());
    }

    void editBoxesAreNamedByTheirLabels() {
        Started s;
        CStartUpDlg startUp(s.app);
        // Neither dialog is shown, so the names have to be in place once the constructors are
        // done.
        QCOMPARE(Find<QLineEdit>(&startUp, "cfgEdit")->accessibleName(), QStringLiteral("CFG File"));
        QCOMPARE(Find<QLineEdit>(&startUp, "indexEdit")->accessibleName(), QStringLiteral("Index Location"));
        CSetupDlg setup(s.app);
        QCOMPARE(Find<QLineEdit>(&setup, "localCfgEdit")->accessibleName(), QStringLiteral("CFG File"));
        QCOMPARE(Find<QLineEdit>(&setup, "networkIndexEdit")->accessibleName(), QStringLiteral("Index Folder"));
        QCOMPARE(Find<QLineEdit>(&setup, "networkIndexEdit")->accessibleDescription(),
                 QStringLiteral("Network Files Location"));

        bool flag = true;
        QString boxName;
        CDialogScript script;
        // The name is copied out while the tip is open, and the script is queued first because
        // ShowTip may not return before the tip closes. The title "Index" passed below must turn
        // up inside the box's name.
        script.Then(QStringLiteral("tipDialog"), [&boxName](QDialog* d) {
            boxName = Find<QCheckBox>(d, "turnOffBox")->accessibleName();
            d->reject();
        });
        ShowTip(s.app, nullptr, QStringLiteral("Index"), 154, 3, QStringLiteral("Close"), false, flag);
        QTRY_VERIFY(script.Done());
        QCOMPARE(boxName, QStringLiteral("Don't show any Index tips again"));
    }
};

// Creates the QApplication and runs each private slot as a test. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(FrameKeysTest)
#include "FrameKeysTest.moc"
