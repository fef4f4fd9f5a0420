/*
 * Warns that a search passed the threshold and reports whether to continue or refine. Each button
 * stores its own code before closing the dialog, and ThresholdDialog runs it modally and returns
 * that code. Escape or the window's close button stores nothing, so the initial refine value
 * stands.
 */
#include "gui/search/ThresholdDlg.h"

#include "core/search/SearchStart.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallowfin::gui {

CThresholdDlg::CThresholdDlg(QWidget* parent, int matched, int files) : QDialog(parent) {
    setObjectName(QStringLiteral("thresholdDialog"));
    setWindowTitle(QStringLiteral("Search Threshold Exceeded"));
    auto* text = new QLabel(QString::fromStdString(ThresholdText()), this);
    text->setObjectName(QStringLiteral("thresholdText"));
    text->setAccessibleName(QStringLiteral("Search Threshold Exceeded"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cont = buttons->addButton(QStringLiteral("&Continue"), QDialogButtonBox::AcceptRole);
    cont->setObjectName(QStringLiteral("continueButton"));
    cont->setAccessibleName(QStringLiteral("Continue"));
    // Enter therefore continues the search, while Escape refines it.
    cont->setDefault(true);
    QPushButton* refine = buttons->addButton(QStringLiteral("&Refine"), QDialogButtonBox::RejectRole);
    refine->setObjectName(QStringLiteral("refineButton"));
    refine->setAccessibleName(QStringLiteral("Refine"));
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
    // Zero still shows the line; only a negative count leaves it out. With 12 and 300 it reads
    // "The search found 12 of the Library's 300 files."
    if (matched >= 0) {
        auto* count = new QLabel(QStringLiteral("The search found %1 of the Library's %2 files.").arg(matched).arg(files), this);
        count->setObjectName(QStringLiteral("countText"));
        layout->addWidget(count);
    }
    layout->addWidget(buttons);
}

int ThresholdDialog(QWidget* parent, int matched, int files) {
    CThresholdDlg dlg(parent, matched, files);
    dlg.exec();
    // The value of exec() cannot stand in for this: Continue ends it with QDialog::Accepted, which
    // is 1, the same number as kThresholdRefine.
    return dlg.Result();
}

}  // namespace tallowfin::gui
