// The small parts of the desktop program: the command line, the command pictures and
// bar, the file filter and file-system kinds of the Select Files dialog, the help
// contexts, and the registration of the document types.
#include "GuiTestSupport.h"

#include "gui/app/CommandLine.h"
#include "gui/app/DesktopStartUp.h"
#include "gui/app/QtPrompt.h"
#include "gui/app/DocTypeRegistration.h"
#include "gui/app/SelectFilesDlg.h"
#include "gui/frame/CommandBar.h"
#include "gui/frame/CommandPictures.h"
#include "gui/frame/BarLayout.h"
#include "gui/frame/HelpWindow.h"
#include "gui/frame/IdleUpdate.h"
#include "gui/frame/MainFrame.h"
#include "gui/results/wordproc/TallowfinView.h"
#include "core/platform/Prompt.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace tallowfin::gui;

namespace {

// Lets the event loop go idle once: the point where it would wait for more events.
void GoIdle() {
    // Handling what is already queued first leaves the second pass with nothing to do but reach
    // its wait, and the idle callback is tied to that wait. Without this call, the second pass
    // could spend itself on old events.
    QCoreApplication::processEvents();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    dispatcher->wakeUp();  // so that the wait ends at once
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

// Qt Test runs the private slots one after another, in the order declared, except that a slot
// ending in _data supplies the rows for the slot it is named after. The class has no members, so
// each test builds its own objects and none depends on what another left behind.
class PiecesTest : public QObject {
    Q_OBJECT

private slots:
    // The list given to ParseCommandLine holds the arguments alone, without the program's own
    // name. Reusing cl is harmless because each call returns a complete new result, so no flag
    // carries over from the case before.
    void commandLine() {
        CCommandLine cl = ParseCommandLine({"-t", "/home/ann/notes.txt"});
        QVERIFY(cl.m_bPlainText);
        QCOMPARE(cl.m_strFileName, QStringLiteral("/home/ann/notes.txt"));
        QVERIFY(cl.m_nShellCommand == CCommandLine::ShellCommand::Open);

        // The slash form sets the same flag as the dash form. A flag is no file name, so with
        // nothing else given the command is New, while the file in the case above made it Open.
        cl = ParseCommandLine({"/t"});
        QVERIFY(cl.m_bPlainText);
        QVERIFY(!cl.NamesFile());
        QVERIFY(cl.m_nShellCommand == CCommandLine::ShellCommand::New);

        // The flag is case-sensitive: "-T" is no flag.
        cl = ParseCommandLine({"-T"});
        // The unmatched switch is kept in m_Unknown with its dash, neither dropped nor taken for a
        // file name.
        QVERIFY(!cl.m_bPlainText);
        QCOMPARE(cl.m_Unknown, QStringList{"-T"});

        // The switch changes the command from Open to Print, and the argument after it is still
        // read as the file.
        cl = ParseCommandLine({"/p", "report.txt"});
        QVERIFY(cl.m_nShellCommand == CCommandLine::ShellCommand::Print);
        QCOMPARE(cl.m_strFileName, QStringLiteral("report.txt"));

        // The values after the switch go by position: file, printer, driver, port. The port is
        // therefore the fourth, and leaving out the driver would shift it.
        cl = ParseCommandLine({"/pt", "report.txt", "Laser", "drv", "port1"});
        QVERIFY(cl.m_nShellCommand == CCommandLine::ShellCommand::PrintTo);
        QCOMPARE(cl.m_strPrinterName, QStringLiteral("Laser"));
        QCOMPARE(cl.m_strPortName, QStringLiteral("port1"));

        // The switch begins with a slash, as an absolute path does, yet it must set its flag and
        // leave the file name empty.
        cl = ParseCommandLine({"/Embedding"});
        QVERIFY(cl.m_bEmbedding);
        QVERIFY(!cl.NamesFile());

        // An absolute path that happens to be short is a file, not a switch.
        cl = ParseCommandLine({"/tmp"});
        // A switch has to match as a whole: "/tmp" starts with the same two characters as "/t" and
        // must still come through as a path.
        QCOMPARE(cl.m_strFileName, QStringLiteral("/tmp"));
    }

    // The message box: caption, buttons and the answer of each way of ending it.
    void messageBoxAnswers_data() {
        // The enumerations travel through the table as int, which Qt Test can store without a
        // metatype declaration. The test converts them back before use.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");  // a QMessageBox button, or 0 for Esc
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(tallowfin::Buttons::Ok) << int(QMessageBox::Ok) << int(tallowfin::IDOK);
        // A box with a single OK button has no Cancel to map Esc to, so closing it this way counts
        // as OK.
        QTest::newRow("OK box, Esc") << int(tallowfin::Buttons::Ok) << 0 << int(tallowfin::IDOK);
        QTest::newRow("OK/Cancel, Cancel") << int(tallowfin::Buttons::OkCancel) << int(QMessageBox::Cancel)
                                           << int(tallowfin::IDCANCEL);
        // Where the box has a Cancel button, Esc gives the same answer as pressing it. The
        // Yes/No/Cancel row below follows the same rule.
        QTest::newRow("OK/Cancel, Esc") << int(tallowfin::Buttons::OkCancel) << 0 << int(tallowfin::IDCANCEL);
        QTest::newRow("Yes/No, Yes") << int(tallowfin::Buttons::YesNo) << int(QMessageBox::Yes) << int(tallowfin::IDYES);
        QTest::newRow("Yes/No, No") << int(tallowfin::Buttons::YesNo) << int(QMessageBox::No) << int(tallowfin::IDNO);
        QTest::newRow("Yes/No/Cancel, Esc") << int(tallowfin::Buttons::YesNoCancel) << 0 << int(tallowfin::IDCANCEL);
    }

    // Ask does not return until the box is ended, so the code that ends it must be registered
    // before the call. Caption and text are copied while the box is open and compared once Ask has
    // returned.
    void messageBoxAnswers() {
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        QString caption, text;
        tallowfin::testing::WhenModal(QStringLiteral("messageBox"), [&](QDialog* d) {
            auto* box = static_cast<QMessageBox*>(d);
            caption = box->windowTitle();
            text = box->text();
            if (press) box->button(QMessageBox::StandardButton(press))->click();
            else QTest::keyClick(box, Qt::Key_Escape);
        });
        CQtPrompt prompt;
        QCOMPARE(prompt.Ask("Select the Local Files Location values.", tallowfin::Buttons(buttons),
                            tallowfin::Icon::None, tallowfin::kCaption),
                 answer);
        QCOMPARE(caption, QStringLiteral("Tallowfin"));
        QCOMPARE(text, QStringLiteral("Select the Local Files Location values."));
    }

    // CDeferredPrompt answers a plain OK message at once with IDOK and keeps its text until
    // Release. A question needs a real answer, so it goes straight to the target, which here has
    // IDYES ready for it.
    void startUpMessagesWaitForTheWindow() {
        tallowfin::CScriptedPrompt target;
        target.Answer(tallowfin::IDYES);
        CDeferredPrompt deferred(target);
        QCOMPARE(deferred.Ask("first", tallowfin::Buttons::Ok, tallowfin::Icon::None, "Tallowfin"), int(tallowfin::IDOK));
        QVERIFY(target.Texts().empty());
        // A question cannot wait.
        QCOMPARE(deferred.Ask("question", tallowfin::Buttons::YesNo, tallowfin::Icon::None, "Tallowfin"),
                 int(tallowfin::IDYES));
        // This message is held although a question has just gone through: passing one on does not
        // release the others.
        deferred.Ask("second", tallowfin::Buttons::Ok, tallowfin::Icon::None, "Tallowfin");
        deferred.Release();
        // "first" was asked before "question" but reaches the target after it. The held messages
        // keep their own order among themselves.
        QCOMPARE(target.Texts(), (std::vector<std::string>{"question", "first", "second"}));
        // After Release nothing is held any longer, and a new message reaches the target without a
        // second Release.
        deferred.Ask("later", tallowfin::Buttons::Ok, tallowfin::Icon::None, "Tallowfin");
        QCOMPARE(target.Texts().back(), std::string("later"));
    }

    // The dialog is driven through CQtProgress and inspected as the QProgressDialog behind it, so
    // the test shows that range, position and size text really arrive in the widget.
    void progressDialog() {
        CQtProgress progress(QStringLiteral("Indexing"));
        QVERIFY(progress.Exists());
        QVERIFY(!progress.Cancelled());
        progress.SetRange(0, 40);
        progress.SetPos(10);
        progress.SetSizeText("12 MBytes");
        auto* dlg = qApp->findChild<QProgressDialog*>();
        // A dialog created without a parent is not a child of the application object, so findChild
        // misses it and the top-level widgets have to be searched.
        if (!dlg)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w)) dlg = p;
        QVERIFY(dlg);
        QCOMPARE(dlg->value(), 10);
        QCOMPARE(dlg->maximum(), 40);
        QCOMPARE(dlg->labelText(), QStringLiteral("12 MBytes"));
        dlg->cancel();
        // The cancel is read after a round of PumpMessages, the way a long job would notice it
        // between two steps of its work.
        progress.PumpMessages();
        QVERIFY(progress.Cancelled());
        progress.Destroy();
        QVERIFY(!progress.Exists());
        // The cancelled state outlives the dialog, so a caller can still ask why the work ended
        // after Destroy.
        QVERIFY(progress.Cancelled());
    }

