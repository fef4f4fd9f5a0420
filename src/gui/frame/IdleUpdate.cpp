/*
 * Runs a callback just before the event loop sleeps, if a relevant event has arrived since the
 * last run.
 */
#include "gui/frame/IdleUpdate.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace tallowfin::gui {

bool StartsIdleProcessing(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragMove:
        case QEvent::TabletMove:
        case QEvent::StatusTip:
        case QEvent::ToolTip:
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
            return false;
        default:
            return true;
    }
}

bool IsMessage(const QEvent& event) {
    if (event.spontaneous()) return true;
    switch (event.type()) {
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::SockAct:
        case QEvent::SockClose:
            return true;
        default:
            return false;
    }
}

CIdleUpdate::CIdleUpdate(std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_fnRefresh(std::move(refresh)) {
    // The application object and this thread's event dispatcher must already exist here.
    QCoreApplication::instance()->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &CIdleUpdate::OnAboutToBlock);
}

CIdleUpdate::~CIdleUpdate() {
    // The application may be destroyed first, and then there is no filter left to remove.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

// Only takes note of the event; the base class returns false, so it still reaches its receiver.
bool CIdleUpdate::eventFilter(QObject* watched, QEvent* event) {
    // The refresh itself sends events (enabling changes, repaints); they start nothing.
    if (!m_bRefreshing && !m_bDue && IsMessage(*event) && StartsIdleProcessing(event->type())) m_bDue = true;
    return QObject::eventFilter(watched, event);
}

void CIdleUpdate::OnAboutToBlock() {
    // Without a callback the due flag stays set.
    if (!m_bDue || !m_fnRefresh) return;
    // Cleared before the call, while m_bRefreshing keeps events sent during the callback from
    // setting it again. Otherwise a refresh could keep triggering the next one.
    m_bDue = false;
    m_bRefreshing = true;
    m_fnRefresh();
    m_bRefreshing = false;
}

}  // namespace tallowfin::gui
