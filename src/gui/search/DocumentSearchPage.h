// The document page: conditions on the file name, size and last-write date, built into
// the document part of the expression.
#pragma once

#include "gui/search/SearchPage.h"

class QButtonGroup;
class QRadioButton;

namespace tallowfin::gui {

class CDocumentSearchPage : public CSearchPage {
    Q_OBJECT
public:
    explicit CDocumentSearchPage(CSearchSetupSheet& sheet);

    void OnSetActive() override;
    QWidget* FirstBox() const override;
    bool OnKillActive() override;
    bool OnOK() override;
    void ChooseHistory(const std::string& entry) override;
    // Builds the document part from the controls; false after the message of the first
    // value that is wrong (the focus goes to its box).
    bool BuildDocumentPart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChanged();
    void OnRadio();
    void OnRev();
    void OnApply();
    void OnClear(bool all);
    void ResetControls();
    void LoadDocumentPart(const std::string& part);
    void SetDirection(char direction);
    void SetAllEnabled(bool on);

    QLineEdit* m_pName;
    QLineEdit* m_pGreater;
    QLineEdit* m_pLess;
    QRadioButton* m_pBetween;
    QRadioButton* m_pMonths;
    QRadioButton* m_pDays;
    QButtonGroup* m_pRadios;
    QLineEdit* m_pStart;
    QLineEdit* m_pEnd;
    QComboBox* m_pMonthsBox;
    QComboBox* m_pDaysBox;
    QPushButton* m_pRev;
    QPushButton* m_pClear;
    QPushButton* m_pClearAll;
    char m_cDirection = '<';  // '<' within the previous months or days, '>' before them
};

}  // namespace tallowfin::gui
