// The Show Tips dialog: one check box per tip area and two buttons that turn every
// tip on or off at once.
#pragma once

#include <QDialog>

class QCheckBox;

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

class CShowTipsDlg : public QDialog {
    Q_OBJECT
public:
    CShowTipsDlg(CTallowfinApp& app, QWidget* owner = nullptr);

    // The box states taken on OK, in the order Startup, Setup, Library, Index, Search,
    // Files View, Tools.
    bool m_bStartup = false, m_bSetup = false, m_bLibrary = false, m_bIndex = false, m_bSearch = false,
         m_bFilesView = false, m_bTools = false;

private:
    void SetAllBoxes(bool on);
    void OnOk();

    CTallowfinApp& m_App;
    QCheckBox* m_pStartup;
    QCheckBox* m_pSetup;
    QCheckBox* m_pLibrary;
    QCheckBox* m_pIndex;
    QCheckBox* m_pSearch;
    QCheckBox* m_pFilesView;
    QCheckBox* m_pTools;
};

}  // namespace tallowfin::gui
