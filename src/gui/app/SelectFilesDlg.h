// The Select Files dialog: a folder tree beside a file list, from which the storage
// dialogs choose a folder and a file. The tree's domain 2 shows the local file
// systems, domain 4 the mounted network file systems (SMB/CIFS, NFS, SSHFS and the
// desktop's gvfs mounts).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tallowfin::gui {

enum : int { kDomainLocal = 2, kDomainNetwork = 4 };

inline constexpr const char* kCfgFilter =
    "Tallowfin Configuration Files (*.cfg)|*.cfg|All Files (*.*)|*.*||";

struct CSelectFilesRequest {
    QString m_strTitle;
    QString m_strExplanation;
    QString m_strInitialFolder;
    QString m_strInitialFile;
    int m_nDomain = kDomainLocal;
    QString m_strFilter = QLatin1String(kCfgFilter);
};

struct CSelectFilesResult {
    QString m_strFolder;  // the chosen folder's path
    QString m_strFile;    // the chosen file name (no folder)
};

// Shows the chooser; true on OK. The storage dialogs hold one of these so that tests
// can answer in place of the dialog.
using FolderChooser = std::function<bool(QWidget* owner, const CSelectFilesRequest&, CSelectFilesResult&)>;
bool RunSelectFilesDialog(QWidget* owner, const CSelectFilesRequest& request, CSelectFilesResult& result);

// Whether a file-system type (as the mount table names it) is a network one.
bool IsNetworkFileSystem(const QString& type);
// Whether a file-system type holds no user files (proc, sysfs, cgroup ...).
bool IsPseudoFileSystem(const QString& type);
// The top folders of the tree for a domain, as (display name, path) pairs.
QList<QPair<QString, QString>> SelectFilesRoots(int domain);
// "Name (*.a)|*.a|All (*.*)|*.*||" as (name, patterns) pairs; "*.*" matches every file.
QList<QPair<QString, QStringList>> ParseFileFilter(const QString& filter);

class CSelectFilesDlg : public QDialog {
    Q_OBJECT
public:
    CSelectFilesDlg(const CSelectFilesRequest& request, QWidget* owner = nullptr);
    CSelectFilesResult Result() const;

private:
    void AddChildren(QTreeWidgetItem* item);
    void SelectFolder(const QString& path);
    void FillFileList();
    void OnOk();

    CSelectFilesRequest m_Request;
    QList<QPair<QString, QStringList>> m_Filters;
    QTreeWidget* m_pTree;
    QListWidget* m_pFiles;
    QLineEdit* m_pFolder;
    QLineEdit* m_pFileName;
    QComboBox* m_pFilter;
};

}  // namespace tallowfin::gui
