/*
 * Prints in a second process of the same test program, kills it part way and reads back what
 * reached the job file. printTrays is the child's side and Run the parent's; they are joined by
 * one line on standard output, with folder, job file and output parted by "|". That line has to
 * leave the child before printing starts, since the parent waits for it and then watches the
 * output file grow.
 */
#include "common/KilledPrint.h"

#include "common/TableRows.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "printing/PrintDispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sqlite3.h>

namespace killed_print {

namespace {

// The file's own connection knows the collation of its keys.
QString integrityOf(storage::DataFile &file)
{
    // SQLite answers "ok" in a single row when it finds nothing wrong, else the first problem; if
    // the statement fails, the connection's error text is returned instead.
    sqlite3_stmt *st = file.statement(QStringLiteral("PRAGMA integrity_check"));
    if (!st || sqlite3_step(st) != SQLITE_ROW)
        return file.lastError().summary();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
}

} // namespace

int printTrays(PrintRig &rig, const QString &output)
{
    // The folder must outlive the child even when it ends normally, as the parent still reads it;
    // the destructor of Run removes it.
    rig.fx.dir.setAutoRemove(false);
    std::printf("%s\n", qPrintable(rig.fx.dataFolder() + QLatin1Char('|') + rig.tlg.FILENAME + QLatin1Char('|') + output));
    // Output to a pipe is held in a buffer, so without the flush the parent would wait in vain and
    // a kill would lose the line.
    std::fflush(stdout);
    rig.menus.answerPopup(1);
    PrintContainerTags(rig.env, 1);
    return rig.env.response == 1 ? 0 : 3;
}

Run::Run(qint64 killAt)
{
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
    // A child that stays silent for 30 seconds, or whose line does not have three parts, leaves
    // the fields at their defaults.
    if (!child.waitForReadyRead(30000))
        return;
    const QStringList where = QString::fromUtf8(child.readLine()).trimmed().split(QLatin1Char('|'));
    if (where.size() != 3)
        return;
    folder_ = where[0];
    output = where[2];
    if (killAt > 0) {
        QElapsedTimer t;
        t.start();
        // An output file that does not exist yet has size 0, so the wait covers its creation too.
        // After 30 seconds the kill is sent even if killAt was not reached.
        while (child.state() == QProcess::Running && QFileInfo(output).size() < killAt && t.elapsed() < 30000)
            QThread::msleep(1);
        if (child.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            killed = true;
        }
    }
    // The job file is opened only after this wait, so that the child is no longer writing to it.
    child.waitForFinished(60000);

    ScriptedMessages messages;
    JobFile job(folder_, messages);
    job.SetJobTableNames(where[1]);
    if (!job.OpenJobTables())
        return;
    integrity = integrityOf(*job.dataFile());
    tags = allRows(job.MCL());
    for (const mcont_label &mcl : tags)
        if (mcl.TAG == 2)
            printed << mcl.CONTAINERID;
    // These counts come from the segment record and printed from the tags themselves, so a test
    // can check that the two agree after the kill.
    msegment mds;
    mds.JOB_ID = JobFixture::jobId;
    mds.SEGMENT_ID = QStringLiteral("0001");
    if (job.MDS().fetch(msegment::JOB_ID_KEY, mds)) {
        mailed = mds.PCS_MAILED;
        tagged = mds.PCS_TAGGED;
    }
    job.CloseJobTables();
}

Run::~Run()
{
    // The check matters: QDir takes an empty path as the current directory, which would then be
    // deleted.
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

} // namespace killed_print
