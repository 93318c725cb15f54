// Imports killed with SIGKILL in a child process (this executable, started
// again with "--child"), then a start-up on the same data folder.
#include "common/ImportBench.h"
#include "core/AppContext.h"
#include "core/jobs/ImportMark.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/StorageSession.h"
#include "import/ImportRunner.h"
#include "platform/StorageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

// The child: imports the job under root and kills itself at the point, or
// with "hold" says so on stdout and waits to be killed.
int runChild(const QString &root, const QString &point)
{
    // Works on the parent's root, so the child finds the job that was written there and leaves its
    // remains where the parent looks for them.
    ImportBench b(root);
    // SIGKILL cannot be caught, so no destructor and no clean-up code runs; the return value is
    // there only to satisfy the compiler.
    if (point == QLatin1String("form"))
        b.dialogs.onJobForm = [](taglog &, FormRequest) { ::raise(SIGKILL); return true; };
    int slices = 0;
    b.import([&](ImportRunner &r) {
        while (r.status() == SlicedRun::Running) {
            // Slices of 0 ms are as short as the runner allows, so "slice1" and "slice3" stop
            // early in the import.
            r.runSlice(std::chrono::milliseconds(0));
            ++slices;
            if ((point == QLatin1String("slice1") && slices == 1) || (point == QLatin1String("slice3") && slices == 3))
                ::raise(SIGKILL);
            // The line goes out with write, not through a buffer, so the parent sees it at once;
            // 10 is the length of "importing" plus the line end. pause returns after a handled
            // signal, hence the loop around it.
            if (point == QLatin1String("hold") && slices == 1) {
                ::write(1, "importing\n", 10);
                for (;;)
                    ::pause();
            }
        }
        // The runner has finished, but the import has not got control back, so whatever it does
        // after a successful run is still undone.
        if (point == QLatin1String("end"))
            ::raise(SIGKILL);
        return true;
    });
    // Reached only if the point never came. The parent then sees a normal exit, which fails its
    // check for a crash.
    return 0;
}

// Gives "ok" for a sound file, as SQLite's check does, and otherwise a text saying what went
// wrong, so that a failing comparison shows the reason.
QString integrity(const QString &path)
{
    storage::DataFile f(path);
    if (!f.open(false))
        return QStringLiteral("cannot open: ") + f.lastError().text;
    sqlite3_stmt *s = f.statement(QStringLiteral("PRAGMA integrity_check"));
    if (!s)
        return QStringLiteral("no statement");
    QString out;
    // A damaged file can give several rows. They are joined, so the result then differs from "ok".
    while (sqlite3_step(s) == SQLITE_ROW)
        out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    return out;
}

// A start-up on the data folder: the job records and the queue's files after it.
struct Restart {
    // Sets the paths before openStorage, which works from them. The ini names are appended without
    // a separator, so dataPath has to end with one.
    explicit Restart(const QString &dataPath)
    {
        ctx.messages = &messages;
        ctx.glo.DATAPATH = dataPath;
        ctx.glo.SETTINGSFILE = dataPath + QStringLiteral("tagtco.ini");
        ctx.glo.WINDOWSETTINGSFILE = dataPath + QStringLiteral("crln.ini");
        opened = openStorage(ctx);
    }
    ~Restart() { closeStorage(ctx); }
    // Goes through ctx.files, so callers check opened first.
    int64_t records() { return ctx.files->TLG().count(); }
    QStringList queue() const
    {
        // Marks and SQLite journals are listed along with the job files, so leftovers of a killed
        // import show up; sorting by name lets the tests compare whole lists.
        return QDir(JobFile::queueFolder(ctx.glo.DATAPATH))
            .entryList({QStringLiteral("*.tps"), QStringLiteral("*.importing"), QStringLiteral("*-journal")},
                       QDir::Files, QDir::Name);
    }
    // Declared before ctx, which points to it, so it is destroyed after ctx.
    ScriptedMessages messages;
    AppContext ctx;
    bool opened = false;
};

} // namespace

// Tests what a start-up does with the remains of an import. Two tests kill a real child process
// and then open the storage anew through Restart; the other two build the remains by hand and call
// RemoveUnfinishedImports directly.
class TestImportKill : public QObject {
    Q_OBJECT

