/*
 * Exercises the job and global storage tables with Qt Test, using SQLite files in temporary
 * folders, plus field checks that run purely in memory. Job tests get a numbered JobFile from
 * newJob(), build rows with tag() and pallet(), and then look at keys, deletes and transactions.
 * The upgrade tests first write an old table over a raw sqlite3 connection, close it, and let
 * OpenJobTables() convert it. Global tables are reached through GlobalFiles, or through
 * openStorage() and closeStorage() on an AppContext. The job tests share one folder, one message
 * recorder and one file counter, so each job needs its own file name.
 */
#include "core/AppContext.h"
#include "core/dictionary/FieldChecks.h"
#include "core/jobs/StorageSession.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"

#include <QTemporaryDir>
#include <map>
#include <QtTest>
#include <sqlite3.h>

namespace {

// SYSID is left at its default because insert() does the numbering and writes the number back into
// the record.
mcont_label tag(const QString &job, const QString &seg, const QString &type, const QString &id,
                const QString &display = QString())
{
    mcont_label m;
    m.JOBID = job;
    m.SEGMENTID = seg;
    m.CONTAINERTYPE = type;
    m.CONTAINERID = id;
    m.DISPLAYCONTAINERID = display;
    return m;
}

// Fills just the four fields that identify a pallet; SACKS1 and TRAYS keep their defaults.
tagcontainer pallet(const QString &job, const QString &seg, const QString &type, const QString &id)
{
    tagcontainer t;
    t.JOBID = job;
    t.SEGMENTID = seg;
    t.CONTAINERTYPE = type;
    t.CONTAINERID = id;
    return t;
}

// Reads the cursor to its end, so the list keeps the order of the key the cursor was opened on.
// The record is reused for each row, and only its container ID is copied out.
QStringList ids(storage::Cursor<mcont_label> c)
{
    QStringList out;
    mcont_label m;
    while (c.next(m))
        out << m.CONTAINERID;
    return out;
}

} // namespace

// Qt Test runs the slots on a single object in the order they are declared, so these members keep
// their state from one test to the next.
class TestDictionary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Handed to job files and contexts that are locals of the slots, so it outlives them.
    ScriptedMessages messages;
    // Last job number given out. The upgrade tests use 900 and 901 in the same folder, far above
    // what newJob() reaches here.
    int fileNo = 0;

    // Returns an empty job file with its tables open. The order matters: the folder must exist
    // before SQLite can make a file in it, and the name is set before the file is created and
    // opened.
    std::unique_ptr<JobFile> newJob()
    {
        // mkpath() also succeeds when the folder is already there, so later jobs can share it.
        QDir().mkpath(JobFile::queueFolder(dir.path()));
        auto jf = std::make_unique<JobFile>(dir.path(), messages);
        // Counting up before use makes the first job number 1 and keeps two jobs from landing in
        // one file.
        jf->SetJobTableNames(JobFile::fileNameFor(++fileNo));
        jf->CreateJobQueueFile();
        jf->OpenJobTables();
        return jf;
    }

