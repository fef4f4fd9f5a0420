// Format Files View: which columns the Files view shows, path or title, and whether
// the hits of every file are combined into the list.
#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

class CFilesViewFormatDlg : public QDialog {
    Q_OBJECT
public:
    CFilesViewFormatDlg(CTallowfinApp& app, QWidget* parent = nullptr);
    void accept() override;

private:
    CTallowfinApp& m_App;
    QCheckBox *m_pRank, *m_pSize, *m_pModified, *m_pCombine;
    QRadioButton *m_pPath, *m_pTitle;
};

}  // namespace tallowfin::gui
