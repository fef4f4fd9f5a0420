// The threshold warning: the count run found more candidate files than the Library's
// search file threshold allows; Continue verifies them, Refine returns to the sheet.
#pragma once

#include <QDialog>

namespace tallowfin::gui {

enum : int { kThresholdContinue = 0, kThresholdRefine = 1 };

class CThresholdDlg : public QDialog {
    Q_OBJECT
public:
    // matched and files: the count run's candidate files and the Library's files; the
    // dialog then says "The search found <matched> of the Library's <files> files."
    // below the warning (nothing more when matched is negative).
    explicit CThresholdDlg(QWidget* parent = nullptr, int matched = -1, int files = -1);
    int Result() const { return m_nResult; }

private:
    int m_nResult = kThresholdRefine;  // closing any other way than Continue refines
};

// Shows the dialog: kThresholdContinue or kThresholdRefine.
int ThresholdDialog(QWidget* parent, int matched = -1, int files = -1);

}  // namespace tallowfin::gui