    // There are two glyph sizes with the switch at 120 dpi: 119 still gives 16 and 120 gives 24,
    // with nothing in between. The picture is laid out for the glyph size, so it grows with it.
    void glyphSizeFollowsTheScreen() {
        QCOMPARE(GlyphSizeForDpi(96), 16);
        QCOMPARE(GlyphSizeForDpi(119), 16);
        QCOMPARE(GlyphSizeForDpi(120), 24);
        QCOMPARE(CommandPicture("LIBRARY", PictureState::Up, 24).size(), CommandPictureSize("LIBRARY", 24));
        QVERIFY(CommandPictureSize("LIBRARY", 24).width() > CommandPictureSize("LIBRARY", 16).width());
    }

    // Walks the real bar table, so an entry added there is tested without a change here. A new
    // caption needs a glyph and four pictures that differ at both sizes.
    void everyCaptionHasFourDistinctPictures() {
        for (const CCommandBarEntry& e : kCommandBarEntries) {
            const QString caption = QLatin1String(e.m_szCaption);
            // Separator entries are gaps between the buttons and have no picture to test.
            if (caption == QLatin1String("SEPARAT")) continue;
            for (int size : {16, 24}) {
                // The glyph itself draws something.
                QImage glyph = ToolbarPicture(caption, size, false).toImage();
                // Counts the pixels that are not fully transparent. More than twice the size is
                // required, 33 or more at size 16 and 49 or more at size 24, so an empty picture
                // or a stray line does not pass.
                int inked = 0;
                for (int y = 0; y < glyph.height(); ++y)
                    for (int x = 0; x < glyph.width(); ++x) inked += qAlpha(glyph.pixel(x, y)) > 0;
                QVERIFY2(inked > size * 2, qPrintable(caption));
                // The set drops equal entries, so it reaches 4 only when all four states differ in
                // their bytes. QByteArray copies the pixels, which lets an entry outlive the image
                // it came from.
                QSet<QByteArray> seen;
                for (PictureState s : {PictureState::Up, PictureState::Down, PictureState::Focused,
                                       PictureState::Disabled}) {
                    const QImage img = CommandPicture(caption, s, size).toImage();
                    seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
                }
                QVERIFY2(seen.size() == 4, qPrintable(caption));
            }
        }
        // The captions draw different glyphs.
        QVERIFY(ToolbarPicture("TOP", 16, false).toImage() != ToolbarPicture("BOTTOM", 16, false).toImage());
        // The picture's name is the caption plus a letter for its state, X for disabled.
        QCOMPARE(PictureName("LIBRARY", PictureState::Disabled), QStringLiteral("LIBRARYX"));
    }

