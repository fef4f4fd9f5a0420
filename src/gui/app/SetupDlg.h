// The Tallowfin Setup dialog: the local and network CFG files and index folders, the
// number of search expressions to save, and the log file box.
#pragma once

#include "core/app/StorageSetup.h"
#include "gui/app/SelectFilesDlg.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

// The search count as the OK button takes it, or -1 when it is refused.
int ParseSearchSaveCount(const QString& text);

class CSetupDlg : public QDialog {
    Q_OBJECT
public:
    CSetupDlg(CTallowfinApp& app, QWidget* owner = nullptr);
    FolderChooser m_fnChooser = RunSelectFilesDialog;

    QLineEdit* LocalCfgEdit() const { return m_pLocalCfg; }
    QLineEdit* LocalIndexEdit() const { return m_pLocalIndex; }
    QLineEdit* NetworkCfgEdit() const { return m_pNetworkCfg; }
    QLineEdit* NetworkIndexEdit() const { return m_pNetworkIndex; }
    QComboBox* SearchCountCombo() const { return m_pSearchCount; }
    QCheckBox* LogfileBox() const { return m_pLogfile; }
    bool DefinitionsCopied() const { return m_Storage.DefinitionsCopied(); }

    // The steps behind the buttons, callable directly.
    void OnLocalSelect();
    void OnNetworkSelect();
    void OnSetDefaults();
    void OnOk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void GuardEnter(QLineEdit* edit);
    void GuardLeave(QLineEdit* edit);
    void ShowMembers(bool local);
    void OnLogfileToggled(bool checked);

    CTallowfinApp& m_App;
    CStorageSetup m_Storage;
    QLineEdit* m_pLocalCfg;
    QLineEdit* m_pLocalIndex;
    QLineEdit* m_pNetworkCfg;
    QLineEdit* m_pNetworkIndex;
    QComboBox* m_pSearchCount;
    QCheckBox* m_pLogfile;
    QPushButton* m_pOk;
    bool m_bSearchCountTyped = false;
    bool m_bGuarding = false;
    bool m_bTipPosted = false;
    int m_nTipTimer = 0;
};

}  // namespace tallowfin::gui
