// The Library Setup sheet and its pages: creating a Library with the checks of the
// properties page, preprocessing on OK only when the folders, extensions or scope
// changed, the folder and extension pages, and the folder sources of each scope.
#include "DialogScript.h"
#include "LibraryTestSupport.h"

#include "core/app/LibraryEditing.h"
#include "gui/library/DirectoryPage.h"
#include "gui/library/FolderSources.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/library/LibraryWatch.h"

#include <signal.h>

#include <cerrno>

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace tallowfin;
using namespace tallowfin::gui;
using tallowfin::testing::CLibraryHome;
using tallowfin::testing::Find;

namespace {

// Goes through real key events, so the edit's own key handling runs as it does for a user, which
// setText would pass by. Select all and Delete come first, so the field ends up holding exactly
// the given text. The named edit must exist in the sheet, as the pointer is used directly.
void Type(QWidget* sheet, const char* edit, const QString& text) {
    auto* e = Find<QLineEdit>(sheet, edit);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// A click on a button; on a radio button or check box, on its indicator.
void Click(QWidget* parent, const char* name) {
    auto* button = Find<QAbstractButton>(parent, name);
    // In a helper a failed QVERIFY2 leaves only Click: the test is marked failed, but the calling
    // slot goes on with its next line.
    QVERIFY2(button, name);
    const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    // A null QPoint makes mouseClick use the widget's centre. A radio button stretched by its
    // layout can have empty space there that takes no click, so the point is 6 pixels from the
    // left edge at half height: (6, 10) for a height of 20.
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : QPoint());
}

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. The slots that need
// an application build their own CLibraryHome, so no Library, prompt text or index carries over
// from one to the next.
class LibrarySetupTest : public QObject {
    Q_OBJECT

private slots:
    // One sheet is taken through the checks in their order. OK stops at the first failure, so each
    // step mends one field and leaves the next one wrong; the latest prompt text then shows how
    // far the checks came. Moving a step breaks those after it.
    void propertiesChecksInOrder() {
        CLibraryHome home;
        // Saved before the sheet opens, so that the click on the publish scope further down finds
        // a Library already holding it.
        home.Add("Published", kScopePublish);
        // With no current Library the sheet sets up a new one, hence [Untitled] in the title.
        home.App().ClearCurrentLibrary();
        CLibrarySetupSheet sheet(home.App());
        sheet.show();
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Setup Library: [Untitled]"));
        QVERIFY(Find<QRadioButton>(&sheet, "scopeLocal")->isChecked());
        QVERIFY(!Find<QComboBox>(&sheet, "reorgPercent")->isEnabled());
        QVERIFY(!Find<QRadioButton>(&sheet, "scopeNetwork")->isEnabled());
        auto& prompt = home.Prompt();

        // Leaving without a name.
        sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kFoldersPage);
        // The page change is turned back, so the properties are checked on leaving the page as
        // well as on OK.
        QCOMPARE(sheet.Tabs()->currentIndex(), int(CLibrarySetupSheet::kPropertiesPage));
        // find() == 0 asks that the message begins with this text and leaves its remainder open.
        QVERIFY(prompt.Texts().back().find("None of the required Library Properties") == 0);

        // 35 characters are refused, 34 accepted.
        Type(&sheet, "libraryName", QString(35, QLatin1Char('n')));
        Click(&sheet, "okButton");
        QCOMPARE(prompt.Texts().back(), std::string("The Library name is limited to 34 characters.\nReenter the Library name.\n\n"));
        QVERIFY(sheet.isVisible());
        Type(&sheet, "libraryName", QString(34, QLatin1Char('n')));
        Type(&sheet, "owner", QString(35, QLatin1Char('o')));
        Click(&sheet, "okButton");
        // The complaint has moved on to the owner, which proves that the name of 34 characters
        // passed.
        QVERIFY(prompt.Texts().back().find("The Owner name is limited to 34 characters.") == 0);
        // A valid owner has to stand before the next steps, or OK would stop here again and not
        // reach the reorganisation value.
        Type(&sheet, "owner", QStringLiteral("Harbour Office"));

