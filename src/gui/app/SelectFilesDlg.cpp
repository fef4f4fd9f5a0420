/*
 * Lets the user pick a folder from a lazily filled tree and a file name from the list beside it,
 * and hands both back as text. The constructor lists the roots for the requested domain, connects
 * the signals and then opens the initial folder. From there a change of tree item sets the folder
 * box, which FillFileList reads together with the filter, and a change of list item sets the file
 * name box. OnOk checks those two boxes and Result returns them.
 */
#include "gui/app/SelectFilesDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStorageInfo>
#include <QTreeWidget>

namespace tallowfin::gui {

// A label with an object name, as every control of the dialogs has.
static QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
namespace {

// Both roles sit on column 0 of a tree item: the first holds its path, the second is set once
// AddChildren has read its subfolders.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

}  // namespace

// The whole type name must match, ignoring case: "NFS4" counts as network, while a FUSE type not
// listed here does not.
bool IsNetworkFileSystem(const QString& type) {
    static const QStringList network = {QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"),
                                        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("fuse.sshfs"),
                                        QStringLiteral("sshfs"), QStringLiteral("fuse.gvfsd-fuse"),
                                        QStringLiteral("9p"), QStringLiteral("afs")};
    return network.contains(type.toLower());
}

// Types such as tmpfs, overlay and squashfs are listed too, so their mounts get no root of their
// own in the local tree, though its "/" root still leads to them.
bool IsPseudoFileSystem(const QString& type) {
    static const QStringList pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),     QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),    QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"),    QStringLiteral("bpf"),
        QStringLiteral("debugfs"),    QStringLiteral("tracefs"),   QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),  QStringLiteral("configfs"),  QStringLiteral("fusectl"),
        QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),   QStringLiteral("efivarfs"),
        QStringLiteral("squashfs"),   QStringLiteral("nsfs"),      QStringLiteral("rpc_pipefs"),
        QStringLiteral("overlay"),    QStringLiteral("tmpfs")};
    return pseudo.contains(type.toLower());
}

// The order matters: SelectFolder falls back to the first root, Home in the local domain, when
// none holds the wanted folder. The network domain has no fixed roots, so its list can be empty.
QList<QPair<QString, QString>> SelectFilesRoots(int domain) {
    QList<QPair<QString, QString>> roots;
    if (domain == kDomainLocal) {
        roots.append({QStringLiteral("Home"), QDir::homePath()});
        roots.append({QStringLiteral("File System"), QStringLiteral("/")});
    }
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid()) continue;
        const QString type = QString::fromLatin1(volume.fileSystemType());
        const QString path = volume.rootPath();
        const bool network = IsNetworkFileSystem(type);
        // The network domain keeps network types alone. The local domain drops those, the pseudo
        // types and "/", which was already added above.
        if (domain == kDomainNetwork ? !network : (network || IsPseudoFileSystem(type) || path == QLatin1String("/")))
            continue;
        if (type == QLatin1String("fuse.gvfsd-fuse")) {
            // The desktop's gvfs mounts: one folder per mounted share below the mount point.
            for (const QFileInfo& share : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                roots.append({share.fileName(), share.absoluteFilePath()});
            continue;
        }
        // A volume labelled Data at /mnt/data shows as "Data (/mnt/data)"; without a label the
        // path stands alone instead of appearing twice.
        const QString name = volume.displayName().isEmpty() ? path : volume.displayName();
        roots.append({name == path ? path : name + QStringLiteral(" (") + path + QLatin1Char(')'), path});
    }
    return roots;
}

QList<QPair<QString, QStringList>> ParseFileFilter(const QString& filter) {
    QList<QPair<QString, QStringList>> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // kCfgFilter splits into six parts: two name and pattern pairs, then two empty strings from
    // the closing "||". The empty name at i = 4 ends the loop. A last part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        out.append({parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    }
    return out;
}

bool RunSelectFilesDialog(QWidget* owner, const CSelectFilesRequest& request, CSelectFilesResult& result) {
    // The network tree lists the mounted shares, which can take a moment: the wait
    // cursor shows while the dialog builds.
    const bool wait = request.m_nDomain == kDomainNetwork;
    if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
    CSelectFilesDlg dlg(request, owner);
    if (wait) QApplication::restoreOverrideCursor();
    // The cursor is restored before exec, or the dialog would run under the wait cursor. On
    // Cancel, result stays as the caller passed it.
    if (dlg.exec() != QDialog::Accepted) return false;
    result = dlg.Result();
    return true;
}

