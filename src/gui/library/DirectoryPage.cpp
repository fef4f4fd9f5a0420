/*
 * Edits a Library's folder list in place: the tree offers folders, Add and Remove change m_Folders
 * in the sheet's Library, and the check box sets the sub-folder flag of the selected entry. Tree
 * nodes are read from disk when first expanded. The path box follows the tree, and a typed path
 * must be found in the tree before it can be added. The list widget mirrors m_Folders row by row,
 * so a change to the folders must be followed by FillAssigned before a row serves as an index
 * again. OnSetActive fills the tree and the list, which the constructor leaves empty.
 */
#include "gui/library/DirectoryPage.h"

#include "core/app/LibraryEditing.h"
#include "core/app/TallowfinApp.h"
#include "core/platform/Directory.h"
#include "gui/library/FolderSources.h"
#include "gui/library/LibrarySetupSheet.h"
#include "gui/library/LibraryWidgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace tallowfin::gui {

namespace {

// The full path is stored apart from the item's text, which is just the folder's name or, for the
// home folder, "Home (path)". The second role marks a node whose sub-folders have been listed.
constexpr int kPathRole = Qt::UserRole;
constexpr int kPopulatedRole = Qt::UserRole + 1;

QString ItemPath(const QTreeWidgetItem* item) { return item ? item->data(0, kPathRole).toString() : QString(); }

}  // namespace

