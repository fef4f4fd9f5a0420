// The connection to the office suite. The office suite is driven through UNO by a small
// helper on python3-uno (the script in OfficeBridgeScript.cpp), which this class starts
// and talks to over a pipe, one JSON request and one JSON answer per line. The helper
// starts the office process, with a profile of its own, and ends it when told to quit,
// when its input closes (this program ended, however it ended) or on SIGTERM.
//
// Why a helper and not the C++ UNO bridge: the C++ bridge needs the office's type
// registry and bootstrap set-up at run time and types generated from the office's API,
// while python3-uno gives the same API to a short script with nothing to build.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>

namespace tallowfin::gui {

extern const char* const kOfficeBridgeScript;

class COfficeBridge {
public:
    COfficeBridge();
    // Quits the helper, which ends the office process.
    ~COfficeBridge();
    COfficeBridge(const COfficeBridge&) = delete;
    COfficeBridge& operator=(const COfficeBridge&) = delete;

    // Starts the helper and the office process unless they run; false (with the reason
    // in Error()) when either cannot start.
    bool Start();
    bool Running() const { return m_Process.state() == QProcess::Running && m_nOfficePid > 0; }
    // Sends a request and waits for its answer; the window keeps repainting meanwhile.
    // An answer without "ok" true is a failure; a helper that stops answering is ended.
    QJsonObject Request(const QJsonObject& request, int timeoutMs = 120000);
    // Ends the helper and the office process.
    void Quit();

    qint64 OfficePid() const { return m_nOfficePid; }
    const QString& Error() const { return m_strError; }

    // Where the office program lives, the profile folder it uses (a private one, so the
    // user's own office session is never disturbed), and whether to run without windows
    // (on the offscreen platform or without a display). Set before Start.
    QString m_strOffice;
    QString m_strProfile;
    bool m_bHeadless = false;
    // The window rectangle office documents get (the bottom half of the screen).
    QRect m_rcWindow;

private:
    bool ReadAnswer(QJsonObject& answer, int timeoutMs);

    QProcess m_Process;
    QByteArray m_Pending;
    qint64 m_nOfficePid = 0;
    QString m_strError;
};

// The office program of this desktop: soffice.bin beside soffice or libreoffice on PATH;
// empty when there is none.
QString FindOfficeProgram();
// The python3 that has the uno module: TALLOWFIN_PYTHON, else /usr/bin/python3, else python3.
QString FindUnoPython();

}  // namespace tallowfin::gui