    QProcess *startChild(const QString &root, const QString &point)
    {
        // The test object is the parent, so the process object is deleted with it even when a
        // check returns early.
        auto *p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--child"), root, point});
        // start doesn't wait for the child, so callers wait for its output or its end.
        p->start();
        return p;
    }

    // A failing QCOMPARE returns only from this helper, but the test is still marked as failed.
    // Call it when no Restart is open on the folder any more.
    void checkFiles(const QString &dataPath)
    {
        QStringList files = QDir(dataPath).entryList({QStringLiteral("*.tps")}, QDir::Files);
        for (const QString &q : QDir(JobFile::queueFolder(dataPath)).entryList({QStringLiteral("*.tps")}, QDir::Files))
            files << QStringLiteral("queue/") + q;
        // The names are relative to dataPath; those from the queue got their folder in front
        // above.
        for (const QString &f : files)
            QCOMPARE(integrity(QDir(dataPath).filePath(f)), QStringLiteral("ok"));
    }

private slots:
    void killedImportLeavesNoJob_data()
    {
        // The points follow the import's course, from the form, where no job data has been read,
        // to the moment when all of it has.
        QTest::addColumn<QString>("point");
        QTest::newRow("job form") << "form";
        QTest::newRow("first slice") << "slice1";
        QTest::newRow("third slice") << "slice3";
        QTest::newRow("all read, not committed") << "end";
    }

