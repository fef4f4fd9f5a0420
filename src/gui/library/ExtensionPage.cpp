/*
 * Fills one list with the extension patterns found on disk for a folder and another with those
 * stored for it in the Library, and moves patterns from the first to the second. Activating the
 * page picks the folder, runs the search with a cancelable dialog and fills both lists. The four
 * button handlers then change the folder's entry in the sheet's Library, report the change and
 * refill the right-hand list from it. The folder is remembered by its path and looked up again for
 * each action.
 */
#include "gui/library/ExtensionPage.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/library/LibraryWidgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tallowfin::gui {

CExtensionSearchDlg::CExtensionSearchDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("extensionSearchDialog"));
    setWindowTitle(QStringLiteral("Searching for Extensions"));
    auto* text = NamedLabel(QStringLiteral("Searching the selected Folders for Extensions.\nPlease wait........."),
                            "searchingText", this);
    auto* cancel = NamedButton(QStringLiteral("&Cancel"), "cancelButton", this);
    // Only sets a flag. The dialog stays up until the search next asks for it and ends, and
    // SearchExtensions then destroys it.
    connect(cancel, &QPushButton::clicked, this, [this] { m_bCancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

// Runs the search on the calling thread while keeping the dialog alive. The callback handles
// pending events and returns false once Cancel was pressed, which asks GatherExtensions to stop.
// The patterns it returns are used either way.
QStringList SearchExtensions(QWidget* owner, const std::string& folder, bool subDirs) {
    CExtensionSearchDlg dialog(owner);
    // Events are processed during the search, so the page's buttons could otherwise be pressed in
    // the middle of it. Application modality blocks input to the other windows.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Lets the dialog appear before the search starts.
    QApplication::processEvents();
    const std::vector<std::string> patterns = GatherExtensions(folder, subDirs, [&dialog] {
        QApplication::processEvents();
        return !dialog.Cancelled();
    });
    QStringList out;
    for (const std::string& p : patterns) out << QString::fromStdString(p);
    return out;
}

CExtensionPage::CExtensionPage(CLibrarySetupSheet& sheet) : m_Sheet(sheet) {
    setObjectName(QStringLiteral("selectExtensionsPage"));
    auto* folderLabel = NamedLabel(QStringLiteral("Selected Folder"), "selectedFolderLabel", this);
    m_pFolder = new CGuardedEdit(QStringLiteral("Selected Folder"), "selectedFolder", this, [this] {
        m_Sheet.App().Prompt().Show(std::string("You cannot type directly into this box. The name displayed\n") +
                                    "was selected on the Select Folders page. If you want to\n" +
                                    "set extensions for a different folder, return to the Select\n" +
                                    "Folders page and choose the folder.");
        // Restores the folder being edited, so the box does not show a name that the buttons would
        // not act on.
        m_pFolder->setText(QString::fromStdString(m_strFolder));
    });
    folderLabel->setBuddy(m_pFolder);

    auto* allLabel = NamedLabel(QStringLiteral("All Extensions in\nthe Above Folder"), "allExtensionsLabel", this);
    m_pAll = new QListWidget(this);
    m_pAll->setObjectName(QStringLiteral("allExtensions"));
    m_pAll->setAccessibleName(AccessibleText(allLabel->text()));
    allLabel->setBuddy(m_pAll);
    auto* selectedLabel =
        NamedLabel(QStringLiteral("Selected Extensions\n From Above Folder"), "selectedExtensionsLabel", this);
    m_pSelected = new QListWidget(this);
    m_pSelected->setObjectName(QStringLiteral("selectedExtensions"));
    m_pSelected->setAccessibleName(AccessibleText(selectedLabel->text()));
    selectedLabel->setBuddy(m_pSelected);

    m_pAddSingle = NamedButton(QStringLiteral("Add &Single >>"), "addSingleButton", this);
    m_pRemoveSingle = NamedButton(QStringLiteral("&Remove Single <<"), "removeSingleButton", this);
    m_pAddAll = NamedButton(QStringLiteral("Add &All >>"), "addAllButton", this);
    m_pRemoveAll = NamedButton(QStringLiteral("Re&move All <<"), "removeAllButton", this);
    connect(m_pAddSingle, &QPushButton::clicked, this, &CExtensionPage::OnAddSingle);
    connect(m_pRemoveSingle, &QPushButton::clicked, this, &CExtensionPage::OnRemoveSingle);
    connect(m_pAddAll, &QPushButton::clicked, this, &CExtensionPage::OnAddAll);
    connect(m_pRemoveAll, &QPushButton::clicked, this, &CExtensionPage::OnRemoveAll);
    // A double click makes the item current first, so the button handlers can be reused without
    // passing the item.
    connect(m_pAll, &QListWidget::itemDoubleClicked, this, &CExtensionPage::OnAddSingle);
    connect(m_pSelected, &QListWidget::itemDoubleClicked, this, &CExtensionPage::OnRemoveSingle);

    auto* layout = new QGridLayout(this);
    layout->addWidget(folderLabel, 0, 0);
    layout->addWidget(m_pFolder, 1, 0, 1, 3);
    layout->addWidget(allLabel, 2, 0);
    layout->addWidget(m_pAll, 3, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_pAddSingle, m_pRemoveSingle, m_pAddAll, m_pRemoveAll}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons, 3, 1);
    layout->addWidget(selectedLabel, 2, 2);
    layout->addWidget(m_pSelected, 3, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    // Both lists are still empty, so all four buttons start disabled.
    UpdateButtons();
}

// Finds the folder by path at each call instead of keeping a pointer, because adding or removing
// folders can move the entries. Null means the Library has no such folder, and callers must check
// for it.
CLibraryFolder* CExtensionPage::EditedFolder() {
    for (CLibraryFolder& f : m_Sheet.Lib().m_Folders)
        if (f.m_strPath == m_strFolder) return &f;
    return nullptr;
}

void CExtensionPage::OnSetActive() {
    // A folder handed over by the sheet goes before the one selected on the folders page.
    std::string folder = m_Sheet.TakePendingFolder();
    if (folder.empty()) folder = m_Sheet.SelectedFolder();
    m_strFolder = folder;
    m_pFolder->setText(QString::fromStdString(folder));
    m_pAll->clear();
    m_pSelected->clear();
    IPrompt& prompt = m_Sheet.App().Prompt();
    CLibraryFolder* edited = EditedFolder();
    if (folder.empty() || !edited) {
        // Without a path no later action can hit a folder by mistake; the lists are already
        // cleared, so the buttons go off too.
        m_strFolder.clear();
        UpdateButtons();
        prompt.Show("You must first select a folder before selecting extensions.\n");
        return;
    }
    // The folder is assigned but not on disk. Both lists stay empty and the buttons disabled,
    // while its stored patterns are left as they are.
    if (!IsDirectory(folder)) {
        UpdateButtons();
        prompt.Show(Format("The folder \"%s\" doesn't exist.\n", folder.c_str()));
        return;
    }
    // The sub-folder flag is read before the search starts processing events. FillSelected looks
    // the folder up anew afterwards instead of using this pointer.
    m_pAll->addItems(SearchExtensions(this, folder, edited->m_bSubDirs));
    FillSelected();
}

// Shows the patterns in stored order, so that a row number is also the index OnRemoveSingle
// erases.
void CExtensionPage::FillSelected() {
    m_pSelected->clear();
    if (CLibraryFolder* f = EditedFolder())
        for (const CLibraryExtension& e : f->m_Extensions) m_pSelected->addItem(QString::fromStdString(e.m_strPattern));
    UpdateButtons();
}

// Depends on whether the lists have entries, not on a selection. The single handlers therefore
// still have to deal with a press when nothing is selected.
void CExtensionPage::UpdateButtons() {
    const bool folder = EditedFolder() != nullptr;
    m_pAddSingle->setEnabled(folder && m_pAll->count() > 0);
    m_pAddAll->setEnabled(folder && m_pAll->count() > 0);
    m_pRemoveSingle->setEnabled(folder && m_pSelected->count() > 0);
    m_pRemoveAll->setEnabled(folder && m_pSelected->count() > 0);
}

void CExtensionPage::OnAddSingle() {
    CLibraryFolder* f = EditedFolder();
    if (!f) return;
    QListWidgetItem* item = m_pAll->currentItem();
    if (!item) {
        m_Sheet.App().Prompt().Show("No extension value selected!!");
        return;
    }
    const std::string pattern = item->text().toStdString();
    // A pattern that is already there is skipped silently and the Library is not marked as
    // changed. The comparison is exact, so "*.TXT" and "*.txt" are two patterns.
    for (const CLibraryExtension& e : f->m_Extensions)
        if (e.m_strPattern == pattern) return;
    f->m_Extensions.push_back({pattern});
    m_Sheet.Changed(true);
    FillSelected();
}

void CExtensionPage::OnRemoveSingle() {
    CLibraryFolder* f = EditedFolder();
    if (!f) return;
    const int row = m_pSelected->currentRow();
    // The row is -1 when nothing is selected. The upper bound guards the erase below.
    if (row < 0 || row >= static_cast<int>(f->m_Extensions.size())) {
        m_Sheet.App().Prompt().Show("No extension value selected!!");
        return;
    }
    f->m_Extensions.erase(f->m_Extensions.begin() + row);
    m_Sheet.Changed(true);
    FillSelected();
}

void CExtensionPage::OnAddAll() {
    CLibraryFolder* f = EditedFolder();
    if (!f) return;
    if (m_pAll->count() == 0) {
        m_Sheet.App().Prompt().Show("No extensions to add!!");
        return;
    }
    // Replaces the stored list instead of merging. With "*.doc" stored and "*.pdf" and "*.txt"
    // found, the result is "*.pdf" and "*.txt", and "*.doc" is gone.
    f->m_Extensions.clear();
    for (int i = 0; i < m_pAll->count(); ++i) f->m_Extensions.push_back({m_pAll->item(i)->text().toStdString()});
    m_Sheet.Changed(true);
    FillSelected();
}

void CExtensionPage::OnRemoveAll() {
    CLibraryFolder* f = EditedFolder();
    // With nothing stored there is nothing to change, so the Library is not reported as changed.
    if (!f || f->m_Extensions.empty()) return;
    f->m_Extensions.clear();
    m_Sheet.Changed(true);
    FillSelected();
}

}  // namespace tallowfin::gui
