// The idle refresh of the command states: when the program is about to wait for events
// it refreshes them, but only after an event that starts idle processing. Mouse moves
// (and the hover, enter, leave, status-tip and paint events that follow them) do not,
// so moving the pointer over the window costs no refresh.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace tallowfin::gui {

// Whether a message of this kind starts idle processing: every kind except the
// pointer's moves and the painting that follows them.
bool StartsIdleProcessing(QEvent::Type type);
// Whether the event is a message: it comes from the window system, a timer, a queued
// call or a socket, not from the program's own synchronous notifications (such as a
// child added to an object).
bool IsMessage(const QEvent& event);

class CIdleUpdate : public QObject {
    Q_OBJECT
public:
    // Watches every event of the application from now on; refresh runs on the next wait.
    CIdleUpdate(std::function<void()> refresh, QObject* parent = nullptr);
    ~CIdleUpdate() override;
    // Whether the next wait refreshes.
    bool Due() const { return m_bDue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAboutToBlock();

    std::function<void()> m_fnRefresh;
    bool m_bDue = true;
    bool m_bRefreshing = false;
};

}  // namespace tallowfin::gui
