// A direct print run killed part way: no tag is marked printed whose lines
// did not all reach the port. The run is this program started again with
// "-print-child"; it prints a few hundred trays to "LPT1", mapped to a
// file, while the test watches the file grow and kills it.
#include "common/DirectRig.h"
#include "common/PrintRig.h"
#include "common/TableRows.h"

#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "printing/PrintDispatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kTags = 300;

// The child: kTags trays on a direct printer whose port is a file. Its
// first line names the data folder, the job file and the port's file.
int printChild()
{
    PrintRig rig(true, trays(kTags));
    rig.fx.dir.setAutoRemove(false);
    AppContext &ctx = rig.fx.ctx;
    const QString port = rig.fx.dataFolder() + QStringLiteral("lpt1.prn");
    direct_rig::mapPort(ctx, rig.fx.dataFolder() + QStringLiteral("maker"), QStringLiteral("LPT1"), port);
    direct_rig::writeCommandFile(ctx, QStringLiteral("DMO2tray.txt"), direct_rig::probeCommandFile(4));
    const tagprinters tpr =
        direct_rig::addPrinter(rig.files->TPR(), QStringLiteral("Thermal"), QStringLiteral("DMO2"), QStringLiteral("LPT1"));
    ctx.tco.TRAY_PRINTER_TYPE = static_cast<uint8_t>(tpr.PRINTERNUMBER);
    std::printf("%s\n", qPrintable(rig.fx.dataFolder() + QLatin1Char('|') + rig.tlg.FILENAME + QLatin1Char('|') + port));
    std::fflush(stdout);
    rig.menus.answerPopup(1);
    PrintContainerTags(rig.env, 1);
    return rig.env.response == 1 ? 0 : 3;
}

QString integrityOf(storage::DataFile &file)
{
    sqlite3_stmt *st = file.statement(QStringLiteral("PRAGMA integrity_check"));
    if (!st || sqlite3_step(st) != SQLITE_ROW)
        return file.lastError().summary();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
}

struct Outcome {
    bool killed = false;
    QSet<QString> printed;   // tags marked printed
    QSet<QString> complete;  // tags whose every line is in the port's file
    int mailed = 0, tagged = 0;
    QString integrity;
    qint64 portSize = 0;
};

Outcome runChild(qint64 killAt)
{
    Outcome out;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // a memory file system where there is one: the run commits once per tag
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/dev/shm"));
        child.setProcessEnvironment(env);
    }
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-print-child")});
    if (!child.waitForReadyRead(30000))
        return out;
    const QStringList where = QString::fromUtf8(child.readLine()).trimmed().split(QLatin1Char('|'));
    if (where.size() != 3)
        return out;
    const QString folder = where[0], port = where[2];
    if (killAt > 0) {
        QElapsedTimer t;
        t.start();
        while (child.state() == QProcess::Running && QFileInfo(port).size() < killAt && t.elapsed() < 30000)
            QThread::msleep(1);
        if (child.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            out.killed = true;
        }
    }
    child.waitForFinished(60000);

    QFile f(port);
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(f.readAll());
        out.portSize = text.size();
        // "DEST 17 IL" is the destination line of tray 000017
        static const QRegularExpression tag(
            QStringLiteral("START\r\n1=7\r\n2=DEST (\\d+) IL\r\n3=[^\r\n]*\r\n4=[^\r\n]*\r\nEND\r\n"));
        for (const QRegularExpressionMatch &m : tag.globalMatch(text))
            out.complete.insert(QStringLiteral("%1").arg(m.captured(1).toInt(), 6, 10, QLatin1Char('0')));
    }
    {
        ScriptedMessages messages;
        JobFile job(folder, messages);
        job.SetJobTableNames(where[1]);
        if (job.OpenJobTables()) {
            out.integrity = integrityOf(*job.dataFile());
            for (const mcont_label &mcl : allRows(job.MCL()))
                if (mcl.TAG == 2)
                    out.printed.insert(mcl.CONTAINERID);
            msegment mds;
            mds.JOB_ID = JobFixture::jobId;
            mds.SEGMENT_ID = QStringLiteral("0001");
            if (job.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
                out.mailed = mds.PCS_MAILED;
                out.tagged = mds.PCS_TAGGED;
            }
            job.CloseJobTables();
        }
    }
    QDir(folder).removeRecursively();
    return out;
}

} // namespace

class TestDirectKill : public QObject {
    Q_OBJECT
private slots:
    // Killed at several points and once not at all: every tag marked
    // printed went out whole, the counters follow the marks, and the job
    // file stays sound.
    void killedRunMarksOnlyWhatWentOut()
    {
        const Outcome full = runChild(0);
        QVERIFY(!full.killed);
        QCOMPARE(full.printed.size(), kTags);
        QCOMPARE(full.complete, full.printed);
        QCOMPARE(full.integrity, QStringLiteral("ok"));

        int cutShort = 0;
        for (const double part : {0.02, 0.3, 0.6, 0.9, 0.99}) {
            const Outcome o = runChild(std::max<qint64>(1, static_cast<qint64>(full.portSize * part)));
            const QString at = QStringLiteral("killed at %1 of the output (%2 bytes)").arg(part).arg(o.portSize);
            QVERIFY2(o.integrity == QLatin1String("ok"), qPrintable(at + QStringLiteral(": ") + o.integrity));
            const QSet<QString> lost = o.printed - o.complete;
            QVERIFY2(lost.isEmpty(), qPrintable(at + QStringLiteral(": %1 tags marked printed that did not go out")
                                                         .arg(lost.size())));
            QCOMPARE(o.mailed, int(o.printed.size()));
            QCOMPARE(o.tagged, kTags - int(o.printed.size()));
            cutShort += o.printed.size() < kTags;
        }
        QVERIFY(cutShort > 0); // some kill came before the end
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "-print-child") == 0)
        return printChild();
    TestDirectKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_directkill.moc"
