#include "common/JobFixture.h"
#include "common/ShownTexts.h"
#include "common/TestSupport.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/maintenance/Reindex.h"
#include "core/maintenance/WorkList.h"
#include "platform/StorageFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QString jobPath(JobFixture &fx, const taglog &tlg)
{
    return JobFile::queueFolder(fx.ctx.glo.DATAPATH) + QLatin1Char('/') + tlg.FILENAME;
}

// Runs SQL on a file with the sqlite3 program; its output.
QString sqlite3(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What the integrity check finds in the whole file, "ok" when sound.
QString integrity(const QString &path)
{
    storage::DataFile f(path);
    if (!f.open(false))
        return f.lastError().summary();
    QStringList all;
    for (const char *t : {"mcont_label", "msegment", "mcont_summary", "mheader", "tagsegment", "tagcontainer"})
        all << IntegrityProblems(f, QString::fromLatin1(t));
    return all.isEmpty() ? QStringLiteral("ok") : all.join(QLatin1Char('\n'));
}

bool indexExists(const QString &path, const QString &index)
{
    return sqlite3(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='%1'").arg(index))
           == QLatin1String("1");
}

void chooseJobs(JobFixture &fx, const std::vector<int32_t> &sysids)
{
    for (const tagwork &row : worklist::Rows(fx.ctx))
        for (int32_t id : sysids)
            if (row.QUEUE && row.SYSID == id)
                QVERIFY(ToggleTag(fx.ctx, row.CTLNO));
}

bool findTag(JobFixture &fx, const taglog &tlg, const QString &segment, const QString &type, const QString &id)
{
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
        return false;
    mcont_label key;
    key.JOBID = JobFixture::jobId;
    key.SEGMENTID = segment;
    key.CONTAINERTYPE = type;
    key.CONTAINERID = id;
    const bool found = jf.MCL().fetch(mcont_label::CONTAINERID_KEY, key) && key.CONTAINERID == id;
    jf.CloseJobTables();
    return found;
}

} // namespace

class TestPurgeReindex : public QObject {
    Q_OBJECT
private slots:
    void workListOfThePurgeHasNoSystemRows();
    void workListOfTheReindexStartsWithTheSystemFiles();
    void tagsAreSetAndToggled();
    void purgeOfTwoOfThreeJobsLeavesTheThird();
    void purgeWithNothingChosenDeletesNothing();
    void aFileThatCannotBeRemovedKeepsItsRecord();
    void reindexRecreatesADroppedKey_data();
    void reindexRecreatesADroppedKey();
    void reindexRepairsADamagedKeyAndKeepsACopy();
    void aFileThatIsNoDatabaseIsReportedByName();
    void aBrokenUniqueKeyIsReportedAndTheNextTableFollows();
    void reindexOfTheSystemFilesRunsWithoutMessages();
    void aDeferredKeyNotBuiltIsInOrder();
};

void TestPurgeReindex::workListOfThePurgeHasNoSystemRows()
{
    JobFixture fx;
    fx.makeJob(JobFixture::smallJob(), true);
    fx.makeJob({}, false);
    BuildWorkFile build(fx.ctx, 0);
    QCOMPARE(build.runToEnd(), SlicedRun::Done);
    QCOMPARE(build.percent(), 100);
    const auto rows = worklist::Rows(fx.ctx);
    QCOMPARE(int(rows.size()), 2);
    // job ID order: "JOB00001" before "MYJOB"
    QCOMPARE(rows[0].CTLNO, 1);
    QCOMPARE(rows[0].DESC, QStringLiteral("JOB00001/Test job"));
    QCOMPARE(rows[1].DESC, QStringLiteral("MYJOB/Test job"));
    for (const tagwork &r : rows) {
        QCOMPARE(r.TAG, uint8_t(0));
        QCOMPARE(r.QUEUE, uint8_t(1));
        QCOMPARE(worklist::QueueText(r), QStringLiteral("Queue"));
        QCOMPARE(r.DATE, 80000);
    }
}

void TestPurgeReindex::workListOfTheReindexStartsWithTheSystemFiles()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    BuildWorkFile build(fx.ctx, 1);
    QCOMPARE(build.runToEnd(), SlicedRun::Done);
    const auto rows = worklist::Rows(fx.ctx);
    QCOMPARE(int(rows.size()), 3);
    QCOMPARE(rows[0].DESC, QStringLiteral("Print Queue Log File"));
    QCOMPARE(rows[1].DESC, QStringLiteral("Print Media File"));
    QCOMPARE(rows[0].FILENAME, fx.ctx.files->TLG().file().path());
    QCOMPARE(rows[1].FILENAME, fx.ctx.files->TME().file().path());
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows[i].TAG, uint8_t(1));
        QCOMPARE(worklist::QueueText(rows[i]), QStringLiteral("System"));
    }
    QCOMPARE(rows[2].CTLNO, 3);
    QCOMPARE(rows[2].SYSID, tlg.SYSID);
    QCOMPARE(rows[2].FILENAME, tlg.FILENAME);
    QCOMPARE(rows[2].TAG, uint8_t(0));

    taglog longOne;
    longOne.JOB_ID = QStringLiteral("JOB2    ");
    longOne.DESCRIPTION = QString(40, QLatin1Char('d'));
    QCOMPARE(worklist::JobRowDescription(longOne), (QStringLiteral("JOB2/") + QString(40, QLatin1Char('d'))).left(40));
}

