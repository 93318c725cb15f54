// Starts the built program as a user would, on a fresh set of XDG folders.
#include "platform/ProfileFile.h"

#include "common/XdgSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// The tray counter the running program holds; 0 while none is taken.
int heldTrayCounter(const QString &dataFolder)
{
    try {
        SQLite::Database db((dataFolder + QStringLiteral("/MDIMTBCO.tps")).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT IMTBCOUNT FROM MDIMTBControl");
        return q.executeStep() ? q.getColumn(0).getInt() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void startsOnFreshFoldersAndClosesCleanly();
};

void TestProgram::startsOnFreshFoldersAndClosesCleanly()
{
    const QString exe = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/crateline"));
    if (!QFileInfo(exe).isExecutable())
        QSKIP("the crateline executable is not built");
    XdgSandbox x;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(x.root());
    p.start(exe, {});
    QVERIFY(p.waitForStarted());

    const QString data = x.dataFolder();
    QVERIFY(QTest::qWaitFor([&] {
        return QFileInfo(data + QStringLiteral("/queue")).isDir() && QFileInfo::exists(data + QStringLiteral("/tagtco.ini"));
    }, 20000));
    // The counters are taken only after the labeling lists loaded and their
    // dates passed: a message box on the way would hold the start-up here.
    QVERIFY(QTest::qWaitFor([&] { return heldTrayCounter(data) > 0; }, 20000));
    QVERIFY(QFileInfo::exists(data + QStringLiteral("/labelinglists.sqlite")));
    // Still running until it is told to close.
    QVERIFY(!p.waitForFinished(300));
    QCOMPARE(p.state(), QProcess::Running);

    p.terminate();
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    ProfileFile crln(data + QStringLiteral("/crln.ini"));
    QVERIFY(crln.contains(QStringLiteral("Main"), QStringLiteral("XPos")));
    QVERIFY(crln.contains(QStringLiteral("Main"), QStringLiteral("Width")));
    // Signed off: no socket left behind.
    QVERIFY(QDir(x.root() + QStringLiteral("/runtime")).entryList(QDir::System | QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