        // Reorganisation: 101 refused, 100 accepted (the list is open while Scheduled).
        Click(&sheet, "updateScheduled");
        auto* reorg = Find<QComboBox>(&sheet, "reorgPercent");
        QVERIFY(reorg->isEnabled());
        // setCurrentText takes a text outside the list only because the box is editable; a fixed
        // list would ignore it and keep its old value.
        reorg->setCurrentText(QStringLiteral("101"));
        Click(&sheet, "okButton");
        QCOMPARE(prompt.Texts().back(), std::string("Index Reorganization greater than 100 percent!"));
        // Starts with a digit on purpose: a conversion that stops at the first wrong character
        // would read 1 and let it through.
        reorg->setCurrentText(QStringLiteral("1x"));
        Click(&sheet, "okButton");
        QCOMPARE(prompt.Texts().back(), std::string("Index Reorganization Percentage value is not numeric!"));
        reorg->setCurrentText(QString());
        Click(&sheet, "okButton");
        QCOMPARE(prompt.Texts().back(), std::string("Index Reorganization percentage not entered or zero!"));
        // After the refusal of an empty value the box is filled with 25, so the user goes on from
        // a valid percentage.
        QCOMPARE(reorg->currentText(), QStringLiteral("25"));
        reorg->setCurrentText(QStringLiteral("100"));

        // Refine Level needs a percentage.
        Click(&sheet, "refineLevel");
        QVERIFY(Find<QLineEdit>(&sheet, "refineLevelPercent")->isEnabled());
        QVERIFY(!Find<QLineEdit>(&sheet, "refineCount")->isEnabled());
        Click(&sheet, "okButton");
        // This message also proves the upper limit of the reorganisation: 100 got past that check,
        // where 101 did not.
        QCOMPARE(prompt.Texts().back(), std::string("Refine Search Level Percentage value not entered or zero!"));
        Type(&sheet, "refineLevelPercent", QStringLiteral("40"));

        // A second CD/DVD publish Library in the same CFG file is refused.
        Click(&sheet, "scopePublish");
        // Refused on the click itself, without waiting for OK, and the choice falls back to the
        // local scope.
        QVERIFY(prompt.Texts().back().find("There is already a library with CD/DVD Publish Scope") == 0);
        QVERIFY(Find<QRadioButton>(&sheet, "scopeLocal")->isChecked());
        // Removable media shows the printed label.
        QVERIFY(!Find<QLineEdit>(&sheet, "printedLabel")->isVisibleTo(&sheet));
        Click(&sheet, "scopeRemovable");
        // isVisibleTo asks whether the label would show within the sheet, so the result doesn't
        // hang on the sheet itself being on screen.
        QVERIFY(Find<QLineEdit>(&sheet, "printedLabel")->isVisibleTo(&sheet));
        Click(&sheet, "scopeLocal");

        // Every check passes: without folders OK asks for them.
        Click(&sheet, "okButton");
        QCOMPARE(prompt.Texts().back(),
                 std::string("No folders were assigned to the library.\n"
                             "Continue to select the folders to be included in the library."));
        // OK acts as a step forward here: the properties are accepted, the title takes the new
        // name, and the sheet stays open on the page that still lacks something.
        QCOMPARE(sheet.Tabs()->currentIndex(), int(CLibrarySetupSheet::kFoldersPage));
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Setup Library: ") + QString(34, QLatin1Char('n')));
        QVERIFY(sheet.isVisible());
        QVERIFY(prompt.Unexpected().empty());
    }

    // The folder tree shows dot-folders; a folder typed into Current Folder and Enter is
    // chosen in the tree, and Add assigns it; a typed name that is no folder is refused.
    void dotFoldersAndATypedFolder() {
        CLibraryHome home;
        home.Write(QStringLiteral(".notes/a.txt"), "lanterns\n");
        home.Write(QStringLiteral("letters/deep/b.txt"), "rope\n");
        home.App().ClearCurrentLibrary();
        CLibrarySetupSheet sheet(home.App());
        sheet.show();
        // The name comes first, because leaving the properties page while it is empty is turned
        // back, as propertiesChecksInOrder shows.
        Type(&sheet, "libraryName", QStringLiteral("Letters"));
        sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kFoldersPage);
        QTreeWidgetItem* docs = sheet.DirectoryPage()->ItemOfPath(home.Docs());
        QVERIFY(docs);
        // Opened before its children are read, so the check also holds for a tree that fills a
        // branch on expanding.
        docs->setExpanded(true);
        QStringList children;
        for (int i = 0; i < docs->childCount(); ++i) children << docs->child(i)->text(0);
        QVERIFY2(children.contains(QStringLiteral(".notes")), qPrintable(children.join(' ')));