void TestPurgeReindex::tagsAreSetAndToggled()
{
    JobFixture fx;
    fx.makeJob({}, false);
    fx.makeJob({}, false);
    QCOMPARE(BuildWorkFile(fx.ctx, 1).runToEnd(), SlicedRun::Done);
    auto tags = [&fx] {
        QString s;
        for (const tagwork &r : worklist::Rows(fx.ctx))
            s += QString::number(r.TAG);
        return s;
    };
    QCOMPARE(tags(), QStringLiteral("1100"));
    QVERIFY(SetAllTags(fx.ctx, 1));
    QCOMPARE(tags(), QStringLiteral("1111"));
    QVERIFY(SetAllTags(fx.ctx, 0));
    QCOMPARE(tags(), QStringLiteral("0000"));
    QVERIFY(ToggleTag(fx.ctx, 3));
    QCOMPARE(tags(), QStringLiteral("0010"));
    QVERIFY(ToggleTag(fx.ctx, 3));
    QCOMPARE(tags(), QStringLiteral("0000"));
    QVERIFY(!ToggleTag(fx.ctx, 99));
}

void TestPurgeReindex::purgeOfTwoOfThreeJobsLeavesTheThird()
{
    JobFixture fx;
    const taglog a = fx.makeJob(JobFixture::smallJob(), true);
    const taglog b = fx.makeJob(JobFixture::smallJob(), false);
    const taglog c = fx.makeJob({}, false);
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {a.SYSID, c.SYSID});
    DeleteQueueFiles purge(fx.ctx);
    QCOMPARE(purge.runToEnd(), SlicedRun::Done);
    QCOMPARE(purge.removed(), 2);
    QCOMPARE(purge.percent(), 100);
    QVERIFY2(fx.messages.shown().empty(), qPrintable(shownTexts(fx.messages)));
    QCOMPARE(int(fx.ctx.files->TLG().count()), 1);
    QVERIFY(fx.taglogExists(b.SYSID));
    QVERIFY(fx.jobFileExists(b));
    QVERIFY(!fx.taglogExists(a.SYSID) && !fx.jobFileExists(a));
    QVERIFY(!fx.taglogExists(c.SYSID) && !fx.jobFileExists(c));
    QCOMPARE(QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).entryList({QStringLiteral("0*.tps")}, QDir::Files),
             QStringList({b.FILENAME}));
}

