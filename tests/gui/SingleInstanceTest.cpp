// The single-instance hand-over between two processes: the desktop program answering
// for the file it holds, and the desktop program handing its file to a running one.
#include "GuiTestSupport.h"

#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace tallowfin::gui;

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<tallowfin::testing::GuiHome> m_pHome;

    QString MakeFile(const QString& name) {
        QFile f(m_pHome->Path(name));
        f.open(QIODevice::WriteOnly);
        f.write("some text\n");
        return f.fileName();
    }

    void StartProgram(QProcess& p, const QString& file) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALLOWFIN_OFFICE", "0");
        p.setProcessEnvironment(env);  // the XDG folders of the test's home come along
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(TALLOWFIN_GUI_EXE), {file});
        QVERIFY(p.waitForStarted(5000));
    }

    static void Stop(QProcess& p) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private slots:
    void init() { m_pHome = std::make_unique<tallowfin::testing::GuiHome>(); }
    void cleanup() { m_pHome.reset(); }

    void runningProgramAnswersForItsOpenFile() {
        const QString held = MakeFile("held.txt");
        const QString other = MakeFile("other.txt");
        QProcess first;
        StartProgram(first, held);
        const QString sockets = InstanceSocketFolder();
        QVERIFY(!sockets.isEmpty());
        QVERIFY(sockets.startsWith(m_pHome->Path("run")));
        const QString socket = sockets + QStringLiteral("/TallowfinClass.") + QString::number(first.processId());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), tallowfin::testing::kWindowWaitMs);
        // The file is open there: handed over (also when named through another path).
        QTRY_VERIFY_WITH_TIMEOUT(OfferFileToRunningInstances(held), tallowfin::testing::kWindowWaitMs);
        QVERIFY(OfferFileToRunningInstances(m_pHome->Path("run/../held.txt")));
        // A file it does not hold: start normally. No file at all: the running window
        // takes the start over.
        QVERIFY(!OfferFileToRunningInstances(other));
        QVERIFY(OfferFileToRunningInstances(QString()));
        QCOMPARE(first.state(), QProcess::Running);
        Stop(first);
    }

    void startingProgramHandsOverOrRuns() {
        const QString held = MakeFile("held.txt");
        const QString other = MakeFile("other.txt");
        int raised = 0;
        QStringList asked;
        CInstanceServer server(
            [&](const QString& path) {
                asked << path;
                return path == QFileInfo(held).canonicalFilePath();
            },
            [&] { ++raised; });
        QVERIFY(server.Listen());
        // A socket left behind by a process that is gone does not get in the way.
        QFile stale(InstanceSocketFolder() + QStringLiteral("/TallowfinClass.999999999"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        QProcess second;
        StartProgram(second, held);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, tallowfin::testing::kWindowWaitMs);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(raised, 1);
        QCOMPARE(asked, QStringList{QFileInfo(held).canonicalFilePath()});

        QProcess third;
        StartProgram(third, other);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, tallowfin::testing::kWindowWaitMs);
        QTest::qWait(1000);
        QCOMPARE(third.state(), QProcess::Running);  // not handed over: it runs as well
        QCOMPARE(raised, 1);
        Stop(third);

        // A second start without a file: the running window comes to the front, the
        // start ends without a window of its own.
        QProcess fourth;
        fourth.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALLOWFIN_OFFICE", "0");
        fourth.setProcessEnvironment(env);
        fourth.start(QStringLiteral(TALLOWFIN_GUI_EXE), QStringList());
        QVERIFY(fourth.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(fourth.state(), QProcess::NotRunning, tallowfin::testing::kWindowWaitMs);
        QCOMPARE(fourth.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(raised, 2);
        QCOMPARE(asked.size(), 2);  // nothing to compare: no file was named
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
