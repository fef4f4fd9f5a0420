/*
 * Shows the progress of Library runs that share a thread with the windows. CRunWindowGuard
 * disables the windows open at its creation, while the two modeless dialogs stay up during a run.
 * The run must call PumpMessages regularly, as painting and key or button presses are handled
 * there. Destroy hides a dialog but doesn't delete it, so its widgets can still be read
 * afterwards.
 */
#include "gui/library/IndexProgressDlg.h"

#include "core/platform/Format.h"
#include "gui/library/LibraryWidgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tallowfin::gui {

CRunWindowGuard::CRunWindowGuard() {
    // Windows already disabled are passed over and not noted, so the destructor doesn't enable
    // what something else disabled; with two guards nested, the inner one leaves the outer one's
    // windows alone. A dialog opened after the guard isn't disabled by it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled() && w->windowType() != Qt::ToolTip) {
            w->setEnabled(false);
            m_Disabled << w;
        }
}

CRunWindowGuard::~CRunWindowGuard() {
    // A QPointer turns null when its window is deleted during the run, and such an entry is
    // skipped.
    for (const QPointer<QWidget>& w : m_Disabled)
        if (w) w->setEnabled(true);
}

// ---- the progress dialog -------------------------------------------------------------

CIndexProgressDlg::CIndexProgressDlg(Mode mode, const QString& libraryName, const QString& sizeText, QWidget* owner)
    : QDialog(owner ? owner : QApplication::activeWindow()) {
    setObjectName(QStringLiteral("indexProgressDialog"));
    const bool index = mode == Mode::Index;
    setWindowTitle((index ? QStringLiteral("Indexing Library: ") : QStringLiteral("Preprocessing Library: ")) +
                   libraryName);
    setModal(false);

    auto* text = NamedLabel(index ? QStringLiteral("Please wait while the Library is indexed.")
                                  : QStringLiteral("Please wait while the Library is preprocessed."),
                            "progressText", this);
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QStringLiteral("progressBar"));
    m_pBar->setAccessibleName(QStringLiteral("Progress"));
    m_pBar->setRange(0, 100);
    m_pBar->setValue(0);
    m_pSizeText = NamedLabel(sizeText, "sizeText", this);
    m_pSizeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for a long size text keeps the row from shifting as the number grows.
    m_pSizeText->setMinimumWidth(m_pSizeText->fontMetrics().horizontalAdvance(QStringLiteral("9999.9 MBytes")));
    auto* count = NamedLabel(index ? QStringLiteral("0 documents, 0.0 MB") : QString(), "countText", this);
    m_pCountText = count;
    auto* hint = NamedLabel(QStringLiteral("Use the ESC key, Enter key, or\nCancel button to abort."), "abortHint", this);
    auto* cancel = NamedButton(QStringLiteral("Cancel"), "cancelButton", this);
    // Enter presses the default button and Escape arrives through reject, so both end in OnCancel.
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &CIndexProgressDlg::OnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pBar);
    auto* row = new QHBoxLayout;
    row->addWidget(count);
    row->addStretch();
    row->addWidget(m_pSizeText);
    layout->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    setMinimumWidth(420);
    show();
    // Handles the pending events so the window can appear before the caller's work keeps the
    // thread busy.
    QApplication::processEvents();
}

void CIndexProgressDlg::SetRange(int lower, int upper) {
    if (!m_bDestroyed) m_pBar->setRange(lower, upper);
}

void CIndexProgressDlg::SetPos(int pos) {
    if (!m_bDestroyed) m_pBar->setValue(pos);
}

void CIndexProgressDlg::SetSizeText(const std::string& text) {
    if (!m_bDestroyed) m_pSizeText->setText(QString::fromStdString(text));
}

void CIndexProgressDlg::SetDone(int documents, int64_t bytes) {
    if (m_bDestroyed) return;
    // A megabyte is 1,000,000 bytes here: 1 document and 2,540,000 bytes give "1 document, 2.5
    // MB".
    const QString text = QString::fromStdString(Format("%d document%s, %.1f MB", documents, documents == 1 ? "" : "s",
                                                       static_cast<double>(bytes) / 1e6));
    if (m_pCountText->text() != text) m_pCountText->setText(text);
}

QString CIndexProgressDlg::CountText() const { return m_pCountText->text(); }

void CIndexProgressDlg::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

void CIndexProgressDlg::Destroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    hide();
}

int CIndexProgressDlg::Pos() const { return m_pBar->value(); }
QString CIndexProgressDlg::SizeText() const { return m_pSizeText->text(); }

// Leaves out QDialog::reject, which would hide the window at the first Escape.
void CIndexProgressDlg::reject() { OnCancel(); }

void CIndexProgressDlg::OnCancel() {
    // The first press is just counted and the window stays; the second hides it, and later ones
    // find it destroyed and do nothing more.
    if (++m_nCancelPresses >= 2) Destroy();
}

// ---- the incremental run's dialog ------------------------------------------------------

CIncrementalDlg::CIncrementalDlg(QWidget* owner) : QDialog(owner ? owner : QApplication::activeWindow()) {
    setObjectName(QStringLiteral("incrementalDialog"));
    setWindowTitle(QStringLiteral("Incrememtal Indexing"));
    setModal(false);
    auto* text = NamedLabel(QStringLiteral("Indexing new or changed files.\nPlease wait........."), "waitText", this);
    auto* cancel = NamedButton(QStringLiteral("&Cancel"), "cancelButton", this);
    cancel->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    show();
    QApplication::processEvents();
}

void CIncrementalDlg::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

// The flag makes repeated calls return at once.
void CIncrementalDlg::Destroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    hide();
}

}  // namespace tallowfin::gui
