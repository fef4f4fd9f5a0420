// The Select Folders page: a tree of the storage locations that fit the Library's
// scope, and the Library's assigned folders with their sub-folder flags.
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tallowfin::gui {

class CLibrarySetupSheet;

class CDirectoryPage : public QWidget {
    Q_OBJECT
public:
    explicit CDirectoryPage(CLibrarySetupSheet& sheet);

    // Every activation: the tree for the current scope, the assigned folders.
    void OnSetActive();
    // The path of the selected assigned folder, or empty.
    std::string SelectedFolder() const;

    void OnAdd();
    void OnRemove();
    // Enter in the Current Folder box: the typed folder is chosen in the tree.
    void OnFolderTyped();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnSubFoldersToggled(bool on);

    // The tree item of a path (its roots and parents expanded on the way), or null.
    QTreeWidgetItem* ItemOfPath(const QString& path);

private:
    void PopulateRoots();
    void PopulateTreeNode(QTreeWidgetItem* item);
    void FillAssigned(const std::string& select = std::string());
    void OnAssignedChanged();

    CLibrarySetupSheet& m_Sheet;
    std::string m_strTreeScope;  // the scope the tree was built for
    QTreeWidget* m_pTree = nullptr;
    QLineEdit* m_pCurrent = nullptr;
    QCheckBox* m_pSubFolders = nullptr;
    QPushButton *m_pAdd = nullptr, *m_pRemove = nullptr;
    QListWidget* m_pAssigned = nullptr;
};

}  // namespace tallowfin::gui
