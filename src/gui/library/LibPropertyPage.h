// The Library Properties page: name, owner, scope, update, reorganisation, refine
// search, printed disk label and spell checking, with the checks made when it is left.
#pragma once

#include "core/app/LibraryEditing.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tallowfin::gui {

class CLibrarySetupSheet;

class CLibPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CLibPropertyPage(CLibrarySetupSheet& sheet);

    // Fills the controls from the working Library (or the defaults of a new one).
    void Load();
    // Every activation: the network choice, the printed label, the reorganisation list.
    void OnSetActive();
    // What happens when the page is left (and on OK).
    enum class Leave { Stay, Leave, Redirected };
    Leave OnKillActive();

    CLibraryProperties Values() const;

private:
    void OnScopeClicked(int id);
    void OnRefineClicked();
    void UpdateEnabling();
    void SetScopeRadio(const std::string& scope);
    std::string ScopeOfRadio() const;

    CLibrarySetupSheet& m_Sheet;
    QLineEdit *m_pName = nullptr, *m_pOwner = nullptr, *m_pLabel = nullptr, *m_pCount = nullptr, *m_pLevel = nullptr;
    QLabel* m_pLabelCaption = nullptr;
    QRadioButton *m_pLocal = nullptr, *m_pRemovable = nullptr, *m_pPublish = nullptr, *m_pNetwork = nullptr;
    QRadioButton *m_pManual = nullptr, *m_pScheduled = nullptr, *m_pWatched = nullptr;
    QRadioButton *m_pRefineManual = nullptr, *m_pRefineFile = nullptr, *m_pRefineLevel = nullptr;
    QButtonGroup* m_pScopeGroup = nullptr;
    QComboBox* m_pReorg = nullptr;
    QCheckBox* m_pSpell = nullptr;
    bool m_bLoading = false;
};

}  // namespace tallowfin::gui
