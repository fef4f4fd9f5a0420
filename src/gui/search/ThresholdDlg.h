// The threshold warning: the count run found more candidate files than the Library's
// search file threshold allows; Continue verifies them, Refine returns to the sheet.
#pragma once

#include <QDialog>

namespace tallowfin::gui {

enum : int { kThresholdContinue = 0, kThresholdRefine = 1 };

class CThresholdDlg : public QDialog {
    Q_OBJECT
public:
    explicit CThresholdDlg(QWidget* parent = nullptr);
    int Result() const { return m_nResult; }

private:
    int m_nResult = kThresholdRefine;  // closing any other way than Continue refines
};

// Shows the dialog: kThresholdContinue or kThresholdRefine.
int ThresholdDialog(QWidget* parent);

}  // namespace tallowfin::gui
