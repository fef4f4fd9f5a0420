// The two pickers of the Files view: the file that receives an exported list, and the
// folder that receives copied files. Both start in the user's home folder.
#pragma once

#include <QFileDialog>

namespace tallowfin::gui {

class CMyFilDlg : public QFileDialog {
    Q_OBJECT
public:
    explicit CMyFilDlg(QWidget* parent = nullptr);
};

// The folder picker: the chosen folder, or "" on Cancel.
QString ChooseFolder(QWidget* parent);

}  // namespace tallowfin::gui
