// A print run killed part way: no tag is marked printed whose page is not in
// a complete, readable PDF. The run is this program started again with
// "-print-child"; it prints a few hundred trays while the test watches the
// PDF grow and kills it.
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

// The child: a job of kTags trays printed to its PDF. Its first line names
// the data folder, the job file and the PDF; the folder is left behind.
int printChild()
{
    PrintRig rig(true, trays(kTags));
    rig.fx.dir.setAutoRemove(false);
    std::printf("%s\n", qPrintable(rig.fx.dataFolder() + QLatin1Char('|') + rig.tlg.FILENAME + QLatin1Char('|') + rig.pdf));
    std::fflush(stdout);
    rig.menus.answerPopup(1);
    PrintContainerTags(rig.env, 1);
    return rig.env.response == 1 ? 0 : 3;
}

// The file's own connection knows the collation of its keys.
QString integrityOf(storage::DataFile &file)
{
    sqlite3_stmt *st = file.statement(QStringLiteral("PRAGMA integrity_check"));
    if (!st || sqlite3_step(st) != SQLITE_ROW)
        return file.lastError().summary();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
}

// A PDF that was finished: its trailer is there and pdfinfo reads it.
bool completePdf(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    f.seek(f.size() - 16);
    if (!f.read(16).contains("%%EOF"))
        return false;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    return info.waitForFinished(20000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Outcome {
    bool killed = false;
    bool complete = false;
    QStringList printed;      // tags marked printed
    QStringList inPdf;        // tags whose destination line is in the PDF
    int mailed = 0, tagged = 0;
    QString integrity;
    qint64 pdfSize = 0;
};

// Runs the child and kills it once its PDF has grown to killAt bytes (never
// when killAt is 0).
Outcome runChild(qint64 killAt)
{
    Outcome out;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // a memory file system where there is one: the run commits often, and
    // a kill tests the same with or without the disk's syncs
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
    const QString folder = where[0], pdf = where[2];
    if (killAt > 0) {
        QElapsedTimer t;
        t.start();
        while (child.state() == QProcess::Running && QFileInfo(pdf).size() < killAt && t.elapsed() < 30000)
            QThread::msleep(2);
        if (child.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            out.killed = true;
        }
    }
    child.waitForFinished(60000);

    out.pdfSize = QFileInfo(pdf).size();
    out.complete = completePdf(pdf);
    // the destination line of each tag: "DEST 17 IL"
    QSet<int> shown;
    if (out.complete) {
        static const QRegularExpression dest(QStringLiteral("\\bDEST (\\d+) IL\\b"));
        for (const QRegularExpressionMatch &m : dest.globalMatch(pdfText(pdf)))
            shown.insert(m.captured(1).toInt());
    }
    {
        ScriptedMessages messages;
        JobFile job(folder, messages);
        job.SetJobTableNames(where[1]);
        if (job.OpenJobTables()) {
            out.integrity = integrityOf(*job.dataFile());
            for (const mcont_label &mcl : allRows(job.MCL())) {
                if (mcl.TAG == 2)
                    out.printed << mcl.CONTAINERID;
                if (shown.contains(mcl.CONTAINERID.toInt()))
                    out.inPdf << mcl.CONTAINERID;
            }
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

class TestPrintKill : public QObject {
    Q_OBJECT
private slots:
    // Killed at several points of the run, and once not at all: the tags
    // marked printed (and the segment's counters) are all of those in a
    // complete PDF or none, never one whose page is lost; the job file
    // stays sound.
    void killedRunMarksOnlyWhatIsInThePdf()
    {
        const Outcome full = runChild(0);
        QVERIFY(!full.killed);
        QVERIFY(full.complete);
        QCOMPARE(full.printed.size(), kTags);
        QCOMPARE(full.inPdf, full.printed);
        QCOMPARE(full.integrity, QStringLiteral("ok"));

        int cutShort = 0;
        for (const double part : {0.02, 0.3, 0.6, 0.9, 0.99}) {
            const Outcome o = runChild(std::max<qint64>(1, static_cast<qint64>(full.pdfSize * part)));
            const QString at = QStringLiteral("killed at %1 of the PDF (%2 bytes)").arg(part).arg(o.pdfSize);
            QVERIFY2(o.integrity == QLatin1String("ok"), qPrintable(at + QStringLiteral(": ") + o.integrity));
            if (!o.complete) {
                ++cutShort;
                QVERIFY2(o.printed.isEmpty(),
                         qPrintable(at + QStringLiteral(": %1 tags marked printed, the PDF is incomplete").arg(o.printed.size())));
            } else {
                QVERIFY2(o.printed.isEmpty() || o.printed == o.inPdf, qPrintable(at));
            }
            QCOMPARE(o.mailed, int(o.printed.size()));
            QCOMPARE(o.tagged, kTags - int(o.printed.size()));
        }
        QVERIFY(cutShort > 0); // some kill came before the end
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "-print-child") == 0)
        return printChild();
    TestPrintKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_printkill.moc"