        auto* current = Find<QLineEdit>(&sheet, "currentFolder");
        auto* tree = Find<QTreeWidget>(&sheet, "LibSelectTreeview");
        const QString deep = home.Docs() + QStringLiteral("/letters/deep");
        current->setFocus();
        current->selectAll();
        QTest::keyClicks(current, deep);
        // In a dialog, a Return that the edit doesn't keep to itself presses the default button,
        // which could close the sheet or add the folder too early.
        QTest::keyClick(current, Qt::Key_Return);
        QVERIFY(sheet.isVisible());  // Enter chose the folder; the sheet stays
        QVERIFY(tree->currentItem());
        // The folder lies two levels below the documents folder and only that one was expanded, so
        // the tree had to find its way through "letters" by itself.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("deep"));
        QCOMPARE(current->text(), deep);
        Click(&sheet, "addFolderButton");
        QCOMPARE(Find<QListWidget>(&sheet, "assignedFolders")->item(0)->text(), deep);
        // Add asked nothing, because "deep" has no sub-folders to include. The empty list also
        // lets the comparison below expect exactly one text.
        QVERIFY(home.Prompt().Texts().empty());

        current->selectAll();
        QTest::keyClicks(current, home.Docs() + QStringLiteral("/none"));
        QTest::keyClick(current, Qt::Key_Return);
        QCOMPARE(home.Prompt().Texts(), std::vector<std::string>{(home.Docs() + QStringLiteral("/none")).toStdString() +
                                                                 " is not an acceptable folder name!\n"
                                                                 "Reselect the folder source."});
    }

    // Follows a new Library through all three pages to OK, then checks what was left on disk: the
    // state of the index files and the Library as read back from the CFG file.
    void createPreprocessesAndSaves() {
        CLibraryHome home;
        home.Write(QStringLiteral("readme"), "no extension\n");
        home.Write(QStringLiteral("notes.txt"), "lanterns and rope\n");
        home.Write(QStringLiteral("old/tfindex.ctl"), "an index kept among the documents\n");
        home.Write(QStringLiteral("old/tfindex00.tdx"), "its block\n");
        home.App().ClearCurrentLibrary();
        CLibrarySetupSheet sheet(home.App());
        sheet.show();
        Type(&sheet, "libraryName", QStringLiteral("Letters"));
        Type(&sheet, "owner", QStringLiteral("Harbour Office"));

        sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kFoldersPage);
        QTreeWidgetItem* item = sheet.DirectoryPage()->ItemOfPath(home.Docs());
        QVERIFY(item);
        Find<QTreeWidget>(&sheet, "LibSelectTreeview")->setCurrentItem(item);
        // Queued before the click, since the question is asked and answered while the click is
        // still being handled.
        home.Prompt().Answer(IDYES);  // include the sub-folders
        Click(&sheet, "addFolderButton");
        QCOMPARE(home.Prompt().Texts().back(),
                 std::string("The selected folder has sub-folders. Do you want to\ninclude the sub-folders in the library?"));
        QVERIFY(Find<QCheckBox>(&sheet, "includeSubFolders")->isChecked());
        // The same folder again keeps one line.
        home.Prompt().Answer(IDYES);
        Click(&sheet, "addFolderButton");
        QCOMPARE(Find<QListWidget>(&sheet, "assignedFolders")->count(), 1);

        // Extensions of the folder and its sub-folder; the index files are never offered.
        sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kExtensionsPage);
        QCOMPARE(Find<QLineEdit>(&sheet, "selectedFolder")->text(), home.Docs());
        auto* all = Find<QListWidget>(&sheet, "allExtensions");
        QStringList offered;
        for (int i = 0; i < all->count(); ++i) offered << all->item(i)->text();
        // Sorted so that the comparison doesn't depend on the order in which the folder was read.
        offered.sort();
        // "readme" gives "*." and "notes.txt" gives "*.TXT" in capitals. The two files in "old"
        // lie in an included sub-folder, yet their .ctl and .tdx are absent.
        QCOMPARE(offered, (QStringList{"*.", "*.TXT"}));
        Click(&sheet, "addSingleButton");
        QCOMPARE(home.Prompt().Texts().back(), std::string("No extension value selected!!"));
        // value(0) yields a null item when nothing matches, where indexing an empty list would be
        // out of range.
        all->setCurrentItem(all->findItems(QStringLiteral("*.TXT"), Qt::MatchExactly).value(0));
        Click(&sheet, "addSingleButton");
        Click(&sheet, "addAllButton");
        // Two and not three: Add All brings the remaining extension without repeating the *.TXT
        // added singly before it.
        QCOMPARE(Find<QListWidget>(&sheet, "selectedExtensions")->count(), 2);
        Click(&sheet, "removeAllButton");
        QCOMPARE(Find<QListWidget>(&sheet, "selectedExtensions")->count(), 0);
        QVERIFY(!Find<QPushButton>(&sheet, "removeSingleButton")->isEnabled());
        // OK with a folder without extensions sends the user back to them.
        Click(&sheet, "okButton");
        QVERIFY(home.Prompt().Texts().back().find("You have not assigned the extensions for this library.") == 0);
        QCOMPARE(sheet.Tabs()->currentIndex(), int(CLibrarySetupSheet::kExtensionsPage));
        Click(&sheet, "addAllButton");

        Click(&sheet, "okButton");
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // OK preprocesses but doesn't index, so block file 0 is still missing. The cast to int is
        // needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), int(kBlockFile0Missing));
        // Read back from the file, so the checks below see what was saved and not what the sheet
        // left in memory. The Library is looked up after this call, not before.
        QVERIFY(home.App().ReloadLibraries());
        const CLibrary* lib = home.App().FindLibrary("Letters");
        QVERIFY(lib);
        QCOMPARE(lib->m_strOwner, std::string("Harbour Office"));
        QCOMPARE(lib->m_strReindex, std::string("Y"));
        QCOMPARE(lib->m_strDateCreated, TodayDateText());
        QCOMPARE(lib->m_Folders.size(), size_t(1));
        QVERIFY(lib->m_Folders[0].m_bSubDirs);
        QCOMPARE(lib->m_Folders[0].m_Extensions.size(), size_t(2));
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // CheckIndexFiles is the witness for preprocessing: 0 means the index is still whole,
    // kBlockFile0Missing that it was deleted. Each sheet lives in its own block and is gone before
    // the result is read.
    void onlyIndexChangesPreprocess() {
        CLibraryHome home;
        home.Write(QStringLiteral("notes.txt"), "lanterns and rope\n");
        // Add assigns only *.TXT, so this file supplies the one extension still to be added in the
        // second part.
        home.Write(QStringLiteral("list.csv"), "a,b\n");
        home.Add("Letters");
        QVERIFY(home.Index("Letters"));

        // The owner alone: the index stays as it is.
        home.App().SelectCurrentLibrary("Letters");
        {
            CLibrarySetupSheet sheet(home.App());
            sheet.show();
            QCOMPARE(sheet.windowTitle(), QStringLiteral("Setup Library: Letters"));
            QVERIFY(Find<QLineEdit>(&sheet, "libraryName")->isReadOnly());
            // The name of a stored Library is fixed: a key press brings an explanation and leaves
            // the text as it was.
            QTest::keyClick(Find<QLineEdit>(&sheet, "libraryName"), Qt::Key_A);
            QVERIFY(home.Prompt().Texts().back().find("The Library Name value is used to uniquely identify") == 0);
            QCOMPARE(Find<QLineEdit>(&sheet, "libraryName")->text(), QStringLiteral("Letters"));
            Type(&sheet, "owner", QStringLiteral("Port Archive"));
            Click(&sheet, "okButton");
            QVERIFY(!sheet.isVisible());
        }
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        QVERIFY(home.App().ReloadLibraries());
        QCOMPARE(home.App().FindLibrary("Letters")->m_strOwner, std::string("Port Archive"));

        // An extension more: preprocessing deletes the index.
        home.App().SelectCurrentLibrary("Letters");
        {
            CLibrarySetupSheet sheet(home.App());
            sheet.show();
            sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kExtensionsPage);
            Click(&sheet, "addAllButton");
            Click(&sheet, "okButton");
            QVERIFY(!sheet.isVisible());
        }
        QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), int(kBlockFile0Missing));
        QVERIFY(home.App().ReloadLibraries());
        // *.TXT from Add and the extension of "list.csv" make two.
        QCOMPARE(home.App().FindLibrary("Letters")->m_Folders[0].m_Extensions.size(), size_t(2));

        // Cancel keeps the stored Library as it was.
        home.App().SelectCurrentLibrary("Letters");
        {
            CLibrarySetupSheet sheet(home.App());
            sheet.show();
            sheet.Tabs()->setCurrentIndex(CLibrarySetupSheet::kFoldersPage);
            Click(&sheet, "removeFolderButton");
            Click(&sheet, "cancelButton");
        }
        // Had Cancel saved the removal, the reloaded Library would have no folder left.
        QVERIFY(home.App().ReloadLibraries());
        QCOMPARE(home.App().FindLibrary("Letters")->m_Folders.size(), size_t(1));
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // The update setting: each stored value checks its radio, the reorganisation list is
    // open for the settings that update by themselves, and the choice is saved (without
    // preprocessing: the index stays).
    void updateSettingLoadsAndSaves() {
        CLibraryHome home;
        home.Write(QStringLiteral("notes.txt"), "lanterns and rope\n");
        home.Add("Letters");
        QVERIFY(home.Index("Letters"));
        // One row is one round: "stored" is put into the Library, "radio" and "reorgOpen" are what
        // the sheet must then show, "choose" is clicked, and "saved" is read back after OK. The
        // row with "X" shows that an unknown value loads as the manual setting.
        struct Case {
            const char* stored;
            const char* radio;
            bool reorgOpen;
            const char* choose;  // the radio then clicked
            const char* saved;
        } cases[] = {
            {"M", "updateManual", false, "updateWatched", "W"},
            {"W", "updateWatched", true, "updateScheduled", "A"},
            {"A", "updateScheduled", true, "updateManual", "M"},
            {"X", "updateManual", false, "updateWatched", "W"},
        };
        for (const Case& c : cases) {
            QVERIFY(home.App().ReloadLibraries());
            // Set in memory only, so it has to follow the reload, which would otherwise bring back
            // the value saved by the round before.
            home.App().FindLibrary("Letters")->m_strIndexUpdate = c.stored;
            home.App().SelectCurrentLibrary("Letters");
            {
                CLibrarySetupSheet sheet(home.App());
                sheet.show();
                QVERIFY2(Find<QRadioButton>(&sheet, c.radio)->isChecked(), c.stored);
                QCOMPARE(Find<QComboBox>(&sheet, "reorgPercent")->isEnabled(), c.reorgOpen);
                Click(&sheet, c.choose);
                // Wrapped in std::string to compare the characters; two plain char pointers would
                // be compared by address.
                QCOMPARE(Find<QComboBox>(&sheet, "reorgPercent")->isEnabled(), std::string(c.saved) != "M");
                Click(&sheet, "okButton");
                QVERIFY(!sheet.isVisible());
            }
            QVERIFY(home.App().ReloadLibraries());
            QCOMPARE(home.App().FindLibrary("Letters")->m_strIndexUpdate, std::string(c.saved));
            QCOMPARE(CheckIndexFiles(home.App(), IndexLocation::Local, "Letters"), 0);
        }
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // The program's watcher: the build's tallowfin-cli beside the program's folder, the
    // Library set to be watched brought up to date, the process ended with the object.
    void watcherProcessIndexesAndEndsWithTheProgram() {
        CLibraryHome home;
        home.Write(QStringLiteral("notes.txt"), "a narwhal\n");
        home.Add("Letters").m_strIndexUpdate = kUpdateWatched;
        // Add saved the Library before its update setting was changed, so it is saved again. The
        // watcher is a process of its own and can't see what is only in this program's memory.
        QVERIFY(home.App().SaveAllLibraries());
        QVERIFY(home.App().SaveSettings());
        QVERIFY(home.Index("Letters"));
        const QString cli = QFileInfo(QStringLiteral(TALLOWFIN_GUI_EXE)).absolutePath() + QStringLiteral("/../cli/tallowfin-cli");
        QString said;
        qint64 pid = 0;
        {
            CLibraryWatch watch;
            // Reports are gathered, as one may arrive in several pieces. "said" is declared
            // outside the block because the lambda holds a reference to it and must not outlive
            // it.
            connect(&watch, &CLibraryWatch::Reported, this, [&said](const QString& lines) { said += lines; });
            QVERIFY(watch.Start(cli));
            pid = watch.ProcessId();
            // Waiting here before the second document is written keeps the counts apart; written
            // earlier, it could be part of the first report, and "1 documents" would not appear.
            QTRY_VERIFY2_WITH_TIMEOUT(said.contains(QStringLiteral("Letters: incremental index, 1 documents")),
                                      qPrintable(said), 30000);
            home.Write(QStringLiteral("more.txt"), "a walrus\n");
            QTRY_VERIFY2_WITH_TIMEOUT(said.contains(QStringLiteral("Letters: incremental index, 2 documents")),
                                      qPrintable(said), 30000);
            QVERIFY(watch.Running());
        }
        // Checked before kill(), because a process id of 0 would mean the caller's own process
        // group and the call would succeed.
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only asks whether the process exists. An ended child that
        // nobody has waited for still counts as existing, so the watch object must have collected
        // it too.
        QCOMPARE(::kill(static_cast<pid_t>(pid), 0), -1);
        // ESRCH says that there is no such process; EPERM would also give -1, but for one that is
        // still running.
        QCOMPARE(errno, ESRCH);
    }

    // A Library with folders asks before its scope changes. No puts the old scope back and keeps
    // the folder; Yes empties the folder list, which counts as a change to the index.
    void scopeChangeWithFoldersAsks() {
        CLibraryHome home;
        home.Add("Letters");
        home.App().SelectCurrentLibrary("Letters");
        CLibrarySetupSheet sheet(home.App());
        sheet.show();
        home.Prompt().Answer(IDNO);
        Click(&sheet, "scopeRemovable");
        QVERIFY(Find<QRadioButton>(&sheet, "scopeLocal")->isChecked());
        QCOMPARE(sheet.Lib().m_Folders.size(), size_t(1));
        home.Prompt().Answer(IDYES);
        Click(&sheet, "scopeRemovable");
        QVERIFY(sheet.Lib().m_Folders.empty());
        QVERIFY(sheet.Flags().m_bIndexChange);
        QVERIFY(home.Prompt().Unexpected().empty());
    }

    // Runs on a mount table given as text and a removable test given as a function, so the result
    // doesn't depend on the drives of the machine.
    void folderSourcesByScope() {
        const std::string mounts =
            "/dev/vda1 / ext4 rw 0 0\n"
            "proc /proc proc rw 0 0\n"
            "tmpfs /run tmpfs rw 0 0\n"
            "/dev/vda2 /srv/my\\040data ext4 rw 0 0\n"
            "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n"
            "/dev/sr0 /media/ann/DISC iso9660 ro 0 0\n"
            "//nas/share /mnt/nas cifs rw 0 0\n"
            "nas:/export /mnt/nfs nfs4 rw 0 0\n"
            "ann@host: /home/ann/remote fuse.sshfs rw 0 0\n"
            "/dev/loop3 /snap/core/1 squashfs ro 0 0\n";
        const auto parsed = ParseMountTable(mounts);
        // Parsing keeps every line, proc and tmpfs included; leaving out what is no folder source
        // is left to FolderSourceRoots.
        QCOMPARE(parsed.size(), size_t(10));
        // The table writes a space as \040, octal for 32 (4 x 8), and the parser turns it back.
        QCOMPARE(parsed[3].m_strMountPoint, std::string("/srv/my data"));
        // Only the stick is called removable, yet the disc is listed for scope "1" as well, so it
        // is recognised without this function.
        auto removable = [](const std::string& device) { return device == "/dev/sdb1"; };
        using Roots = std::vector<std::string>;
        // The home folder leads the list although it has no mount of its own; the disk mounts
        // follow in table order. An unset scope gives the same roots as "2" and "3".
        QCOMPARE(FolderSourceRoots("2", parsed, removable, "/home/ann"), (Roots{"/home/ann", "/", "/srv/my data"}));
        QCOMPARE(FolderSourceRoots("3", parsed, removable, "/home/ann"), (Roots{"/home/ann", "/", "/srv/my data"}));
        QCOMPARE(FolderSourceRoots("", parsed, removable, "/home/ann"), (Roots{"/home/ann", "/", "/srv/my data"}));
        QCOMPARE(FolderSourceRoots("1", parsed, removable, "/home/ann"), (Roots{"/media/ann/STICK", "/media/ann/DISC"}));
        // The sshfs mount is listed here although it lies below the home folder: the file system
        // type decides, not the place.
        QCOMPARE(FolderSourceRoots("4", parsed, removable, "/home/ann"),
                 (Roots{"/mnt/nas", "/mnt/nfs", "/home/ann/remote"}));
    }
};

QTEST_MAIN(LibrarySetupTest)
#include "LibrarySetupTest.moc"