    // Mouse moves do not start the idle refresh of the command states; other input does.
    void idleRefreshSkipsMouseMoves() {
        // Enter, Leave and Paint are left out too, since moving the pointer across a window causes
        // them without any command state changing.
        for (QEvent::Type t : {QEvent::MouseMove, QEvent::NonClientAreaMouseMove, QEvent::HoverMove, QEvent::Enter,
                               QEvent::Leave, QEvent::Paint})
            QVERIFY2(!StartsIdleProcessing(t), qPrintable(QString::number(t)));
        // Timers and queued calls count as input here, because program code run by them can change
        // what a command may do.
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::Wheel,
                               QEvent::FocusIn, QEvent::Timer, QEvent::MetaCall, QEvent::WindowActivate})
            QVERIFY2(StartsIdleProcessing(t), qPrintable(QString::number(t)));

        int refreshed = 0;
        // Events merely mark the refresh as due, and the callback runs when the loop goes idle.
        // The counter therefore tells refreshes apart from events.
        CIdleUpdate idle([&] { ++refreshed; });
        QWidget target;
        target.resize(200, 100);
        target.show();
        QVERIFY(QTest::qWaitForWindowActive(&target));
        GoIdle();
        // Showing and activating the window brought several events, yet they add up to one
        // refresh, and running it clears Due.
        QCOMPARE(refreshed, 1);
        QVERIFY(!idle.Due());
        // The positions run from (10, 10) to (38, 30), all different and inside the 200 by 100
        // widget, so each call is a real move.
        for (int i = 0; i < 5; ++i) QTest::mouseMove(&target, QPoint(10 + i * 7, 10 + i * 5));
        QVERIFY(!idle.Due());
        GoIdle();
        QCOMPARE(refreshed, 1);
        // The program's own notifications are no messages.
        QObject child(&target);
        // Giving the widget a child sends it a ChildAdded event directly, without passing through
        // the queue as input does.
        QVERIFY(!idle.Due());
        QTest::keyClick(&target, Qt::Key_A);
        QVERIFY(idle.Due());
        GoIdle();
        // A key click is a press and a release, but both fall before the same idle point and cost
        // one refresh. The mouse click below behaves alike.
        QCOMPARE(refreshed, 2);
        QTest::mouseClick(&target, Qt::LeftButton);
        GoIdle();
        QCOMPARE(refreshed, 3);
        // A queued call is a message as well.
        QMetaObject::invokeMethod(&target, [] {}, Qt::QueuedConnection);
        // The queued call is delivered by the first part of GoIdle, and the refresh it makes due
        // follows at the wait.
        GoIdle();
        QCOMPARE(refreshed, 4);
    }

    // Several document types share one layout section, and types that are not a format of their
    // own have none.
    void documentTypesLayoutSectionsAndIcons() {
        const QList<QPair<int, QString>> sections = {
            {kDocTypeWinWord2, "Word6"}, {kDocTypeWinWord6, "Word6"}, {kDocTypeWordPad, "Word6"},
            {kDocTypeWord97, "Word6"},   {kDocTypeWrite, "Write"},    {kDocTypeRichText, "RTF"},
            {kDocTypeText, "Text"},      {kDocTypeOemText, "Text"},   {kDocTypeEmbedded, "IP"},
            {kDocTypeAll, QString()},    {kDocTypeExe, QString()},
        };
        // fromLatin1 turns a null pointer into a null string, which compares equal to an empty
        // one, so LayoutSection may return either for a type without a section.
        for (const auto& [type, section] : sections)
            QCOMPARE(QString::fromLatin1(LayoutSection(type)), section);
        // Write and the two text types have their own icons; the others tried here fall back to
        // the default one.
        QCOMPARE(DocTypeIconId(kDocTypeWrite), int(kIconWrite));
        QCOMPARE(DocTypeIconId(kDocTypeText), int(kIconPlainText));
        QCOMPARE(DocTypeIconId(kDocTypeOemText), int(kIconPlainText));
        QCOMPARE(DocTypeIconId(kDocTypeRichText), int(kIconDefault));
        QCOMPARE(DocTypeIconId(kDocTypeWinWord6), int(kIconDefault));
        // Three different pictures, each drawn at every size.
        QSet<QByteArray> seen;
        for (int id : {int(kIconDefault), int(kIconPlainText), int(kIconWrite)}) {
            const QIcon icon = DocTypeIcon(id);
            // QIcon may return a pixmap smaller than the size asked for, so comparing the sizes
            // shows that the icon really fills 48 pixels.
            for (int size : {16, 32, 48}) QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
            const QImage img = icon.pixmap(32).toImage();
            seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
        }
        // Equal images would merge in the set, so 3 means that no two icons look the same.
        QCOMPARE(seen.size(), 3);
    }

    // The expected list is written out in full because the order of the table is the order on the
    // bar. Moving an entry there has to be matched here.
    void commandBarOrderAndButtons() {
        QStringList captions;
        for (const CCommandBarEntry& e : kCommandBarEntries) captions << QLatin1String(e.m_szCaption);
        QCOMPARE(captions, (QStringList{"LIBRARY", "SEPARAT", "INDEX", "SEARCH", "REFINE", "SEPARAT", "FILES", "HITS",
                                        "DOC", "SEPARAT", "FIND", "NEXT", "TOP", "BOTTOM"}));
        QAction library(QStringLiteral("Library"));
        // The bar finds its actions through this lookup. Every id but the library one gets a null
        // pointer, so the bar has to cope with commands that have no action. The action is
        // declared before the bar and so is destroyed after it.
        CCommandBar bar([&](int id) { return id == ID_LIBRARY ? &library : nullptr; }, 16, nullptr);
        CPictureButton* button = bar.Button(ID_LIBRARY);
        QVERIFY(button);
        QCOMPARE(button->objectName(), QStringLiteral("buttonLIBRARY"));
        QCOMPARE(button->CurrentPictureName(), QStringLiteral("LIBRARYU"));
        // The button follows its action: disabling the action alone changes the picture from U to
        // X, with no call to the bar.
        library.setEnabled(false);
        QCOMPARE(button->CurrentPictureName(), QStringLiteral("LIBRARYX"));
        library.setEnabled(true);
        int triggered = 0;
        connect(&library, &QAction::triggered, this, [&] { ++triggered; });
        // The click has to reach the action exactly once; a second connection would run the
        // command twice.
        button->click();
        QCOMPARE(triggered, 1);
    }

    // A filter string becomes pairs of shown text and pattern list, in the order written. The text
    // keeps its bracketed pattern, and the patterns are also given separately.
    void fileFilterAndFileSystems() {
        const auto filters = ParseFileFilter(QLatin1String(kCfgFilter));
        QCOMPARE(filters.size(), 2);
        QCOMPARE(filters[0].first, QStringLiteral("Tallowfin Configuration Files (*.cfg)"));
        QCOMPARE(filters[0].second, QStringList{"*.cfg"});
        QCOMPARE(filters[1].second, QStringList{"*.*"});
        for (const char* t : {"cifs", "smb3", "nfs", "nfs4", "fuse.sshfs", "fuse.gvfsd-fuse"})
            QVERIFY2(IsNetworkFileSystem(QLatin1String(t)), t);
        // Local disks and memory file systems must not be taken for network ones, or their folders
        // would be offered under the wrong kind of location.
        for (const char* t : {"ext4", "btrfs", "xfs", "vfat", "tmpfs"}) QVERIFY2(!IsNetworkFileSystem(QLatin1String(t)), t);
        for (const auto& root : SelectFilesRoots(kDomainNetwork)) QVERIFY(root.second != QLatin1String("/"));
        // The root folder is offered for local files, in second place, and must not appear in the
        // network list. value(1) gives an empty pair when the list is too short, so the comparison
        // fails instead of reading past the end.
        QCOMPARE(SelectFilesRoots(kDomainLocal).value(1).second, QStringLiteral("/"));
    }

    // The dialog is never run modally: the test sets its widgets and clicks OK directly, then
    // reads result(), which stays at its rejected value until the dialog accepts.
    void selectFilesDialogShowsTheFolderAndItsFiles() {
        QTemporaryDir dir;
        for (const char* name : {"tallowfin.cfg", "notes.txt"}) {
            QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The subfolder is there to show that folders stay out of the file list under either
        // filter.
        QDir(dir.path()).mkdir(QStringLiteral("TFLocalRoot"));
        CSelectFilesRequest request;
        request.m_strTitle = QStringLiteral("Select Local CFG and Index File Location");
        request.m_strInitialFolder = dir.path();
        request.m_strInitialFile = QStringLiteral("tallowfin.cfg");
        CSelectFilesDlg dlg(request);
        auto* files = tallowfin::testing::Find<QListWidget>(&dlg, "fileList");
        auto* filter = tallowfin::testing::Find<QComboBox>(&dlg, "filterCombo");
        auto* name = tallowfin::testing::Find<QLineEdit>(&dlg, "fileNameEdit");
        QCOMPARE(dlg.windowTitle(), request.m_strTitle);
        QCOMPARE(tallowfin::testing::Find<QLineEdit>(&dlg, "folderEdit")->text(), QDir(dir.path()).absolutePath());
        QCOMPARE(files->count(), 1);  // only the CFG files, no folders
        QCOMPARE(files->item(0)->text(), QStringLiteral("tallowfin.cfg"));
        // The second filter matches both files, so the count goes from 1 to 2.
        filter->setCurrentIndex(1);
        QCOMPARE(files->count(), 2);
        files->setCurrentRow(files->count() - 1);
        // Compared with the item's own text rather than a fixed name, so the test does not depend
        // on how the list is sorted.
        QCOMPARE(name->text(), files->item(files->count() - 1)->text());
        // A path in place of a file name is refused: the dialog stays open.
        name->setText(QStringLiteral("../elsewhere.cfg"));
        tallowfin::testing::Find<QPushButton>(&dlg, "okButton")->click();
        QVERIFY(dlg.result() != QDialog::Accepted);
        name->setText(QStringLiteral("tallowfin.cfg"));
        tallowfin::testing::Find<QPushButton>(&dlg, "okButton")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Folder and file come back separately, and the folder is unchanged by the refused "../"
        // name.
        QCOMPARE(dlg.Result().m_strFolder, QDir(dir.path()).absolutePath());
        QCOMPARE(dlg.Result().m_strFile, QStringLiteral("tallowfin.cfg"));
    }

    // One view goes through all the steps, so each relies on the document the step before left:
    // the searches run on the Latin-1 text opened first, because the failed open in between leaves
    // it in place.
    void docViewOpensSavesAndFinds() {
        tallowfin::CScriptedPrompt prompt;
        CTallowfinView view(prompt);
        QString title;
        connect(&view, &CTallowfinView::TitleChanged, this, [&](const QString& t) { title = t; });
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/latin1.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte 0xE9 begins a longer sequence in UTF-8, and the space after it cannot continue
        // one, so the text cannot be read as UTF-8.
        f.write("caf\xe9 one\ntwo one\n");  // not UTF-8: shown as Latin-1
        f.close();
        QVERIFY(view.OpenDocument(path));
        QCOMPARE(view.toPlainText(), QString::fromLatin1("caf\xe9 one\ntwo one\n"));
        QCOMPARE(title, QStringLiteral("Tallowfin - ") + path);
        // Saved back, a Latin-1 document keeps its bytes.
        const QString latinCopy = dir.path() + QStringLiteral("/latin1-copy.txt");
        // The view has to remember how the text was read: written as UTF-8, the accented letter
        // would take two bytes instead of one and the comparison would fail.
        QVERIFY(view.SaveDocument(latinCopy));
        QFile latinSaved(latinCopy);
        QVERIFY(latinSaved.open(QIODevice::ReadOnly));
        QCOMPARE(latinSaved.readAll(), QByteArray("caf\xe9 one\ntwo one\n"));
        QVERIFY(!view.OpenDocument(dir.path() + QStringLiteral("/missing.txt")));
        // A failed open reports itself with a single message, so the caller has only the false
        // result to deal with.
        QCOMPARE(prompt.Texts().size(), size_t(1));
        prompt.Clear();

        // An empty text and a wildcard are turned down for what they are, each with its own
        // message; the third text is searched for and not found.
        const std::vector<std::pair<QString, std::string>> finds = {
            {QString(), "No find criteria specified!"},
            {QStringLiteral("on*"), "The Tallowfin built-in Word Processor does not support wildcards in Find criteria."},
            {QStringLiteral("absent"), "Selected text not found in document!"},
        };
        for (const auto& [text, message] : finds) {
            view.Find(text, false, false);
            QCOMPARE(prompt.Texts().back(), message);
        }
        prompt.Clear();
        view.Find(QStringLiteral("one"), true, true);
        QVERIFY(prompt.Texts().empty());
        // In "café one", the accented letter is one character, so "one" starts at 5. The line
        // break is at 8 and the second line starts at 9, which puts its "one" at 13.
        QCOMPARE(view.textCursor().selectionStart(), 5);
        view.FindNext();
        QCOMPARE(view.textCursor().selectionStart(), 13);
        // There is no third match, and the search does not wrap round to position 5: it stops with
        // the message.
        view.FindNext();
        QCOMPARE(prompt.Texts(), std::vector<std::string>{"End of document reached.\n No other occurrences found."});

        view.setPlainText(QStringLiteral("saved text"));
        const QString copy = dir.path() + QStringLiteral("/copy.txt");
        QVERIFY(view.SaveDocument(copy));
        QFile saved(copy);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("saved text"));
        // Saving under a new name makes that file the view's document, as DocPath then shows.
        QCOMPARE(view.DocPath(), copy);
        view.NewDocument();
        QCOMPARE(title, QStringLiteral("Tallowfin - Built-In Word Processor"));
        // With the path cleared, the new document is no longer tied to the copy just saved.
        QVERIFY(view.DocPath().isEmpty());
    }

    void helpContexts() {
        QCOMPARE(HelpContext(-1), 0x20080);
        // 32816 is 0x8030, so the command's context is 0x18030, and the anchor is "hid-" followed
        // by that number in hexadecimal.
        QCOMPARE(HelpContext(ID_LIBRARY), 0x10000 + 32816);
        QCOMPARE(HelpAnchor(HelpContext(ID_LIBRARY)), QStringLiteral("hid-18030"));
        QCOMPARE(HelpAnchor(HelpContext(ID_SETUP)), QStringLiteral("hid-18047"));
        // 57600 is 0xE100, which makes 0x1E100. Without a topic for it the anchor falls back to
        // 0x20080, the context that HelpContext gives for -1. Context 0 goes to the contents page
        // instead.
        QCOMPARE(HelpAnchor(0x10000 + 57600), QStringLiteral("hid-20080"));  // no topic of its own
        QCOMPARE(HelpAnchor(0), QStringLiteral("contents"));
    }

    void registrationWritesOnlyWhatIsMissing() {
        QTemporaryDir home;
        // The space in the program's path is deliberate: the Exec line has to put the path in
        // quotes, with %f outside them, or the path would be split in two.
        CDocTypeRegistration reg{home.path(), QStringLiteral("/opt/tall owfin/bin/tallowfin")};
        QVERIFY(reg.Run() >= 1);
        QFile entry(home.path() + QStringLiteral("/applications/tallowfin.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        // Closed here because a QFile that is still open cannot be opened again in another mode.
        entry.close();
        QVERIFY(text.contains(QStringLiteral("Exec=\"/opt/tall owfin/bin/tallowfin\" %f\n")));
        QVERIFY(text.contains(QStringLiteral("MimeType=")));
        QVERIFY(text.contains(QStringLiteral("msword")));
        // The user's own entry is never replaced.
        QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write("[Desktop Entry]\nName=Mine\n");
        entry.close();
        // What counts is that the entry exists, not what it says: this one lacks the Exec line,
        // and Run still writes nothing and returns 0.
        QCOMPARE(reg.Run(), 0);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(entry.readAll(), QByteArray("[Desktop Entry]\nName=Mine\n"));
        // Default applications are chosen in mimeapps.list. Registering makes the program
        // available for its types without creating that file here.
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/mimeapps.list")));
    }
};

// Creates the application object the widgets need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(PiecesTest)
#include "PiecesTest.moc"