CSelectFilesDlg::CSelectFilesDlg(const CSelectFilesRequest& request, QWidget* owner)
    : QDialog(owner), m_Request(request), m_Filters(ParseFileFilter(request.m_strFilter)) {
    setObjectName(QStringLiteral("selectFilesDialog"));
    setWindowTitle(request.m_strTitle);

    auto* explanation = new QLabel(request.m_strExplanation, this);
    explanation->setObjectName(QStringLiteral("explanationText"));
    explanation->setWordWrap(true);

    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("folderTree"));
    m_pTree->setHeaderHidden(true);
    m_pFiles = new QListWidget(this);
    m_pFiles->setObjectName(QStringLiteral("fileList"));
    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("treeAndFiles"));
    split->addWidget(m_pTree);
    split->addWidget(m_pFiles);

    m_pFolder = new QLineEdit(this);
    m_pFolder->setObjectName(QStringLiteral("folderEdit"));
    m_pFolder->setReadOnly(true);
    m_pFileName = new QLineEdit(request.m_strInitialFile, this);
    m_pFileName->setObjectName(QStringLiteral("fileNameEdit"));
    m_pFilter = new QComboBox(this);
    m_pFilter->setObjectName(QStringLiteral("filterCombo"));
    // Entries follow the order of m_Filters, because FillFileList uses the combo's index as an
    // index into that list.
    for (const auto& f : m_Filters) m_pFilter->addItem(f.first);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectFilesDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(explanation, 0, 0, 1, 2);
    grid->addWidget(split, 1, 0, 1, 2);
    grid->addWidget(NamedLabel(QStringLiteral("Folder:"), "folderLabel", this), 2, 0);
    grid->addWidget(m_pFolder, 2, 1);
    grid->addWidget(NamedLabel(QStringLiteral("File name:"), "fileNameLabel", this), 3, 0);
    grid->addWidget(m_pFileName, 3, 1);
    grid->addWidget(NamedLabel(QStringLiteral("Files of type:"), "filterLabel", this), 4, 0);
    grid->addWidget(m_pFilter, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);
    resize(680, 460);

    for (const auto& [name, path] : SelectFilesRoots(request.m_nDomain)) {
        auto* item = new QTreeWidgetItem(m_pTree, {name});
        item->setData(0, kPathRole, path);
        // The arrow is forced on, since the item has no children until it is expanded and would
        // otherwise offer no way to open it.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    connect(m_pTree, &QTreeWidget::itemExpanded, this, &CSelectFilesDlg::AddChildren);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            m_pFolder->setText(item->data(0, kPathRole).toString());
            FillFileList();
        }
    });
    connect(m_pFiles, &QListWidget::currentTextChanged, m_pFileName, &QLineEdit::setText);
    connect(m_pFilter, &QComboBox::currentIndexChanged, this, &CSelectFilesDlg::FillFileList);
    // Must follow the connections: selecting the folder fills the folder box and the file list
    // through them.
    SelectFolder(request.m_strInitialFolder);
}

// Reads one level of subfolders, the first time an item is expanded or SelectFolder walks through
// it. The mark keeps a second call from adding the same children again, so folders created later
// do not show up while the dialog lives.
void CSelectFilesDlg::AddChildren(QTreeWidgetItem* item) {
    if (item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    const QDir dir(item->data(0, kPathRole).toString());
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subs) {
        auto* child = new QTreeWidgetItem(item, {sub.fileName()});
        child->setData(0, kPathRole, sub.absoluteFilePath());
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // A folder without listed subfolders loses the arrow it was given in advance.
    if (subs.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void CSelectFilesDlg::SelectFolder(const QString& path) {
    // Walks down from the deepest root that holds the folder, expanding as it goes.
    const QString target = QDir::cleanPath(path);
    QTreeWidgetItem* best = nullptr;
    int bestLength = -1;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_pTree->topLevelItem(i);
        const QString rootPath = QDir::cleanPath(root->data(0, kPathRole).toString());
        // The slash added to the root keeps /home/u from holding /home/u2; "/" already ends in
        // one.
        const bool holds = target == rootPath || target.startsWith(rootPath.endsWith('/') ? rootPath : rootPath + '/');
        // For /home/u/docs both "/" (length 1) and /home/u (length 7) hold the target, and the
        // longer one wins.
        if (holds && rootPath.size() > bestLength) {
            best = root;
            bestLength = static_cast<int>(rootPath.size());
        }
    }
    if (!best) {
        if (m_pTree->topLevelItemCount() > 0) m_pTree->setCurrentItem(m_pTree->topLevelItem(0));
        return;
    }
    QTreeWidgetItem* item = best;
    // In the same example mid(7) leaves "/docs", which splits into the single part "docs".
    QString rest = target.mid(bestLength);
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        AddChildren(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == part) next = item->child(i);
        // A part with no matching child, such as a missing or hidden folder or a trailing file
        // name, ends the walk at the deepest folder found.
        if (!next) break;
        item = next;
    }
    m_pTree->setCurrentItem(item);
    m_pTree->scrollToItem(item);
}

void CSelectFilesDlg::FillFileList() {
    m_pFiles->clear();
    const QString folder = m_pFolder->text();
    if (folder.isEmpty()) return;
    QStringList patterns;
    const int f = m_pFilter->currentIndex();
    // With "*.*" the pattern list stays empty, which QDir takes as no filter; used as a pattern it
    // would match only names that contain a dot.
    if (f >= 0 && f < m_Filters.size() && !m_Filters[f].second.contains(QStringLiteral("*.*")))
        patterns = m_Filters[f].second;
    const QStringList names = QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    m_pFiles->addItems(names);
}

void CSelectFilesDlg::OnOk() {
    // A file name, not a path: the folder is the one chosen in the tree.
    const QString name = m_pFileName->text().trimmed();
    // A refused entry leaves the dialog open without a message. The file is not required to exist,
    // so a new name can be entered.
    if (m_pFolder->text().isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return;
    accept();
}

CSelectFilesResult CSelectFilesDlg::Result() const {
    // Trimmed as in OnOk, so the name returned is the one that was checked.
    return {m_pFolder->text(), m_pFileName->text().trimmed()};
}

}  // namespace tallowfin::gui
