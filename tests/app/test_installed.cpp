// Installs the build into a temporary DESTDIR and starts the installed
// program from there, as a packaged one would run.
#include "common/XdgSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives an empty string when the file cannot be opened, so a test can poll a trace file that the
// program has not created yet.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The tests share the one installation made by initTestCase and run in the order declared. The
// last one deletes the installed data folder, so a test that needs that folder has to be declared
// before it.
class TestInstalled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installsTheXdgFiles();
    void windowIconsAreCompiledIn();
    void findsItsListsBesideItselfAndRunsUntilTerminated();
    void namesWhereItLookedWhenItsDataIsMissing();

private:
    // Starts the installed program with the trace on; the caller ends it.
    void start(QProcess &p, const XdgSandbox &x);
    QTemporaryDir dest_;
    QString usr_;
};

void TestInstalled::initTestCase()
{
    // The test program is taken to sit one folder below the build root: /b/tests/.. is cleaned to
    // /b.
    const QString build = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // A skip in initTestCase makes Qt Test pass over the remaining tests as well, so none of them
    // runs with usr_ still empty.
    if (!QFileInfo(build + QStringLiteral("/src/crateline")).isExecutable())
        QSKIP("the crateline executable is not built");
    QVERIFY(dest_.isValid());
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the absolute prefix, so /usr becomes a usr folder inside
    // dest_ and the system's own stays untouched.
    env.insert(QStringLiteral("DESTDIR"), dest_.path());
    install.setProcessEnvironment(env);
    // Merged so that the failure text below includes what the install wrote to standard error.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CRATELINE_CMAKE_COMMAND),
                  {QStringLiteral("--install"), build, QStringLiteral("--prefix"), QStringLiteral("/usr")});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    usr_ = dest_.path() + QStringLiteral("/usr");
}

void TestInstalled::installsTheXdgFiles()
{
    QVERIFY(QFileInfo(usr_ + QStringLiteral("/bin/crateline")).isExecutable());
    QVERIFY(QFileInfo::exists(usr_ + QStringLiteral("/share/crateline/labeling-lists/version.txt")));
    // the user guide, beside the program as the Help menu looks for it
    QVERIFY(QFileInfo::exists(usr_ + QStringLiteral("/share/crateline/help/index.html")));
    QVERIFY(QFileInfo::exists(usr_ + QStringLiteral("/share/crateline/help/jobwindow.html")));
    QVERIFY(QFileInfo::exists(usr_ + QStringLiteral("/share/icons/hicolor/scalable/apps/crateline.svg")));
    const QString desktop = readAll(usr_ + QStringLiteral("/share/applications/crateline.desktop"));
    // The line breaks on both sides pin the whole line: an Exec with a path or an argument would
    // not match.
    QVERIFY(desktop.contains(QStringLiteral("\nExec=crateline\n")));
    QVERIFY(desktop.contains(QStringLiteral("\nIcon=crateline\n")));
    // The icons are compiled in, not shipped as files.
    QVERIFY(!QFileInfo::exists(usr_ + QStringLiteral("/share/crateline/icons")));
}

void TestInstalled::windowIconsAreCompiledIn()
{
    for (const char *name : {"new", "open", "import", "copy", "delete", "exit", "crln3"}) {
        // A path starting with :/ is looked up in the resources linked into this test program, not
        // in the installed tree.
        const QString file = QStringLiteral(":/crateline/icons/%1.png").arg(QLatin1String(name));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }
}

void TestInstalled::start(QProcess &p, const XdgSandbox &x)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // The sandbox as working folder keeps a lookup relative to the current folder from reaching
    // the build tree.
    p.setWorkingDirectory(x.root());
    p.start(usr_ + QStringLiteral("/bin/crateline"), {QStringLiteral("/debug")});
    QVERIFY(p.waitForStarted());
}

void TestInstalled::findsItsListsBesideItselfAndRunsUntilTerminated()
{
    XdgSandbox x;
    QProcess p;
    start(p, x);
    const QString trace = x.dataFolder() + QStringLiteral("/crlntrace.log");
    const QString loaded = QStringLiteral("Labeling lists loaded from ") + usr_
        + QStringLiteral("/share/crateline/labeling-lists");
    const bool sawLoaded = QTest::qWaitFor([&] { return readAll(trace).contains(loaded); }, 20000);
    // A failed QVERIFY2 leaves the test at once, so a program that never reported its lists is
    // ended first.
    if (!sawLoaded)
        p.kill();
    QVERIFY2(sawLoaded, qPrintable(readAll(trace)));
    // waitForFinished gives false on a timeout, so this passes when the program is still running
    // half a second later.
    QVERIFY(!p.waitForFinished(500));
    QCOMPARE(p.state(), QProcess::Running);

    // On Unix this sends SIGTERM. The program has to turn it into an orderly exit with code 0;
    // dying of the signal itself would be reported as CrashExit.
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void TestInstalled::namesWhereItLookedWhenItsDataIsMissing()
{
    // With its own data gone it must not fall back on the build tree.
    QVERIFY(QDir(usr_ + QStringLiteral("/share/crateline")).removeRecursively());
    XdgSandbox x;
    QProcess p;
    start(p, x);
    const QString trace = x.dataFolder() + QStringLiteral("/crlntrace.log");
    const QString missing = QStringLiteral("Labeling lists not loaded: The labeling-list folder \"") + usr_
        + QStringLiteral("/share/crateline/labeling-lists\" does not exist.");
    const bool sawMissing = QTest::qWaitFor([&] { return readAll(trace).contains(missing); }, 20000);
    p.kill();
    // Standard error is read after the process has ended, so that everything it wrote has arrived.
    p.waitForFinished(20000);
    QVERIFY2(sawMissing, qPrintable(readAll(trace)));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("looked in: ") + usr_ + QStringLiteral("/share/crateline")),
             qPrintable(err));
    // The share folder next to the test program's own folder belongs to the build tree and must
    // not be among the places named.
    QVERIFY(!err.contains(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share"))));
}

QTEST_GUILESS_MAIN(TestInstalled)
#include "test_installed.moc"
