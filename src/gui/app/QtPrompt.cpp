/*
 * Shows the core's questions in blocking message boxes and its progress in a dialog with a Cancel
 * button. Ask maps the caller's icon and button set to Qt's and turns the answer back into an ID
 * code. The progress class reaches its dialog through a guarded pointer, so once the dialog is
 * gone, by Destroy or with its owner window, the setters do nothing and it reports itself
 * cancelled.
 */
#include "gui/app/QtPrompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

namespace tallowfin::gui {

int CQtPrompt::Ask(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
    // Owned by the active window, but never by the splash or About picture, which
    // closes (and is destroyed) on the next click.
    QWidget* owner = QApplication::activeWindow();
    if (owner && owner->windowType() == Qt::SplashScreen) owner = nullptr;
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        default:
            // Esc or the close box: Cancel where there is one, else No, else OK.
            if (buttons == Buttons::YesNo) return IDNO;
            if (buttons == Buttons::Ok) return IDOK;
            return IDCANCEL;
    }
}

CQtProgress::CQtProgress(const QString& title, QWidget* owner)
    : m_pDialog(new QProgressDialog(title, QObject::tr("Cancel"), 0, 100,
                                    owner ? owner : QApplication::activeWindow())) {
    m_pDialog->setObjectName(QStringLiteral("progressDialog"));
    m_pDialog->setWindowTitle(QStringLiteral("Tallowfin"));
    m_pDialog->setWindowModality(Qt::WindowModal);
    // With a duration of zero Qt does not hold the dialog back while it estimates the time left.
    m_pDialog->setMinimumDuration(0);
    // Left on, these two would reset and hide the dialog as soon as the position reached its
    // maximum.
    m_pDialog->setAutoClose(false);
    m_pDialog->setAutoReset(false);
    m_pDialog->show();
}

CQtProgress::~CQtProgress() { Destroy(); }

bool CQtProgress::Exists() const { return !m_pDialog.isNull(); }
// A dialog that is gone counts as cancelled, so a loop that polls this stops.
bool CQtProgress::Cancelled() const { return m_pDialog.isNull() || m_pDialog->wasCanceled(); }

void CQtProgress::SetRange(int lower, int upper) {
    if (m_pDialog) m_pDialog->setRange(lower, upper);
}
void CQtProgress::SetPos(int pos) {
    // The dialog is modal, so Qt's setValue also processes pending events: slots can run inside
    // this call.
    if (m_pDialog) m_pDialog->setValue(pos);
}
void CQtProgress::SetSizeText(const std::string& text) {
    if (m_pDialog) m_pDialog->setLabelText(QString::fromStdString(text));
}
// The 50 is in milliseconds and bounds how long a steady stream of events can hold up the caller.
void CQtProgress::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void CQtProgress::Destroy() {
    if (m_pDialog) {
        m_pDialog->close();
        // Deleting the dialog clears the QPointer, so a second Destroy, such as the destructor's,
        // finds nothing to do.
        delete m_pDialog.data();
    }
}

}  // namespace tallowfin::gui
