// Drives the modal dialogs that a user's step opens, in the order they come: each
// scripted entry waits for the next visible modal dialog of its object name and acts
// on it; dialogs named as "always" (tips) are handled whenever they show. Actions run
// from a fresh timer, so a dialog that an action opens is seen too.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace tallowfin::testing {

class CDialogScript : public QObject {
public:
    using Action = std::function<void(QDialog*)>;

    CDialogScript() {
        connect(&m_Timer, &QTimer::timeout, this, &CDialogScript::Poll);
        m_Timer.start(10);
    }

    // The next modal dialog of this name gets this action.
    CDialogScript& Then(const QString& objectName, Action action) {
        m_Steps.push_back({objectName, std::move(action)});
        return *this;
    }
    // Every modal dialog of this name, whenever it shows, gets this action.
    CDialogScript& Always(const QString& objectName, Action action) {
        m_Always.push_back({objectName, std::move(action)});
        return *this;
    }
    // True once every scripted entry has run (its action has returned).
    bool Done() const { return m_nNext == m_Steps.size() && m_nRunning == 0; }
    // The names of the dialogs acted on, in order.
    const QStringList& Seen() const { return m_Seen; }

private:
    struct Step {
        QString name;
        Action action;
    };

    void Poll() {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible() || m_Handled.contains(dlg)) return;
        const Action* action = nullptr;
        for (const Step& s : m_Always)
            if (s.name == dlg->objectName()) action = &s.action;
        if (!action && m_nNext < m_Steps.size() && m_Steps[m_nNext].name == dlg->objectName())
            action = &m_Steps[m_nNext++].action;
        if (!action) return;
        m_Handled << dlg;
        m_Seen << dlg->objectName();
        QPointer<QDialog> target(dlg);
        Action run = *action;
        ++m_nRunning;
        QTimer::singleShot(0, this, [this, target, run] {
            if (target) run(target);
            --m_nRunning;
        });
    }

    QTimer m_Timer;
    std::vector<Step> m_Steps, m_Always;
    size_t m_nNext = 0;
    int m_nRunning = 0;
    QList<QPointer<QDialog>> m_Handled;
    QStringList m_Seen;
};

}  // namespace tallowfin::testing
