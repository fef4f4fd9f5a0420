// The Select Extensions page: the extension patterns found in a folder (searched with a
// cancelable "Searching for Extensions" dialog) and the folder's own list.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallowfin {
struct CLibraryFolder;
}

namespace tallowfin::gui {

class CLibrarySetupSheet;

// Dialog 6004, shown while a folder is searched; Cancel stops the search.
class CExtensionSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExtensionSearchDlg(QWidget* owner);
    bool Cancelled() const { return m_bCancelled; }

protected:
    void reject() override { m_bCancelled = true; }

private:
    bool m_bCancelled = false;
};

// The patterns of a folder as the page gathers them, with the search dialog shown.
QStringList SearchExtensions(QWidget* owner, const std::string& folder, bool subDirs);

class CExtensionPage : public QWidget {
    Q_OBJECT
public:
    explicit CExtensionPage(CLibrarySetupSheet& sheet);

    void OnSetActive();
    const std::string& Folder() const { return m_strFolder; }

    void OnAddSingle();
    void OnRemoveSingle();
    void OnAddAll();
    void OnRemoveAll();

private:
    CLibraryFolder* EditedFolder();
    void FillSelected();
    void UpdateButtons();

    CLibrarySetupSheet& m_Sheet;
    std::string m_strFolder;
    QLineEdit* m_pFolder = nullptr;
    QListWidget *m_pAll = nullptr, *m_pSelected = nullptr;
    QPushButton *m_pAddSingle = nullptr, *m_pRemoveSingle = nullptr, *m_pAddAll = nullptr, *m_pRemoveAll = nullptr;
};

}  // namespace tallowfin::gui