    void killedImportLeavesNoJob()
    {
        QFETCH(QString, point);
        QTemporaryDir dir;
        QString dataPath;
        {
            // The block ends the bench's life before the next one opens the same folder; only the
            // path is kept.
            ImportBench b(dir.path());
            b.writeJob(QStringLiteral("21-1"), 3);
            dataPath = b.ctx.glo.DATAPATH;
        }
        // A finished job beside it must stay.
        {
            ImportBench b(dir.path());
            // This import takes number 1, so the child's job gets another number and the two can
            // be told apart afterwards.
            QCOMPARE(b.import(), uint8_t(1));
        }
        QProcess *child = startChild(dir.path(), point);
        QVERIFY(child->waitForFinished(30000));
        // Proves that the kill took place. A child that missed its point would exit normally, and
        // the checks below would then say nothing about a killed import.
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);
        {
            Restart r(dataPath);
            QVERIFY(r.opened);
            // Only the finished job may remain: one record, its file 00000001.tps, and neither
            // mark nor journal from the killed import.
            QCOMPARE(r.records(), int64_t(1));
            QCOMPARE(r.queue(), QStringList{QStringLiteral("00000001.tps")});
        }
        checkFiles(dataPath);
    }

    // One instance imports (its mark held), another starts: the live
    // import is left alone, and goes at the start after it was killed.
    void startUpLeavesLiveImportAlone()
    {
        QTemporaryDir dir;
        QString dataPath;
        {
            ImportBench b(dir.path());
            b.writeJob(QStringLiteral("21-1"), 2);
            dataPath = b.ctx.glo.DATAPATH;
        }
        QProcess *child = startChild(dir.path(), QStringLiteral("hold"));
        // Waits until the child has done its first slice; looking earlier could find the folder
        // before record, mark and file exist.
        QVERIFY(child->waitForReadyRead(30000));
        QCOMPARE(child->readLine().trimmed(), QByteArray("importing"));
        {
            Restart r(dataPath);
            QVERIFY(r.opened);
            // The child's record is already visible. The journal beside the job file shows that
            // SQLite has a transaction open there, which a clean-up must not disturb.
            QCOMPARE(r.records(), int64_t(1));
            QCOMPARE(r.queue(),
                     (QStringList{QStringLiteral("00000001.importing"), QStringLiteral("00000001.tps"),
                                  QStringLiteral("00000001.tps-journal")}));
        }
        ::kill(pid_t(child->processId()), SIGKILL);
        // The child must really be gone before the next start-up, since as long as it lives its
        // mark is held.
        QVERIFY(child->waitForFinished(30000));
        {
            Restart r(dataPath);
            QVERIFY(r.opened);
            // The same remains that were left alone above are now removed, because nobody holds
            // the mark any more.
            QCOMPARE(r.records(), int64_t(0));
            QCOMPARE(r.queue(), QStringList());
        }
        checkFiles(dataPath);
    }

    // The clean-up keeps the shared job file and marks that are not ours.
    void cleanUpTouchesOnlyMarkedJobs()
    {
        QTemporaryDir dir;
        ImportBench b(dir.path());
        b.writeJob(QStringLiteral("21-1"), 2);
        QCOMPARE(b.import(), uint8_t(1));
        const QDir queue(JobFile::queueFolder(b.ctx.glo.DATAPATH));
        // Three files that must survive: the shared job file, a mark whose name is not a job
        // number, and a job file without a mark.
        for (const QString &name : {QStringLiteral("quicktag.tps"), QStringLiteral("quicktag.importing"),
                                    QStringLiteral("00000007.tps")}) {
            QFile f(queue.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A free mark of a job whose record is another's: the file goes, the record stays.
        {
            // The file is only created, not locked, so it looks like the mark of an import that
            // died.
            QFile f(queue.filePath(QStringLiteral("00000001.importing")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        taglog other;
        other.SYSID = 1;
        QVERIFY(b.ctx.files->TLG().fetch(taglog::SYSID_KEY, other));
        // Record 1 now names another file, so it no longer belongs to the marked 00000001.tps and
        // must not be deleted with it.
        other.FILENAME = QStringLiteral("quicktag.tps");
        QVERIFY(b.ctx.files->TLG().update(other));
        // Of the two marks only 00000001.importing counts; quicktag.importing is passed over, so
        // the result is 1.
        QCOMPARE(RemoveUnfinishedImports(b.ctx), 1);
        QCOMPARE(b.jobRecords(), int64_t(1));
        QVERIFY(queue.exists(QStringLiteral("quicktag.tps")));
        QVERIFY(queue.exists(QStringLiteral("quicktag.importing")));
        QVERIFY(queue.exists(QStringLiteral("00000007.tps")));
        QVERIFY(!queue.exists(QStringLiteral("00000001.tps")));
    }

    // An import that has its record but not yet its mark holds the gate:
    // the clean-up does nothing meanwhile. Killed there, its record (without
    // mark or file) goes at the next start; a finished job's stays.
    void gateHeldSkipsCleanUp()
    {
        QTemporaryDir dir;
        ImportBench b(dir.path());
        b.writeJob(QStringLiteral("21-1"), 2);
        QCOMPARE(b.import(), uint8_t(1));
        // A free mark with neither record nor job file, which makes it the first of the two things
        // to be cleaned up below.
        QFile f(QDir(JobFile::queueFolder(b.ctx.glo.DATAPATH)).filePath(QStringLiteral("00000009.importing")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        for (const bool imported : {true, false}) {
            taglog rec;
            rec.IMPORTED = imported ? 1 : 0;
            QVERIFY(b.ctx.files->TLG().insert(rec));
            // The file name is made from SYSID, which is known only after the insert, so the
            // record is written twice.
            rec.FILENAME = JobFile::fileNameFor(rec.SYSID);
            QVERIFY(b.ctx.files->TLG().update(rec));
        }
        QCOMPARE(b.jobRecords(), int64_t(3));
        {
            ImportMark m;
            // The gate is held as long as m lives; the end of the block lets it go for the second
            // clean-up.
            QVERIFY(m.holdGate(b.ctx.glo.DATAPATH));
            QCOMPARE(RemoveUnfinishedImports(b.ctx), 0);
            QVERIFY(f.exists());
            QCOMPARE(b.jobRecords(), int64_t(3));
        }
        // Two things go: the free mark 00000009 and the record with IMPORTED 0, which has no mark
        // and no file. The record with IMPORTED 1 stays although its file is missing too, so 3
        // records become 2.
        QCOMPARE(RemoveUnfinishedImports(b.ctx), 2);
        QVERIFY(!f.exists());
        QCOMPARE(b.jobRecords(), int64_t(2));
        taglog kept;
        kept.SYSID = 1;
        QVERIFY(b.ctx.files->TLG().fetch(taglog::SYSID_KEY, kept));
    }
};

int main(int argc, char **argv)
{
    // Exactly four arguments with "--child" first start the child; anything else goes to the test
    // library. This has to be decided before qExec, which would reject the unknown option.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestImportKill t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_importkill.moc"
