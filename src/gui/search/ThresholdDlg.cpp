/*
 * Asks whether a search that passed the threshold should go on, and returns the answer as a code.
 * Each button stores its code and then closes the dialog, and ThresholdDialog reads the code once
 * exec has returned.
 */
#include "gui/search/ThresholdDlg.h"

#include "core/search/SearchStart.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowfin::gui {

CThresholdDlg::CThresholdDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("thresholdDialog"));
    setWindowTitle(QStringLiteral("Search Threshold Exceeded"));
    auto* text = new QLabel(QString::fromStdString(ThresholdText()), this);
    text->setObjectName(QStringLiteral("thresholdText"));
    text->setAccessibleName(QStringLiteral("Search Threshold Exceeded"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cont = buttons->addButton(QStringLiteral("&Continue"), QDialogButtonBox::AcceptRole);
    cont->setObjectName(QStringLiteral("continueButton"));
    cont->setAccessibleName(QStringLiteral("Continue"));
    // Enter therefore continues the search, while Escape closes the dialog and leaves the initial
    // refine code.
    cont->setDefault(true);
    QPushButton* refine = buttons->addButton(QStringLiteral("&Refine"), QDialogButtonBox::RejectRole);
    refine->setObjectName(QStringLiteral("refineButton"));
    refine->setAccessibleName(QStringLiteral("Refine"));
    // The code is stored before accept, which ends the modal loop in ThresholdDialog.
    connect(cont, &QPushButton::clicked, this, [this] {
        m_nResult = kThresholdContinue;
        accept();
    });
    connect(refine, &QPushButton::clicked, this, [this] {
        m_nResult = kThresholdRefine;
        reject();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

int ThresholdDialog(QWidget* parent) {
    CThresholdDlg dlg(parent);
    // The return value of exec is not needed: the stored code already covers both buttons and any
    // other way of closing.
    dlg.exec();
    return dlg.Result();
}

}  // namespace tallowfin::gui
