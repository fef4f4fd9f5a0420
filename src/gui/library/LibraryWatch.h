// The desktop program's watcher: while the program runs, `tallowfin-cli watch` keeps the
// Libraries set to be watched up to date, as the user service does. A Library the service
// already watches is left to it (the watchers' locks), so the two never index the same
// changes.
#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace tallowfin::gui {

class CLibraryWatch : public QObject {
    Q_OBJECT
public:
    explicit CLibraryWatch(QObject* parent = nullptr);
    // Ends the watcher as the service manager does (SIGTERM), waiting a little for the
    // run in progress; one cut short is recovered by the next run.
    ~CLibraryWatch() override;

    // tallowfin-cli beside the program (installed), in the build's cli folder, or on PATH;
    // empty when there is none.
    static QString FindProgram();
    // Starts the watcher; false when there is no program or it does not start. The
    // watcher ends with the program even when the program is killed.
    bool Start(const QString& program);
    bool Running() const;
    qint64 ProcessId() const;

signals:
    // The watcher said something: a run began or ended, a folder came or went.
    void Reported(const QString& lines);

private:
    QProcess* m_pProcess = nullptr;
};

}  // namespace tallowfin::gui
