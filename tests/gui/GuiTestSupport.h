// Shared by the desktop tests: a private home for settings, data and sockets, and a
// way to act on the modal dialog that a step opens.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <source_location>

namespace tallowfin::testing {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so that a file dialog opened at the home folder lists this folder, not the user's.
class GuiHome {
public:
    GuiHome() {
        m_Dir.setAutoRemove(true);
        for (const char* sub : {"config", "data", "run"}) QDir(m_Dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", m_Dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", Path("run").toUtf8());
    }
    QString Path(const QString& sub = QString()) const {
        return sub.isEmpty() ? m_Dir.path() : m_Dir.path() + QLatin1Char('/') + sub;
    }

private:
    QTemporaryDir m_Dir;
};

// How long a helper waits for a window before it fails the test. Only a failing test
// waits this long, so it is generous: a loaded machine never trips it.
constexpr int kWindowWaitMs = 30000;

// Qt Test's QTRY_ macros give up after 5 s. A passing test waits only as long as its
// condition takes, so here they end a failing test after kWindowWaitMs instead, and a
// loaded machine never fails a passing one.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, tallowfin::testing::kWindowWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, tallowfin::testing::kWindowWaitMs)

// Fails the running test with the given text and closes every modal dialog still open,
// so that the exec() the test is blocked in returns and the test ends instead of hanging.
inline void CloseModals() {
    // A dialog's exec() returns only once the dialog is closed; close the innermost first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dlg = qobject_cast<QDialog*>(modal)) dlg->reject();
        else modal->close();
        if (QApplication::activeModalWidget() == modal) modal->hide();  // refused to close
    }
}

inline void FailAndCloseModals(const QString& message, const std::source_location& where) {
    QTest::qFail(qPrintable(message), where.file_name(), static_cast<int>(where.line()));
    CloseModals();
}

inline QString DescribeModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return QStringLiteral("no modal dialog is open");
    return QStringLiteral("the open modal dialog is \"%1\" (%2)").arg(modal->objectName(), modal->windowTitle());
}

// Runs action on the next modal dialog of the given object name (any when empty) as
// soon as it is shown, polling from the event loop. When no such dialog shows within
// timeoutMs, or the dialog is still open timeoutMs after its action returned (an assertion
// in the action returned early, or the action did not close it), the test fails naming
// the dialog and every modal dialog is closed, so the test never hangs.
inline void WhenModal(const QString& objectName, std::function<void(QDialog*)> action, int timeoutMs = kWindowWaitMs,
                      std::source_location where = std::source_location::current()) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString wanted = objectName.isEmpty() ? QStringLiteral("any modal dialog") : QStringLiteral("the modal dialog \"%1\"").arg(objectName);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool match = dlg && dlg->isVisible() && (objectName.isEmpty() || dlg->objectName() == objectName);
        if (!match) {
            if (clock->elapsed() <= timeoutMs) return;
            timer->stop();
            timer->deleteLater();
            FailAndCloseModals(QStringLiteral("Waited %1 ms for %2; %3").arg(timeoutMs).arg(wanted, DescribeModal()), where);
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> target(dlg);
        action(dlg);
        if (!target || !target->isVisible()) return;
        if (QTest::currentTestFailed()) {  // an assertion in the action returned early
            CloseModals();
            return;
        }
        // Still open: give a closing that the action queued its time, then fail.
        auto* left = new QTimer;
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        QObject::connect(left, &QTimer::timeout, [=] {
            if (target && target->isVisible() && since->elapsed() <= timeoutMs) return;
            left->stop();
            left->deleteLater();
            if (target && target->isVisible())
                FailAndCloseModals(QStringLiteral("%1 was still open %2 ms after its action").arg(wanted).arg(timeoutMs), where);
        });
        left->start(10);
    });
    timer->start(10);
}

// For a step after which a dialog must not come: watches for withinMs; if a modal dialog
// of that name shows, the test fails naming it and the dialog is closed.
inline void FailIfModal(const QString& objectName, int withinMs,
                        std::source_location where = std::source_location::current()) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool shown = dlg && dlg->isVisible() && dlg->objectName() == objectName;
        if (!shown && clock->elapsed() <= withinMs) return;
        timer->stop();
        timer->deleteLater();
        if (shown) FailAndCloseModals(QStringLiteral("The modal dialog \"%1\" came, though it must not").arg(objectName), where);
    });
    timer->start(10);
}

// Runs action once, from the event loop, right after the first widget of the given
// object name is shown. Unlike WhenModal it does not poll, so it also catches a
// dialog that a quick piece of work shows only briefly (a progress).
inline void WhenShown(const QString& objectName, std::function<void(QWidget*)> action) {
    class Watch : public QObject {
    public:
        Watch(QString name, std::function<void(QWidget*)> act) : m_Name(std::move(name)), m_Action(std::move(act)) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* w = qobject_cast<QWidget*>(o);
            if (e->type() == QEvent::Show && w && w->objectName() == m_Name) {
                qApp->removeEventFilter(this);
                QPointer<QWidget> target(w);
                auto act = m_Action;
                QMetaObject::invokeMethod(qApp, [target, act] { if (target) act(target); }, Qt::QueuedConnection);
                deleteLater();
            }
            return false;
        }

    private:
        QString m_Name;
        std::function<void(QWidget*)> m_Action;
    };
    qApp->installEventFilter(new Watch(objectName, std::move(action)));
}

template <typename T>
T* Find(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

}  // namespace tallowfin::testing
