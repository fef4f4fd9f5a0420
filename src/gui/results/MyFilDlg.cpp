/*
 * Sets up two Qt file dialogs, one as a class for the caller to run and one inside a function that
 * runs it and returns the path.
 */
#include "gui/results/MyFilDlg.h"

#include <QDir>

namespace tallowfin::gui {

CMyFilDlg::CMyFilDlg(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Select File to Receive Hits List"), QDir::homePath(),
                  QStringLiteral("Text Files (*.txt)")) {
    setObjectName(QStringLiteral("MyFilDlg"));
    setAccessibleName(windowTitle());
    // The program's own dialog, so that it looks and answers the same on every desktop.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);  // the export asks itself
    setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, although the dialog is in open mode.
    setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one: "hits" becomes "hits.txt".
    setDefaultSuffix(QStringLiteral("txt"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Select file"));
}

QString ChooseFolder(QWidget* parent) {
    QFileDialog dlg(parent, QStringLiteral("Select Folder"), QDir::homePath());
    dlg.setObjectName(QStringLiteral("FolderDialog"));
    dlg.setAccessibleName(dlg.windowTitle());
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    // An accepted dialog without a selection counts as Cancel, so first() is not called on an
    // empty list.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

}  // namespace tallowfin::gui
