// Programs started at once on a fresh data folder (this executable, started
// again with "--child").
#include "core/AppContext.h"
#include "core/jobs/StorageSession.h"
#include "core/support/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {

// Waits for the "go" file, then opens the data folder as a start-up does.
int runChild(const QString &dataPath, const QString &go)
{
    // A short poll with no time limit: the children wait here until the parent creates the file,
    // so they reach openStorage close together.
    while (!QFileInfo::exists(go))
        QThread::usleep(200);
    ScriptedMessages messages;
    AppContext ctx;
    ctx.messages = &messages;
    ctx.glo.DATAPATH = dataPath;
    ctx.glo.SETTINGSFILE = dataPath + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = dataPath + QStringLiteral("crln.ini");
    const bool ok = openStorage(ctx);
    // The parent puts this stream into its failure text, so a refused start tells its reason
    // there.
    for (const auto &m : messages.shown())
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
    closeStorage(ctx);
    return ok ? 0 : 1;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void threeStartsOnAFreshFolder()
    {
        // Each round takes a new empty folder, so the three children meet a first start again; a
        // clash of timing may not show in a single round.
        for (int round = 0; round < 4; ++round) {
            QTemporaryDir dir;
            const QString data = dir.path() + QStringLiteral("/data/");
            QVERIFY(QDir().mkpath(data));
            const QString go = dir.path() + QStringLiteral("/go");
            QList<QProcess *> children;
            for (int i = 0; i < 3; ++i) {
                auto *p = new QProcess(this);
                p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), data, go});
                QVERIFY(p->waitForStarted());
                children << p;
            }
            // Created only once the three children have started. One that has not reached its wait
            // yet finds the file there and goes straight on.
            QFile f(go);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            for (QProcess *p : children) {
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                         qPrintable(QString::fromLocal8Bit(p->readAllStandardError())));
                delete p;
            }
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before qExec, which would read --child as a test argument. The count of 4 is the
    // program name, the switch, the data folder and the go file.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_startup.moc"
