// Linked into every desktop test program: a modal dialog that stays open with nothing to
// answer it (a step that waited for another dialog, an action that returned early) fails
// the running test, naming the dialog, and is closed, so the test ends instead of hanging.
#include "GuiTestSupport.h"

#include <QCoreApplication>

namespace {

// Far longer than any dialog of a passing test stays open, even on a loaded machine.
constexpr qint64 kLeftOpenMs = 90000;

void StartModalGuard() {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    auto seen = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != seen->data()) {
            *seen = modal;
            clock->start();
            return;
        }
        if (!modal || clock->elapsed() <= kLeftOpenMs) return;
        tallowfin::testing::FailAndCloseModals(
            QStringLiteral("The modal dialog \"%1\" (%2) stayed open %3 s with nothing to answer it")
                .arg(modal->objectName(), modal->windowTitle())
                .arg(kLeftOpenMs / 1000),
            std::source_location::current());
        *seen = nullptr;
    });
    timer->start(250);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartModalGuard)