void TestPurgeReindex::purgeWithNothingChosenDeletesNothing()
{
    JobFixture fx;
    const taglog a = fx.makeJob({}, false);
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    DeleteQueueFiles purge(fx.ctx);
    QCOMPARE(purge.runToEnd(), SlicedRun::Done);
    QCOMPARE(purge.removed(), 0);
    QVERIFY(fx.taglogExists(a.SYSID) && fx.jobFileExists(a));
}

void TestPurgeReindex::aFileThatCannotBeRemovedKeepsItsRecord()
{
    JobFixture fx;
    const taglog a = fx.makeJob({}, false);
    const taglog b = fx.makeJob({}, false);
    // A folder with something in it stands where the job file was: no one can remove it as a file.
    const QString path = jobPath(fx, a);
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QVERIFY(writeTextFile(path + QStringLiteral("/inside"), "x"));
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {a.SYSID, b.SYSID});
    DeleteQueueFiles purge(fx.ctx);
    QCOMPARE(purge.runToEnd(), SlicedRun::Done);
    QCOMPARE(purge.removed(), 1);
    QVERIFY(fx.taglogExists(a.SYSID));
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!fx.taglogExists(b.SYSID) && !fx.jobFileExists(b));
    QCOMPARE(int(fx.messages.shown().size()), 1);
    QVERIFY2(fx.messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + path),
             qPrintable(shownTexts(fx.messages)));
}

void TestPurgeReindex::reindexRecreatesADroppedKey_data()
{
    QTest::addColumn<bool>("imported");
    QTest::newRow("imported job: five tables") << true;
    QTest::newRow("job made by hand: mcont_label only") << false;
}

void TestPurgeReindex::reindexRecreatesADroppedKey()
{
    QFETCH(bool, imported);
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), imported);
    const QString path = jobPath(fx, tlg);
    QCOMPARE(sqlite3(path, QStringLiteral("DROP INDEX mcont_label_CONTAINERID_KEY; DROP INDEX msegment_JOB_ID_KEY;")),
             QString());
    QVERIFY(!indexExists(path, QStringLiteral("mcont_label_CONTAINERID_KEY")));

    QCOMPARE(BuildWorkFile(fx.ctx, 1).runToEnd(), SlicedRun::Done);
    QVERIFY(SetAllTags(fx.ctx, 0));
    chooseJobs(fx, {tlg.SYSID});
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);
    QVERIFY2(fx.messages.shown().empty(), qPrintable(shownTexts(fx.messages)));
    QCOMPARE(reindex.descriptions(), QStringList({QStringLiteral("Building ") + text::clip(tlg.JOB_ID)
                                                  + QStringLiteral("/Test job keys...")}));
    QVERIFY(indexExists(path, QStringLiteral("mcont_label_CONTAINERID_KEY")));
    QCOMPARE(indexExists(path, QStringLiteral("msegment_JOB_ID_KEY")), imported);
    if (imported)
        QVERIFY(findTag(fx, tlg, QStringLiteral("0002"), QStringLiteral("S"), QStringLiteral("000008")));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
}