private slots:
    // Each row holds two records for one table and says whether the second must be refused.
    // Against the equal pair, the other tagcontainer rows vary letter case, padding or container
    // type.
    void keySemantics_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("first");   // job, segment, type, id
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("tagcontainer equal") << "tagcontainer" << QStringList{"J1", "0001", "M", "000001"}
                                            << QStringList{"J1", "0001", "M", "000001"} << true;
        QTest::newRow("tagcontainer case only") << "tagcontainer" << QStringList{"job1", "seg1", "m", "abc"}
                                                << QStringList{"JOB1", "SEG1", "M", "ABC"} << true;
        // Padding does not make a key different: "7     " counts as "7".
        QTest::newRow("tagcontainer trailing blanks") << "tagcontainer" << QStringList{"J1", "01", "M", "7"}
                                                      << QStringList{"J1  ", "01  ", "M", "7     "} << true;
        QTest::newRow("tagcontainer other type") << "tagcontainer" << QStringList{"J1", "0001", "M", "000001"}
                                                 << QStringList{"J1", "0001", "P", "000001"} << false;
        // Tags may repeat a container, while the same pair of values is refused in tagcontainer
        // and mcont_summary.
        QTest::newRow("mcont_label same container twice") << "mcont_label" << QStringList{"J1", "0001", "T", "000001"}
                                                           << QStringList{"J1", "0001", "T", "000001"} << false;
        QTest::newRow("mcont_summary equal") << "mcont_summary" << QStringList{"J1", "0001", "T", "000001"}
                                             << QStringList{"j1", "0001", "t", "000001"} << true;
    }
    // The first insert has to succeed, so a refusal of the second can only come from the pair
    // itself. A fresh job for each data row keeps earlier rows out of the comparison.
    void keySemantics()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, duplicate);
        auto jf = newJob();
        bool ok = false;
        if (table == "tagcontainer") {
            tagcontainer a = pallet(first[0], first[1], first[2], first[3]);
            tagcontainer b = pallet(second[0], second[1], second[2], second[3]);
            QVERIFY(jf->TCN().insert(a));
            ok = jf->TCN().insert(b);
            // The error names the clashing key by its description, which shows that this key
            // refused the record and not some other one.
            if (!ok)
                QCOMPARE(jf->TCN().lastError().keyDescription, QStringLiteral("tcn:ContainerID_key"));
        } else if (table == "mcont_label") {
            mcont_label a = tag(first[0], first[1], first[2], first[3]);
            mcont_label b = tag(second[0], second[1], second[2], second[3]);
            QVERIFY(jf->MCL().insert(a));
            ok = jf->MCL().insert(b);
            // Two accepted tags must have received different numbers; after a refusal the numbers
            // are not compared.
            QVERIFY(a.SYSID != b.SYSID || !ok);
        } else {
            mcont_summary a, b;
            a.JOB_ID = first[0], a.SEGMENT_ID = first[1], a.CONTAINER_TYPE = first[2], a.CONTAINER_ID = first[3];
            b.JOB_ID = second[0], b.SEGMENT_ID = second[1], b.CONTAINER_TYPE = second[2], b.CONTAINER_ID = second[3];
            QVERIFY(jf->MDC().insert(a));
            ok = jf->MDC().insert(b);
        }
        // ok is the result of the second insert, so a duplicate is the case where it is false.
        QCOMPARE(!ok, duplicate);
        if (duplicate)
            QCOMPARE(jf->lastError().code, storage::ErrorCode::DuplicateKey);
    }

    // Shows which rows each of two keys leaves out when the display ID is blank.
    void optionalDisplayKeys()
    {
        auto jf = newJob();
        // Row c is blank in job, segment, type and display ID, so both lists lack it. Row b is
        // blank in the display ID alone. The other components are equal in a, b and d, so the
        // display ID decides their order: blank, 1, 3 gives b, d, a.
        QList<mcont_label> rows = {tag("J", "1", "T", "a", "3"), tag("J", "1", "T", "b", ""),
                                   tag("", "", "", "c", ""), tag("J", "1", "T", "d", "1")};
        for (mcont_label &m : rows)
            QVERIFY(jf->MCL().insert(m));
        // blank display ID still in the key while other components are set
        QCOMPARE(ids(jf->MCL().inKeyOrder(mcont_label::DISPLAYCONTAINERID_KEY)), QStringList({"b", "d", "a"}));
        // left out of the key of the display ID alone
        QCOMPARE(ids(jf->MCL().inKeyOrder(mcont_label::DISPLAY_KEY)), QStringList({"d", "a"}));
    }

    // The tag is saved through MCL() and looked up through AMC(), so this covers the alias seeing
    // the same rows as well as the key ignoring letter case.
    void lowerCaseIdFoundInUpperCase()
    {
        auto jf = newJob();
        mcont_label m = tag("job", "seg", "t", "abc123");
        QVERIFY(jf->MCL().insert(m));
        // The record carries the search value in and the found row out, which is why JOBID is
        // filled after the fetch.
        mcont_label key;
        key.CONTAINERID = QStringLiteral("ABC123");
        QVERIFY(jf->AMC().fetch(mcont_label::CONTAINER_KEY, key));
        // Only the comparison ignores case; stored text comes back as it was written.
        QCOMPARE(key.JOBID, QStringLiteral("job"));
    }

    // prime() numbers a record before it is saved, starting at 1 in an empty table. cancelPrime()
    // gives the started record up, and the count of 0 shows that no row stays behind.
    void firstTagGetsSysid1()
    {
        auto jf = newJob();
        mcont_label m;
        QVERIFY(jf->MCL().prime(m));
        QCOMPARE(m.SYSID, 1);
        QVERIFY(jf->MCL().cancelPrime());
        QCOMPARE(jf->MCL().count(), 0);
    }

    // Three tags and three pallets start out in pairs. deleteTagRelated() removes the P2 tag with
    // its pallet, then two plain deletes remove the P1 and P3 tags alone, so the tags go from 3 to
    // 0 while the pallets stop at 2.
    void cascadeOnlyThroughMcontLabel()
    {
        auto jf = newJob();
        mcont_label a = tag("J", "1", "M", "P1"), b = tag("J", "1", "M", "P2"), c = tag("J", "1", "M", "P3");
        QVERIFY(jf->MCL().insert(a));
        // rowId() follows the latest insert, so it has to be read before the next tag goes in.
        const int64_t rowA = jf->MCL().rowId();
        QVERIFY(jf->MCL().insert(b));
        const int64_t rowB = jf->MCL().rowId();
        QVERIFY(jf->MCL().insert(c));
        const int64_t rowC = jf->MCL().rowId();
        for (const char *id : {"P1", "p2", "P3"}) {
            tagcontainer t = pallet("J", "1", "M", id);
            QVERIFY(jf->TCN().insert(t));
        }
        QVERIFY(jf->deleteTagRelated(rowB));          // case-insensitive match of the pallet
        QCOMPARE(jf->TCN().count(), 2);
        QVERIFY(jf->AMC().removeRow(rowA));           // the alias deletes the tag alone
        QVERIFY(jf->MCL().removeRow(rowC));           // so does a plain delete
        QCOMPARE(jf->MCL().count(), 0);
        QCOMPARE(jf->TCN().count(), 2);
    }

    // Deleting the tag and its pallet must stand or fall together, also when the caller already
    // has a transaction open.
    void cascadeIsOneTransaction()
    {
        auto jf = newJob();
        mcont_label a = tag("J", "1", "M", "P1");
        QVERIFY(jf->MCL().insert(a));
        const int64_t row = jf->MCL().rowId();
        tagcontainer t = pallet("J", "1", "M", "P1");
        QVERIFY(jf->TCN().insert(t));
        // inside an outer transaction the cascade joins it and rolls back with it
        {
            // No commit follows, so the end of this block destroys the transaction and undoes the
            // work done in it.
            storage::Transaction outer(*jf->dataFile());
            QVERIFY(jf->deleteTagRelated(row));
            // Inside the transaction the pallet is already gone; the counts after the block show
            // that both rows came back.
            QCOMPARE(jf->TCN().count(), 0);
        }
        QCOMPARE(jf->TCN().count(), 1);
        QCOMPARE(jf->MCL().count(), 1);
    }

    // Starts from a table at version 6 that has no CONTAINERTYPE column. Opening it must fill the
    // type with M, carry SACKS1 and TRAYS over and build the key on the result.
    void upgradeOfOldTagcontainer()
    {
        const QString queue = JobFile::queueFolder(dir.path());
        // The slot can be run by itself, so it cannot count on newJob() having made the folder.
        QDir().mkpath(queue);
        const QString path = QDir(queue).filePath("00000900.tps");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // table_versions holds the version of each table by name, so the old layout is
            // recorded as 6 next to its rows.
            const char *sql =
                "CREATE TABLE tagcontainer (JOBID TEXT, SEGMENTID TEXT, CONTAINERID TEXT, SACKS1 INTEGER, TRAYS INTEGER);"
                "INSERT INTO tagcontainer VALUES ('J1', '0001', '000010', 3, 4);"
                "INSERT INTO tagcontainer VALUES ('J1', '0001', '000011', 0, 9);"
                "CREATE TABLE table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL);"
                "INSERT INTO table_versions VALUES ('tagcontainer', 6);";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            // Closed before JobFile opens the same path, so the conversion has the file to itself.
            sqlite3_close(db);
        }
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000900.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));   // the five missing tables are made as well
        // File order gives the rows as the old INSERTs wrote them: 000010 first, then 000011.
        auto c = jf.TCN().inFileOrder();
        tagcontainer t;
        QVERIFY(c.next(t));
        QCOMPARE(t.CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(t.SACKS1, 3);
        QCOMPARE(t.TRAYS, 4);
        QVERIFY(c.next(t));
        QCOMPARE(t.CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(t.CONTAINERID, QStringLiteral("000011"));
        QVERIFY(!c.next(t));
        // Differs from the first converted row in letter case alone. Its refusal shows that the
        // key covers the old rows together with the type that was filled in.
        tagcontainer again = pallet("j1", "0001", "m", "000010");
        QVERIFY(!jf.TCN().insert(again));
    }

    // An old tag has no display ID column, so the upgrade copies the container ID there: 000077 in
    // this row.
    void upgradeFillsDisplayIdFromContainerId()
    {
        const QString queue = JobFile::queueFolder(dir.path());
        QDir().mkpath(queue);
        const QString path = QDir(queue).filePath("00000901.tps");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            const char *sql = "CREATE TABLE mcont_label (JOBID TEXT, SEGMENTID TEXT, CONTAINERTYPE TEXT, "
                              "CONTAINERID TEXT, SYSID INTEGER);"
                              "INSERT INTO mcont_label VALUES ('J1', '0001', 'T', '000077', 4);"
                              "CREATE TABLE table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL);"
                              "INSERT INTO table_versions VALUES ('mcont_label', 16);";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        JobFile jf(dir.path(), messages);
        QVERIFY(jf.SetJobTableNames(QStringLiteral("00000901.tps")));
        QCOMPARE(jf.OpenJobTables(), uint8_t(1));
        mcont_label m;
        // fetch() searches by the SYSID found in the record, here the one written to the old row.
        m.SYSID = 4;
        QVERIFY(jf.MCL().fetch(mcont_label::SYSID_KEY, m));
        QCOMPARE(m.DISPLAYCONTAINERID, QStringLiteral("000077"));
        // Numbering carries on after the number in the old table: 4 is taken, so the new tag gets
        // 5. Starting again at 1 would risk giving a number twice.
        mcont_label next;
        QVERIFY(jf.MCL().insert(next));
        QCOMPARE(next.SYSID, 5);
    }

    // Level 5 stands for a refused value and 0 for an accepted one. An empty message means that
    // nothing may be shown.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        // %1 takes the field's label and %2 the quoted choices. A row without the template expects
        // no message.
        const QString notify = "The value of %1 must be in the list : %2.";
        QTest::newRow("baud 19200") << "tpr" << 5 << 19200 << 5
                                    << notify.arg("tpr:Baud", "'300','1200','2400','4800','9600'");
        QTest::newRow("baud 9600") << "tpr" << 5 << 9600 << 0 << QString();
        QTest::newRow("data bits 6") << "tpr" << 6 << 6 << 5 << notify.arg("tpr:DataBits", "'7','8'");
        QTest::newRow("stop bits 3") << "tpr" << 7 << 3 << 5 << notify.arg("tpr:StopBits", "'0','1','2'");
        // Parity is stored as a position counted from 0: three names allow 0 to 2, so 2 passes and
        // 3 is one past the end.
        QTest::newRow("parity 3") << "tpr" << 8 << 3 << 5 << notify.arg("tpr:Parity", "'None','Odd','Even'");
        QTest::newRow("parity 2") << "tpr" << 8 << 2 << 0 << QString();
        QTest::newRow("handshake 5") << "tpr" << 9 << 5 << 5
                                     << notify.arg("tpr:Handshake", "'CTS/RTS','XON/XOFF','DSR/DTR'");
        QTest::newRow("media type 5") << "tme" << 19 << 5 << 5
                                      << notify.arg("tme:Type", "'All','Tray','Sack','Pallet','ACT'");
        QTest::newRow("media type 0") << "tme" << 19 << 0 << 0 << QString();
    }
    void fieldChecks()
    {
        QFETCH(QString, table);
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(int, level);
        QFETCH(QString, message);
        // A recorder of its own for each data row, so the message count below holds nothing from
        // earlier rows.
        ScriptedMessages shown;
        int got = 0;
        if (table == "tpr") {
            tagprinters tpr;
            // Starts with a printer whose values all pass. Only the field under test can then
            // fail, and the check of the whole record has to return the same level as the check of
            // that field.
            tpr.BAUD = 9600, tpr.DATABITS = 8, tpr.STOPBITS = 1, tpr.PARITY = 0, tpr.HANDSHAKE = 0;
            switch (field) {
            case 5: tpr.BAUD = value; break;
            case 6: tpr.DATABITS = uint16_t(value); break;
            case 7: tpr.STOPBITS = uint16_t(value); break;
            case 8: tpr.PARITY = uint16_t(value); break;
            case 9: tpr.HANDSHAKE = uint16_t(value); break;
            }
            // With true and a recorder the check reports what it refuses; with false and no
            // recorder it only returns the level. Both ways must agree.
            got = ValidateTagprintersField(tpr, field, true, &shown);
            QCOMPARE(ValidateTagprintersField(tpr, field, false, nullptr), level);
            QCOMPARE(ValidateTagprintersRecord(tpr, false, nullptr), level);
        } else {
            tagmedia tme;
            tme.TYPE = uint8_t(value);
            got = ValidateTagmediaField(tme, field, true, &shown);
        }
        QCOMPARE(got, level);
        if (message.isEmpty()) {
            QVERIFY(shown.shown().empty());
        } else {
            // A refused value gives exactly one message; the silent checks above have no recorder
            // and cannot add to it.
            QCOMPARE(int(shown.shown().size()), 1);
            QCOMPARE(shown.shown()[0].text, message);
            QCOMPARE(shown.shown()[0].title, QStringLiteral("Value Error"));
        }
    }

    // Closing the storage layer closes what it opened, not files the
    // context was pointed at afterwards (and that may be gone by then).
    void closeStorageLeavesOtherFilesAlone()
    {
        // Declared first and so destroyed last, after the context and the files that use the
        // folder.
        QTemporaryDir data;
        AppContext ctx;
        // The path ends in a slash here, while other tests pass GlobalFiles the bare folder; both
        // forms have to work.
        ctx.glo.DATAPATH = data.path() + "/";
        ctx.messages = &messages;
        QVERIFY(openStorage(ctx));
        GlobalFiles other(ctx.glo.DATAPATH);
        QVERIFY(other.open());
        // Takes the place of the pointer that openStorage() set. closeStorage() must then leave
        // this pointer alone and must not close the files behind it.
        ctx.files = &other;
        closeStorage(ctx);
        QCOMPARE(ctx.files, &other);
        taglog t;
        QVERIFY(other.TLG().insert(t)); // still open
        QCOMPARE(int(other.TLG().count()), 1);
    }

    // Each row names a file, a table in it, its number of columns and the indexes it must have.
    void startUpCreatesTheGlobalFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("taglog") << "tagtlg.tps" << "taglog" << 9
                                << QStringList{"SYSID_KEY", "JOB_ID_KEY", "JOBNUMBER_KEY"};
        QTest::newRow("tagprinters") << "tagprint.tps" << "tagprinters" << 15 << QStringList{"NUMBERKEY", "NAMEKEY"};
        QTest::newRow("tagmedia") << "tagtme.tps" << "tagmedia" << 20 << QStringList{"DESC_KEY", "NAME_KEY"};
        QTest::newRow("pallet counter") << "MDUCFCON.tps" << "MDUCFControl" << 4 << QStringList{"SYSIDKEY"};
        QTest::newRow("tray counter") << "MDIMTBCO.tps" << "MDIMTBControl" << 2 << QStringList{"SYSIDKEY"};
        QTest::newRow("enclosed mail") << "qtmenu.tps" << "QTEnclosedMailMenu" << 4
                                       << QStringList{"MAILCODEKEY", "MENUKEY"};
        QTest::newRow("work list") << "tagtwo.tps" << "tagwork" << 8 << QStringList{"CTLNO_KEY"};
    }
    // Starts and closes the storage, then looks at the result over a separate SQLite connection,
    // so the check does not rest on the layer being tested.
    void startUpCreatesTheGlobalFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QStringList, keys);
        QTemporaryDir data;
        AppContext ctx;
        ctx.glo.DATAPATH = data.path() + "/";
        ctx.messages = &messages;
        QVERIFY(openStorage(ctx));
        QVERIFY(ctx.files && ctx.counters);
        QVERIFY(QFileInfo(JobFile::queueFolder(data.path())).isDir());
        closeStorage(ctx);
        sqlite3 *db = nullptr;
        // Read-only mode never creates a database, so this open also fails if start-up did not
        // make the file.
        QCOMPARE(sqlite3_open_v2(QDir(data.path()).filePath(file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        // Runs a query that yields a single number. The result stays -1 when the statement cannot
        // be prepared or gives no row, and no expected count equals that. Finalizing a null
        // statement does nothing, so the failed case needs no branch.
        auto count = [&](const QString &sql) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
            int n = -1;
            if (st && sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            return n;
        };
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1')").arg(table)), columns);
        // Indexes are named after the table and the key, such as taglog_SYSID_KEY. The key's name
        // is printed when its index is missing.
        for (const QString &k : keys)
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='%1_%2'")
                               .arg(table, k)) == 1,
                     qPrintable(k));
        sqlite3_close(db);
    }

    // Several tables may live in one file: the three menus here share qtmenu.tps, and taglookup
    // and taglookupa share tagtlk.tps.
    void declaredTablesOpenWithTheirVersions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("taglookup") << "taglookup" << "tagtlk.tps" << 1 << 10
                                   << QStringList{"tlk:main_key", "tlk:state_key"};
        QTest::newRow("taglookupa") << "taglookupa" << "tagtlk.tps" << 1 << 10
                                    << QStringList{"alk:main_key", "alk:state_key"};
        QTest::newRow("QTTypeMenu") << "QTTypeMenu" << "qtmenu.tps" << 0 << 4
                                    << QStringList{"QTT:ClassKey", "QTT:MenuKey"};
        QTest::newRow("QTSortMenu") << "QTSortMenu" << "qtmenu.tps" << 0 << 5
                                    << QStringList{"QTS:ClassKey", "QTS:MenuKey"};
        QTest::newRow("QTClassMenu") << "QTClassMenu" << "qtmenu.tps" << 0 << 3
                                     << QStringList{"qtc:ClassKey", "qtc:MenuKey"};
        QTest::newRow("mmpu") << "mmpu" << "queue/xxxmpu.tps" << 1 << 23 << QStringList{"mpu:mpuid_key"};
    }
    void declaredTablesOpenWithTheirVersions()
    {
        QFETCH(QString, table);
        QFETCH(QString, file);
        QFETCH(int, version);
        QFETCH(int, fields);
        QFETCH(QStringList, keys);
        QTemporaryDir data;
        // Needed for mmpu, whose file lies in the queue folder and not directly in the data
        // folder.
        QDir().mkpath(JobFile::queueFolder(data.path()));
        GlobalFiles files(data.path());
        QVERIFY(files.open());
        // Turns the table name of the data row into an object. Pointers to the common base let one
        // body serve different record types, and at() throws if a row names a table that is not
        // listed.
        const std::map<QString, storage::TableCore *> tables = {
            {"taglookup", &files.TLK()}, {"taglookupa", &files.ALK()}, {"QTTypeMenu", &files.QTT()},
            {"QTSortMenu", &files.QTS()}, {"QTClassMenu", &files.QTC()}, {"mmpu", &files.MPU()}};
        storage::TableCore &t = *tables.at(table);
        QVERIFY2(t.open(), qPrintable(t.lastError().summary()));
        // Canonical paths make two spellings of one path compare equal. They exist only for a file
        // that is there, so this has to follow open().
        QCOMPARE(QFileInfo(t.file().path()).canonicalFilePath(),
                 QFileInfo(QDir(data.path()).filePath(file)).canonicalFilePath());
        // The version is asked for by table name, since one file can hold several tables.
        QCOMPARE(t.file().storedVersion(t.name()), version);
        QCOMPARE(int(t.decl().fields.size()), fields);
        // Comparing whole lists checks the number and the order of the keys as well as their
        // descriptions.
        QStringList described;
        for (const storage::KeyDecl &k : t.decl().keys)
            described << k.description;
        QCOMPARE(described, keys);
    }

    // A row written through TLK() must be found through ALK(). files.open() is not called, so both
    // tables have to work on first use without it.
    void lookupAliasSharesItsTable()
    {
        QTemporaryDir data;
        GlobalFiles files(data.path());
        taglookup row;
        row.FILE = QStringLiteral("L001");
        row.ZIPKEY = QStringLiteral("303");
        row.CITY = QStringLiteral("ATLANTA");
        QVERIFY(files.TLK().insert(row));
        taglookup back;
        // Written as L001 and searched as l001, so the key has to ignore letter case here too.
        back.FILE = QStringLiteral("l001");
        back.ZIPKEY = QStringLiteral("303");
        QVERIFY(files.ALK().fetch(taglookup::MAIN_KEY, back));
        QCOMPARE(back.CITY, QStringLiteral("ATLANTA"));
    }

    // Follows one data folder through creation, numbering, key rules, a second opening and the
    // removal of the work file.
    void globalFilesAreCreatedWithTheirTables()
    {
        QTemporaryDir data;
        QDir().mkpath(JobFile::queueFolder(data.path()));
        GlobalFiles files(data.path());
        QVERIFY2(files.open(), qPrintable(files.lastError().summary()));
        for (const char *name : {"tagtlg.tps", "tagprint.tps", "tagtme.tps", "MDUCFCON.tps", "MDIMTBCO.tps",
                                 "qtmenu.tps", "tagtwo.tps"})
            QVERIFY2(QFile::exists(QDir(data.path()).filePath(name)), name);
        // The enclosed mail menu does not start empty: creating it also writes the seed rows.
        QCOMPARE(files.QTE().count(), qint64(enclosedMailSeed().size()));
        // a new job record in an empty taglog gets 1 and two jobs may share a job ID
        taglog a, b;
        a.JOB_ID = b.JOB_ID = QStringLiteral("JOB1");
        // Insertion order and date order disagree on purpose: b goes in second but has the lower
        // date, so it must lead within the shared job ID.
        a.CREATION_DATE = 80000, b.CREATION_DATE = 79000;
        QVERIFY(files.TLG().insert(a));
        QVERIFY(files.TLG().insert(b));
        QCOMPARE(a.SYSID, 1);
        QCOMPARE(b.SYSID, 2);
        auto c = files.TLG().inKeyOrder(taglog::JOB_ID_KEY);
        taglog t;
        QVERIFY(c.next(t));
        QCOMPARE(t.SYSID, 2);   // earlier creation date first
        // printers may share a name; media codes may not repeat
        tagprinters p1, p2;
        p1.PRINTERNAME = p2.PRINTERNAME = QStringLiteral("Zebra");
        QVERIFY(files.TPR().insert(p1));
        QVERIFY(files.TPR().insert(p2));
        // The numbers are given out by insert(), which is what keeps two printers of the same name
        // apart.
        QVERIFY(p1.PRINTERNUMBER != p2.PRINTERNUMBER);
        // m2 repeats the name of m1 in another letter case and is refused, while m3 repeats only
        // the description and is accepted.
        tagmedia m1, m2, m3;
        m1.NAME = QStringLiteral("TRAY"), m1.DESC = QStringLiteral("Tray stock");
        m2.NAME = QStringLiteral("tray"), m2.DESC = QStringLiteral("Other");
        m3.NAME = QStringLiteral("SACK"), m3.DESC = QStringLiteral("Tray stock");
        QVERIFY(files.TME().insert(m1));
        QVERIFY(!files.TME().insert(m2));
        QCOMPARE(files.TME().lastError().keyDescription, QStringLiteral("tme:name_key"));
        QVERIFY(files.TME().insert(m3));
        // the seed is written once
        files.close();
        // Opens the folder a second time, where the menu already has its rows; the seed must not
        // be added again.
        GlobalFiles again(data.path());
        QVERIFY(again.open());
        QCOMPARE(again.QTE().count(), qint64(enclosedMailSeed().size()));
        // a system file's full name is kept whole, however deep the folder
        tagwork two;
        // The folder of 80 letters is never made, because only the text of the name is stored.
        two.FILENAME = QDir(data.path()).filePath(QString(80, 'x') + "/tagtlg.tps");
        QVERIFY(again.TWO().insert(two));
        tagwork back;
        QVERIFY(again.TWO().fetchRow(again.TWO().rowId(), back));
        QCOMPARE(back.FILENAME, two.FILENAME);
        // Goes through the object that has just used the table, so it must let go of the file as
        // well as delete it.
        QVERIFY(again.removeWorkFile());
        QVERIFY(!QFile::exists(QDir(data.path()).filePath("tagtwo.tps")));
    }
};

// Runs without a GUI application, so no display is needed. The moc include has to follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
