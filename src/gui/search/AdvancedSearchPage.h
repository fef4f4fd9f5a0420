// The advanced page: terms joined by AND, OR, NOT or proximity, and the refine form
// that reopens the previous expression for one more AND or NOT term.
#pragma once

#include "gui/search/SearchPage.h"

class QLabel;

namespace tallowfin::gui {

class CAdvancedSearchPage : public CFullTextPage {
    Q_OBJECT
public:
    explicit CAdvancedSearchPage(CSearchSetupSheet& sheet);

    void OnSetActive() override;
    void ChooseHistory(const std::string& entry) override;

private:
    void OnTextEdited(const QString& text);
    void OnOperator(const std::string& word);
    void OnProximity();
    void OnApply();
    void OnClear(bool all);
    void ShowRefineForm();
    void SetOperators(bool andNot, bool orOn, bool prox);
    std::string CloseWithTerm(const std::string& term) override;

    QPushButton* m_pAnd;
    QPushButton* m_pOr;
    QPushButton* m_pNot;
    QPushButton* m_pProx;
    QComboBox* m_pDistance;
    QPushButton* m_pClear;
    QPushButton* m_pClearAll;
    QLabel* m_pHint;
    bool m_bRefineFormShown = false;
    bool m_bRefineOperatorWanted = false;  // the refine form waits for AND or NOT
};

}  // namespace tallowfin::gui
