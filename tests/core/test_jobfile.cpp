#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

class TestJobFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    ScriptedMessages messages;

    QString queuePath(const QString &name) const { return QDir(JobFile::queueFolder(dir.path())).filePath(name); }

private slots:
    void init()
    {
        messages.clear();
        QVERIFY(JobFile::CreateQueueFolder(dir.path(), messages));
    }

    void jobFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("job file") << "00000012.tps" << true;
        QTest::newRow("upper case extension") << "00000012.TPS" << true;
        QTest::newRow("one-tag file") << "quicktag.tps" << true;
        QTest::newRow("trailing blanks of the stored field") << "00000012.tps" + QString(4, ' ') << true;
        QTest::newRow("seven digits") << "0000012.tps" << false;
        QTest::newRow("parent folder") << "../tagtlg.tps" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("sub folder") << "x/00000012.tps" << false;
        QTest::newRow("other extension") << "00000012.ini" << false;
        QTest::newRow("blank") << "" << false;
    }
    void jobFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        JobFile jf(dir.path(), messages);
        QCOMPARE(jf.SetJobTableNames(name), accepted);
        QCOMPARE(messages.shown().empty(), accepted);
        QCOMPARE(JobFile::isJobFileName(name.trimmed()), accepted);
        if (accepted)
            QCOMPARE(QFileInfo(jf.filePath()).absolutePath(), QFileInfo(JobFile::queueFolder(dir.path())).absoluteFilePath());
        messages.clear();
        QCOMPARE(JobFile::DeleteQueueFile(dir.path(), name, messages) == 1, accepted);
        QCOMPARE(messages.shown().empty(), accepted);
    }

    void fileNameFromNumber()
    {
        QCOMPARE(JobFile::fileNameFor(12), QStringLiteral("00000012.tps"));
        QCOMPARE(JobFile::fileNameFor(1), QStringLiteral("00000001.tps"));
    }

    void newFileHasTheSixTables()
    {
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000001.tps")));
        QVERIFY(jf.CreateJobQueueFile());
        QVERIFY(QFile::exists(queuePath("00000001.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));
        storage::DataFile f(queuePath("00000001.tps"));
        QVERIFY(f.open(false));
        for (const char *t : {"mcont_summary", "mheader", "msegment", "mcont_label", "tagsegment", "tagcontainer"})
            QVERIFY2(f.tableExists(t), t);
    }

    void createOverAnOldFileStartsEmpty()
    {
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000002.tps")));
        QVERIFY(jf.CreateJobQueueFile());
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));
        mcont_label m;
        m.CONTAINERID = QStringLiteral("OLD");
        QVERIFY(jf.MCL().insert(m));
        jf.CloseJobTables();
        // a left-over journal of the old file must not be replayed into the new one
        QFile journal(queuePath("00000002.tps-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write("stale");
        journal.close();

        JobFile next(dir.path(), messages);
        QVERIFY(next.SetJobTableNames(QStringLiteral("00000002.tps")));
        QVERIFY(next.CreateJobQueueFile());
        QVERIFY(!QFile::exists(queuePath("00000002.tps-journal")));
        QCOMPARE(next.OpenJobTables(), uint8_t(1));
        QCOMPARE(next.MCL().count(), 0);
    }

    void createRefusesWhenTheOldFileStays()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not bind root");
        const QString queue = JobFile::queueFolder(dir.path());
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000003.tps")));
        QVERIFY(jf.CreateJobQueueFile());
        jf.CloseJobTables();
        QFile::setPermissions(queue, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool created = jf.CreateJobQueueFile();
        const uint8_t deleted = JobFile::DeleteQueueFile(dir.path(), QStringLiteral("00000003.tps"), messages);
        QFile::setPermissions(queue, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!created);
        QCOMPARE(deleted, uint8_t(0));
        QCOMPARE(int(messages.shown().size()), 2);
        for (const auto &m : messages.shown()) {
            QCOMPARE(m.title, QStringLiteral("Process Error"));
            QCOMPARE(m.text, QStringLiteral("Error deleting %1. Access denied").arg(queuePath("00000003.tps")));
        }
    }

    void createRefusesWhatCannotBeRemoved()
    {
        // a non-empty folder in the job file's place cannot be removed
        QVERIFY(QDir().mkpath(queuePath("00000007.tps/x")));
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000007.tps")));
        QVERIFY(!jf.CreateJobQueueFile());
        QCOMPARE(int(messages.shown().size()), 1);
        QVERIFY(messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + queuePath("00000007.tps")));
        QCOMPARE(messages.shown()[0].title, QStringLiteral("Process Error"));
    }

    void deleteOfAMissingFileIsQuiet()
    {
        QCOMPARE(JobFile::DeleteQueueFile(dir.path(), QStringLiteral("00000099.tps"), messages), uint8_t(1));
        QVERIFY(messages.shown().empty());
    }

    void deleteOfAFolderNamedLikeAJobIsReported()
    {
        QVERIFY(QDir().mkpath(queuePath("00000098.tps")));
        QCOMPARE(JobFile::DeleteQueueFile(dir.path(), QStringLiteral("00000098.tps"), messages), uint8_t(0));
        QCOMPARE(int(messages.shown().size()), 1);
        QVERIFY(messages.shown()[0].text.startsWith(QStringLiteral("Error deleting ") + queuePath("00000098.tps")));
    }

    void queueFolderRefused()
    {
        QTemporaryDir other;
        QFile blocker(QDir(other.path()).filePath("queue"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
        blocker.close();
        ScriptedMessages shown;
        QCOMPARE(JobFile::CreateQueueFolder(other.path(), shown), uint8_t(0));
        QCOMPARE(int(shown.shown().size()), 1);
        QCOMPARE(shown.shown()[0].text, QStringLiteral("Could not create storage subdirectory"));
        QCOMPARE(shown.shown()[0].title, QStringLiteral("Process Error"));
    }

    void missingTableIsCreatedOnOpen()
    {
        const QString path = queuePath("00000004.tps");
        {
            JobFile jf(dir.path(), messages);
            QVERIFY(jf.SetJobTableNames(QStringLiteral("00000004.tps")));
            QVERIFY(jf.CreateJobQueueFile());
        }
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "DROP TABLE tagsegment", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000004.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));
        tagsegment t;
        QVERIFY(jf.TSE().insert(t));
    }

    void openReportsABrokenTableAndStillOpensTheOthers()
    {
        const QString path = queuePath("00000005.tps");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // two pallets that clash under the unique key: the key cannot be built
            const char *sql = "CREATE TABLE tagcontainer (JOBID TEXT, SEGMENTID TEXT, CONTAINERTYPE TEXT, CONTAINERID TEXT);"
                              "INSERT INTO tagcontainer VALUES ('J', '1', 'M', 'A');"
                              "INSERT INTO tagcontainer VALUES ('j', '1', 'm', 'a');";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000005.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(0));
        QCOMPARE(int(messages.shown().size()), 1);
        QVERIFY(messages.shown()[0].text.contains(QStringLiteral("tagcontainer")));
        QVERIFY(jf.MCL().isOpen());
        QVERIFY(jf.TSE().isOpen());
    }

    void streamedPassReportsADuplicateContainer()
    {
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000006.tps")));
        QVERIFY(jf.CreateJobQueueFile());
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));
        QVERIFY(jf.StreamJobTables());
        for (const char *id : {"000001", "000002", "000001"}) {
            mcont_summary s;
            s.JOB_ID = QStringLiteral("JOB"), s.SEGMENT_ID = QStringLiteral("0001");
            s.CONTAINER_TYPE = QStringLiteral("T"), s.CONTAINER_ID = QString::fromLatin1(id);
            QVERIFY(jf.MDC().insert(s));
        }
        QVERIFY(!jf.FlushJobTables());
        const storage::Error &e = jf.lastError();
        QCOMPARE(e.code, storage::ErrorCode::DuplicateKey);
        QCOMPARE(e.keyDescription, QStringLiteral("mdc:segment_key"));
        QCOMPARE(e.keyValues, QStringList({"JOB", "0001", "T", "000001"}));
        QCOMPARE(jf.MDC().count(), 0);

        QVERIFY(jf.StreamJobTables());
        for (int i = 0; i < 600; ++i) {
            mcont_label m;
            m.CONTAINERID = QString::number(i);
            QVERIFY(jf.MCL().insert(m));
            QCOMPARE(m.SYSID, i + 1);
        }
        QVERIFY(jf.FlushJobTables());
        QCOMPARE(jf.MCL().count(), 600);
    }

    void unopenableFileIsOneMessage()
    {
        QTemporaryDir other;   // no queue folder in it
        ScriptedMessages shown;
        JobFile jf(other.path(), shown);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000001.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(0));
        QCOMPARE(int(shown.shown().size()), 1);
        QCOMPARE(shown.shown()[0].title, QStringLiteral("File Access Error"));
        QVERIFY(!QFileInfo::exists(JobFile::queueFolder(other.path())));
    }

    void templateTables()
    {
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.UseTemplateJobTables());
        storage::DataFile f(QDir(dir.path()).filePath("clcreatfil.tps"));
        QVERIFY(f.open(false));
        QVERIFY(f.tableExists("mcont_label"));
        QCOMPARE(f.storedVersion("mcont_label"), 17);
        QCOMPARE(f.storedVersion("tagcontainer"), 7);
    }
};

QTEST_GUILESS_MAIN(TestJobFile)
#include "test_jobfile.moc"
