// The Start Up dialog: the first LIBRARY command shows it while no local storage is
// defined. It proposes the default CFG file and index folder and creates them on OK.
#pragma once

#include "gui/app/SelectFilesDlg.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

class CStartUpDlg : public QDialog {
    Q_OBJECT
public:
    CStartUpDlg(CTallowfinApp& app, QWidget* owner = nullptr);
    FolderChooser m_fnChooser = RunSelectFilesDialog;

    QLineEdit* CfgEdit() const { return m_pCfg; }
    QLineEdit* IndexEdit() const { return m_pIndex; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDefaults();
    void OnSelectLocation();
    void OnOk();

    CTallowfinApp& m_App;
    QLineEdit* m_pCfg;
    QLineEdit* m_pIndex;
    QPushButton* m_pOk;
    bool m_bGuarding = false;
};

}  // namespace tallowfin::gui
