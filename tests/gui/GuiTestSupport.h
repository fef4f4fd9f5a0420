// Shared by the desktop tests: a private home for settings, data and sockets, and a
// way to act on the modal dialog that a step opens.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tallowfin::testing {

// Points the XDG folders at a fresh temporary folder for the life of the object.
class GuiHome {
public:
    GuiHome() {
        m_Dir.setAutoRemove(true);
        for (const char* sub : {"config", "data", "run"}) QDir(m_Dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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

// Runs action on the next modal dialog of the given object name (any when empty) as
// soon as it is shown, polling from the event loop; gives up after timeoutMs.
inline void WhenModal(const QString& objectName, std::function<void(QDialog*)> action, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool match = dlg && dlg->isVisible() && (objectName.isEmpty() || dlg->objectName() == objectName);
        if (match || clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (match) action(dlg);
        }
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