void TestPurgeReindex::reindexRepairsADamagedKeyAndKeepsACopy()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const QString path = jobPath(fx, tlg);
    const QString index = QStringLiteral("mcont_label_CONTAINERID_KEY");
    {
        // The key's stored entries are made stale: while the schema says
        // the key holds JOBID only, the container IDs change under it.
        storage::DataFile f(path);
        QVERIFY(f.open(false));
        const QString real = sqlite3(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(index));
        QVERIFY(real.startsWith(QStringLiteral("CREATE INDEX")));
        QVERIFY(f.exec(QStringLiteral("PRAGMA writable_schema=ON")));
        QVERIFY(f.exec(QStringLiteral("UPDATE sqlite_master SET sql='CREATE INDEX \"%1\" ON \"mcont_label\" (\"JOBID\")' "
                                      "WHERE name='%1'")
                           .arg(index)));
        f.close();
        QVERIFY(f.open(false));
        QVERIFY(f.exec(QStringLiteral("UPDATE mcont_label SET CONTAINERID = 'X' || substr(CONTAINERID, 2)")));
        QVERIFY(f.exec(QStringLiteral("PRAGMA writable_schema=ON")));
        QString sql = real;
        sql.replace(QLatin1Char('\''), QStringLiteral("''"));
        QVERIFY(f.exec(QStringLiteral("UPDATE sqlite_master SET sql='%1' WHERE name='%2'").arg(sql, index)));
        f.close();
        QVERIFY(f.open(false));
        const QStringList problems = IntegrityProblems(f, QStringLiteral("mcont_label"));
        QVERIFY(!problems.isEmpty());
        QVERIFY2(problems.join(QLatin1Char(' ')).contains(index), qPrintable(problems.join(QLatin1Char('\n'))));
        f.close();
    }
    QVERIFY(!findTag(fx, tlg, QStringLiteral("0002"), QStringLiteral("S"), QStringLiteral("X00008")));
    fx.messages.clear();

    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {tlg.SYSID});
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);

    QCOMPARE(int(fx.messages.shown().size()), 1);
    const QString text = fx.messages.shown()[0].text;
    QCOMPARE(fx.messages.shown()[0].title, QStringLiteral("Process Error"));
    QVERIFY2(text.contains(path) && text.contains(index), qPrintable(text));
    const QString copy = path + QStringLiteral(".damaged");
    QVERIFY2(text.contains(copy), qPrintable(text));
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    QVERIFY(findTag(fx, tlg, QStringLiteral("0002"), QStringLiteral("S"), QStringLiteral("X00008")));
    // the copy is the file as it was
    storage::DataFile kept(copy);
    QVERIFY(kept.open(false));
    QVERIFY(!IntegrityProblems(kept, QStringLiteral("mcont_label")).isEmpty());
}

void TestPurgeReindex::aFileThatIsNoDatabaseIsReportedByName()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const taglog other = fx.makeJob(JobFixture::smallJob(), false);
    const QString path = jobPath(fx, tlg);
    const QByteArray junk(8192, 'x');
    QVERIFY(writeTextFile(path, junk));
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {tlg.SYSID, other.SYSID});
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);
    // one message for the damaged job; the other job is rebuilt
    QCOMPARE(int(fx.messages.shown().size()), 1);
    for (const auto &m : fx.messages.shown()) {
        QVERIFY2(m.text.startsWith(QStringLiteral("Error opening file: JOB00001/Test job")), qPrintable(m.text));
        QVERIFY(m.text.contains(path));
        QVERIFY(m.text.contains(QStringLiteral("not a database")));
        QVERIFY(m.text.contains(QStringLiteral("damaged beyond repair")));
    }
    QCOMPARE(readTextFile(path), junk);
    QCOMPARE(reindex.descriptions().size(), 2);
}

void TestPurgeReindex::aBrokenUniqueKeyIsReportedAndTheNextTableFollows()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const QString path = jobPath(fx, tlg);
    {
        storage::DataFile f(path);
        QVERIFY(f.open(false));
        QVERIFY(f.exec(QStringLiteral("DROP INDEX mcont_summary_SEGMENT_KEY; DROP INDEX mheader_JOB_ID_KEY")));
        const QString row = QStringLiteral("INSERT INTO mcont_summary (JOB_ID, SEGMENT_ID, CONTAINER_TYPE, CONTAINER_ID) "
                                           "VALUES ('JOB00001', '0001', 'T', '000001')");
        QVERIFY(f.exec(row));
        QVERIFY(f.exec(row));
    }
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {tlg.SYSID});
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);
    QCOMPARE(int(fx.messages.shown().size()), 1);
    const QString text = fx.messages.shown()[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Error building file: JOB00001/Test job")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("mdc:segment_key")) && text.contains(path), qPrintable(text));
    QVERIFY(!indexExists(path, QStringLiteral("mcont_summary_SEGMENT_KEY")));
    QVERIFY(indexExists(path, QStringLiteral("mheader_JOB_ID_KEY")));
}