CDirectoryPage::CDirectoryPage(CLibrarySetupSheet& sheet) : m_Sheet(sheet) {
    setObjectName(QStringLiteral("selectFoldersPage"));

    auto* treeLabel = NamedLabel(QStringLiteral("Folder Sources"), "folderSourcesLabel", this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("LibSelectTreeview"));
    m_pTree->setAccessibleName(QStringLiteral("Folder Sources"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumWidth(260);
    treeLabel->setBuddy(m_pTree);
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CDirectoryPage::PopulateTreeNode);
    // The item is null when the tree is cleared, and ItemPath then empties the box.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { m_pCurrent->setText(ItemPath(item)); });

    auto* currentLabel = NamedLabel(QStringLiteral("Current Folder"), "currentFolderLabel", this);
    // The folder chosen in the tree, or typed: Enter takes a typed folder into the tree.
    m_pCurrent = new QLineEdit(this);
    m_pCurrent->setObjectName(QStringLiteral("currentFolder"));
    m_pCurrent->setAccessibleName(QStringLiteral("Current Folder"));
    m_pCurrent->installEventFilter(this);  // Enter chooses the folder, and does not close the sheet
    currentLabel->setBuddy(m_pCurrent);

    m_pSubFolders = new QCheckBox(QStringLiteral("Include Sub-Folders"), this);
    m_pSubFolders->setObjectName(QStringLiteral("includeSubFolders"));
    m_pSubFolders->setAccessibleName(QStringLiteral("Include Sub-Folders"));
    // Connected to clicked, not toggled: OnAssignedChanged sets the box from the selected folder,
    // and toggled would send that back as an edit and mark the Library changed.
    connect(m_pSubFolders, &QCheckBox::clicked, this, &CDirectoryPage::OnSubFoldersToggled);

    m_pAdd = NamedButton(QStringLiteral("&Add >>"), "addFolderButton", this);
    m_pRemove = NamedButton(QStringLiteral("&Remove <<"), "removeFolderButton", this);
    connect(m_pAdd, &QPushButton::clicked, this, &CDirectoryPage::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CDirectoryPage::OnRemove);

    auto* assignedLabel = NamedLabel(QStringLiteral("Assigned Folders"), "assignedFoldersLabel", this);
    m_pAssigned = new QListWidget(this);
    m_pAssigned->setObjectName(QStringLiteral("assignedFolders"));
    m_pAssigned->setAccessibleName(QStringLiteral("Assigned Folders"));
    m_pAssigned->setMinimumWidth(240);
    // Long paths keep their end, the folder's own name, in view; the tip shows them whole.
    m_pAssigned->setTextElideMode(Qt::ElideLeft);
    m_pAssigned->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    assignedLabel->setBuddy(m_pAssigned);
    connect(m_pAssigned, &QListWidget::currentRowChanged, this, &CDirectoryPage::OnAssignedChanged);

    auto* layout = new QGridLayout(this);
    layout->addWidget(treeLabel, 0, 0);
    layout->addWidget(m_pTree, 1, 0, 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pRemove);
    buttons->addStretch();
    layout->addLayout(buttons, 1, 1, 4, 1);
    layout->addWidget(assignedLabel, 0, 2);
    layout->addWidget(m_pAssigned, 1, 2, 4, 1);
    layout->addWidget(currentLabel, 5, 0);
    layout->addWidget(m_pCurrent, 6, 0, 1, 3);
    layout->addWidget(m_pSubFolders, 7, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

void CDirectoryPage::OnSetActive() {
    const std::string scope = m_Sheet.Lib().m_strScope.empty() ? std::string(kScopeLocal) : m_Sheet.Lib().m_strScope;
    // The tree is rebuilt just when the scope differs from the one it was built for, so expanded
    // nodes and the current folder survive a switch between pages.
    if (scope != m_strTreeScope) {
        m_strTreeScope = scope;
        PopulateRoots();
    }
    FillAssigned(SelectedFolder());
}

void CDirectoryPage::PopulateRoots() {
    CTallowfinApp& app = m_Sheet.App();
    app.LogFormat("\ndirpage PopulateTreeNode domain=%d", std::atoi(m_strTreeScope.c_str()));
    m_pTree->clear();
    for (const std::string& root : FolderSourceRoots(m_strTreeScope)) {
        app.LogFormat("\nstrItem=<%s>", root.c_str());
        if (!IsDirectory(root)) continue;
        app.LogFormat("\naccept strItem=<%s>", root.c_str());
        const QString path = QString::fromStdString(root);
        QString text = path;
        if (root == HomeDirectory()) text = QStringLiteral("Home (%1)").arg(path);
        auto* item = new QTreeWidgetItem(m_pTree, {text});
        item->setData(0, kPathRole, path);
        // Shows the expander before the sub-folders are known; they are read when the node opens.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

// Lists one level below the item, once per node. A folder made on disk later doesn't appear until
// PopulateRoots builds the tree anew.
void CDirectoryPage::PopulateTreeNode(QTreeWidgetItem* item) {
    if (!item || item->data(0, kPopulatedRole).toBool()) return;
    item->setData(0, kPopulatedRole, true);
    std::vector<std::string> subs;
    ListSubfolders(ItemPath(item).toStdString(), subs);
    for (const std::string& name : subs) {
        if (name.empty() || name == "." || name == "..") continue;  // dot-folders are folders too
        auto* child = new QTreeWidgetItem(item, {QString::fromStdString(name)});
        child->setData(0, kPathRole, QString::fromStdString(JoinPath(ItemPath(item).toStdString(), name)));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Walks down from a root to the wanted folder, opening and filling each node it passes. With root
// "/media/usb" and path "/media/usb/a/b" it goes through usb and a and stops at b. Null means that
// no root holds the path or that a step is missing from its parent's children.
QTreeWidgetItem* CDirectoryPage::ItemOfPath(const QString& wanted) {
    const QString path = QDir::cleanPath(wanted);
    // The deepest root that holds the path.
    QTreeWidgetItem* at = nullptr;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_pTree->topLevelItem(i);
        const QString rootPath = ItemPath(root);
        // The added slash keeps "/media/usb" from holding "/media/usb2"; the root "/" has its
        // slash already.
        const bool holds = path == rootPath || path.startsWith(rootPath.endsWith('/') ? rootPath : rootPath + '/');
        // The longest root wins: with "/" and "/media/usb" offered, "/media/usb/a" starts from the
        // second.
        if (holds && (!at || rootPath.size() > ItemPath(at).size())) at = root;
    }
    while (at && ItemPath(at) != path) {
        at->setExpanded(true);
        // Expanding may already have filled the node through itemExpanded. This call makes sure
        // the children exist for the search below, and returns at once if the node is marked as
        // populated.
        PopulateTreeNode(at);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i) {
            const QString child = ItemPath(at->child(i));
            if (path == child || path.startsWith(child + '/')) next = at->child(i);
        }
        at = next;
    }
    return at;
}

bool CDirectoryPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pCurrent && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnFolderTyped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CDirectoryPage::OnFolderTyped() {
    const QString typed = m_pCurrent->text().trimmed();
    // A relative name is resolved against the working directory. A folder that exists but lies
    // outside the tree's roots is refused with the same message as a missing one, and so is empty
    // text.
    QTreeWidgetItem* item = QFileInfo(typed).isDir() ? ItemOfPath(QFileInfo(typed).absoluteFilePath()) : nullptr;
    if (!item) {
        m_Sheet.App().Prompt().Show(typed.toStdString() + " is not an acceptable folder name!\n" +
                                    "Reselect the folder source.");
        return;
    }
    m_pTree->setCurrentItem(item);
    m_pTree->scrollToItem(item);
}

// Rebuilds the list from m_Folders in the same order and selects the row whose path equals select.
// When there is none the first row is taken, and an empty list gets -1, no selection.
void CDirectoryPage::FillAssigned(const std::string& select) {
    // With signals blocked, the half-filled list doesn't reach OnAssignedChanged; the direct call
    // at the end brings the button and the box up to date once.
    QSignalBlocker block(m_pAssigned);
    m_pAssigned->clear();
    int row = -1;
    const auto& folders = m_Sheet.Lib().m_Folders;
    for (size_t i = 0; i < folders.size(); ++i) {
        m_pAssigned->addItem(QString::fromStdString(folders[i].m_strPath));
        m_pAssigned->item(static_cast<int>(i))->setToolTip(m_pAssigned->item(static_cast<int>(i))->text());
        if (folders[i].m_strPath == select) row = static_cast<int>(i);
    }
    if (row < 0 && !folders.empty()) row = 0;
    m_pAssigned->setCurrentRow(row);
    OnAssignedChanged();
}

void CDirectoryPage::OnAssignedChanged() {
    const int row = m_pAssigned->currentRow();
    const auto& folders = m_Sheet.Lib().m_Folders;
    m_pRemove->setEnabled(row >= 0);
    m_pSubFolders->setChecked(row >= 0 && row < static_cast<int>(folders.size()) &&
                              folders[static_cast<size_t>(row)].m_bSubDirs);
}

std::string CDirectoryPage::SelectedFolder() const {
    QListWidgetItem* item = m_pAssigned->currentItem();
    return item ? item->text().toStdString() : std::string();
}

void CDirectoryPage::OnAdd() {
    CTallowfinApp& app = m_Sheet.App();
    IPrompt& prompt = app.Prompt();
    QTreeWidgetItem* item = m_pTree->currentItem();
    const std::string path = ItemPath(item).toStdString();
    // The tree's current item decides, not the text in the box: a typed folder counts after Enter
    // has made it current.
    if (path.empty()) {
        prompt.Show(m_pCurrent->text().toStdString() + " is not an acceptable folder name!\n" +
                    "Reselect the folder source.");
        return;
    }
    CLibrary& lib = m_Sheet.Lib();
    const std::string scope = lib.m_strScope.empty() ? std::string(kScopeLocal) : lib.m_strScope;
    if (CheckFolderChoice(prompt, path, scope) < 0) return;
    if (scope == kScopePublish) app.m_strPublishRoot = path;

    std::vector<std::string> subs;
    ListSubfolders(path, subs);
    // Names with a leading dot don't count, so a folder holding just ".config" raises no question,
    // though the tree does list it.
    const bool hasSubFolders =
        std::any_of(subs.begin(), subs.end(), [](const std::string& s) { return !s.empty() && s[0] != '.'; });
    const int at = AddLibraryFolder(lib, path, false);
    m_Sheet.Changed(true);
    FillAssigned(path);
    if (hasSubFolders) {
        const bool include = prompt.Ask(std::string("The selected folder has sub-folders. Do you want to\n") +
                                            "include the sub-folders in the library?",
                                        Buttons::YesNo, Icon::Question) == IDYES;
        lib.m_Folders[static_cast<size_t>(at)].m_bSubDirs = include;
        // The selected row hasn't changed since FillAssigned, so the box must be set by hand.
        m_pSubFolders->setChecked(include);
    }
}

void CDirectoryPage::OnRemove() {
    const int row = m_pAssigned->currentRow();
    auto& folders = m_Sheet.Lib().m_Folders;
    if (row < 0 || row >= static_cast<int>(folders.size())) {
        m_Sheet.App().Prompt().Show("No folder selected to remove!!");
        return;
    }
    // The row equals the index in m_Folders, and the check above keeps it in range. Later folders
    // move up by one, and FillAssigned without a path then selects the first.
    folders.erase(folders.begin() + row);
    m_Sheet.Changed(true);
    FillAssigned();
}

void CDirectoryPage::OnSubFoldersToggled(bool on) {
    const int row = m_pAssigned->currentRow();
    auto& folders = m_Sheet.Lib().m_Folders;
    if (row < 0 || row >= static_cast<int>(folders.size())) {
        // The click has already turned the box, so it is turned back; setChecked doesn't call this
        // handler again.
        m_pSubFolders->setChecked(false);
        m_Sheet.App().Prompt().Show("No folder selected!!");
        return;
    }
    folders[static_cast<size_t>(row)].m_bSubDirs = on;
    m_Sheet.Changed(true);
}

}  // namespace tallowfin::gui
