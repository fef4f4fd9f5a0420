// The tip dialog: "Did you know ... this about Tallowfin <area>?", the tip text, a box
// that turns the area's tips off, and Close/Continue (and Cancel for Continue tips).
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tallowfin::gui {

// Where a tip goes relative to its owner's rectangle R (the screen when there is no
// owner): 0 centred on R and kept on the screen; 1 a quarter beyond R's right edge with
// its bottom on R's centre line; 3 the same, its top an eighth of its height above the line.
QPoint TipPlacement(int placement, const QRect& owner, const QSize& dialog, const QRect& screen);

class CTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTipDlg(QWidget* owner = nullptr);

    // Set up before exec().
    QString m_strCaptionLine = QStringLiteral("Did you know ...");
    QString m_strHeading;     // empty: the general tip ("Tips")
    QString m_strTipText;
    QString m_strButtonText = QStringLiteral("Close");
    int m_nPlacement = 0;
    bool m_bShowCancel = false;

    // The state of the turn-off box as last recorded (a click, or OK).
    bool m_bTurnOff = false;

    bool IsGeneral() const { return m_strHeading.isEmpty(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Prepare();

    QLabel* m_pCaption;
    QLabel* m_pHeading;
    QPlainTextEdit* m_pText;
    QCheckBox* m_pTurnOffBox;
    QLabel* m_pTurnOffLabel;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    bool m_bPrepared = false;
};

}  // namespace tallowfin::gui