void TestPurgeReindex::reindexOfTheSystemFilesRunsWithoutMessages()
{
    JobFixture fx;
    fx.makeJob({}, false);
    const QString tlgPath = fx.ctx.files->TLG().file().path();
    QCOMPARE(BuildWorkFile(fx.ctx, 1).runToEnd(), SlicedRun::Done);
    fx.ctx.files->TLG().file().exec(QStringLiteral("DROP INDEX taglog_JOB_ID_KEY"));
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);
    QVERIFY2(fx.messages.shown().empty(), qPrintable(shownTexts(fx.messages)));
    QCOMPARE(reindex.descriptions(), QStringList({QStringLiteral("Building Print Queue Log File keys..."),
                                                  QStringLiteral("Building Print Media File keys...")}));
    QVERIFY(indexExists(tlgPath, QStringLiteral("taglog_JOB_ID_KEY")));
    QCOMPARE(reindex.percent(), 100);
}

QTEST_GUILESS_MAIN(TestPurgeReindex)
#include "test_purgereindex.moc"

// mcont_summary's deferred keys: missing ones are no damage and stay
// missing, a built one is rebuilt; the non-deferred keys come back.
void TestPurgeReindex::aDeferredKeyNotBuiltIsInOrder()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const QString path = jobPath(fx, tlg);
    {
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
        const int tree = jf.MDC().keyIndex(mcont_summary::TREE_KEY);
        const int flag = jf.MDC().keyIndex(mcont_summary::FLAG_KEY);
        QVERIFY(jf.MDC().decl().keys[size_t(tree)].deferred());
        QVERIFY(!jf.MDC().decl().keys[size_t(jf.MDC().keyIndex(mcont_summary::SEGMENT_KEY))].deferred());
        QVERIFY(jf.MDC().ensureKey(tree));
        QVERIFY(!jf.MDC().keyBuilt(flag));
        jf.CloseJobTables();
    }
    {
        storage::DataFile f(path);
        QVERIFY(f.open(false));
        QVERIFY(f.exec(QStringLiteral("DROP INDEX mcont_summary_SEGMENT_KEY")));
    }
    QVERIFY(indexExists(path, QStringLiteral("mcont_summary_TREE_KEY")));
    QVERIFY(!indexExists(path, QStringLiteral("mcont_summary_FLAG_KEY")));
    QCOMPARE(BuildWorkFile(fx.ctx, 0).runToEnd(), SlicedRun::Done);
    chooseJobs(fx, {tlg.SYSID});
    BuildFiles reindex(fx.ctx);
    QCOMPARE(reindex.runToEnd(), SlicedRun::Done);
    QVERIFY2(fx.messages.shown().empty(), qPrintable(shownTexts(fx.messages)));
    QVERIFY(indexExists(path, QStringLiteral("mcont_summary_SEGMENT_KEY")));
    QVERIFY(indexExists(path, QStringLiteral("mcont_summary_TREE_KEY")));
    QVERIFY(!indexExists(path, QStringLiteral("mcont_summary_FLAG_KEY")));
    QCOMPARE(integrity(path), QStringLiteral("ok"));

    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
    QString keptCopy;
    const ReindexOutcome o = ReindexTable(*jf.dataFile(), jf.MDC(), keptCopy);
    QVERIFY2(o.rebuilt, qPrintable(o.error + o.remaining.join(QLatin1Char('|'))));
    QVERIFY(o.damage.isEmpty());
    QVERIFY(keptCopy.isEmpty());
    jf.CloseJobTables();
}
