// The simple page: one word or phrase.
#pragma once

#include "gui/search/SearchPage.h"

namespace tallowfin::gui {

// Adds to CFullTextPage the two Clear buttons and the rule that one term makes the whole full-text
// part.
class CSimpleSearchPage : public CFullTextPage {
    Q_OBJECT
public:
    explicit CSimpleSearchPage(CSearchSetupSheet& sheet);

    void Create() override;
    void OnSetActive() override;
    void ChooseHistory(const std::string& entry) override;

private:
    void OnTextEdited(const QString& text);
    void OnApply();
    void OnClear(bool all);
    std::string CloseWithTerm(const std::string& term) override;
    std::string TypedTerm() const override;

    // Disabled until OnTextEdited sees text, unlike Clear All, which this class never disables.
    QPushButton* m_pClear;
    QPushButton* m_pClearAll;
};

}  // namespace tallowfin::gui
