// A small generated job of every version code imports to the same rows:
// a checksum of every row of every table of the job file, pinned.
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "core/settings/Settings.h"
#include "import/ImportMailDat.h"
#include "platform/LabelingLists.h"
#include "platform/StorageFile.h"
#include "platform/StorageTable.h"

#include "common/JobFixture.h"
#include "common/MailDatContainerRecords.h"
#include "common/MailDatWriter.h"

#include <QCryptographicHash>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Builds one small mail.dat job in memory, writes it out in the layout of a given version, runs
// the real import on it and compares a hash of the resulting job file with a pinned value. The
// helpers csm() and clr() make the container and label records, and fileChecksum() reduces the
// stored tables to a short hex string. Each version is a separate data row with its own fixture,
// so no rows carry over from one version to the next.
const QString kJob = QStringLiteral("JOB00001");

CsmFields csm(const QString &type, const QString &id, const QString &parent, const QString &zip,
              const QString &level, const QString &contents)
{
    // Counts come from the last two digits of the id, so containers differ in a predictable way:
    // id 000002 gives display 900002, 102 pieces and 12 copies. The segment is left at its
    // default, and a caller that needs another sets it afterwards.
    CsmFields f;
    f.job = kJob;
    f.type = type;
    f.id = id;
    f.display = QStringLiteral("9") + id.right(5);
    f.destZip = zip;
    f.level = level;
    f.entryPoint = QStringLiteral("601880");
    f.parent = parent;
    f.pieces = 100 + id.right(2).toInt();
    f.copies = 10 + id.right(2).toInt();
    f.weight = QStringLiteral("001234");
    f.destLine1 = QStringLiteral("CHICAGO IL ") + zip;
    f.contents1 = contents;
    f.entryLine = QStringLiteral("FROM CAROL STREAM IL 60188");
    f.shipDate = QStringLiteral("20260105");
    // The fixed part has 19 digits. With zip 60601 the string is 25 long and is cut to 24; with
    // the three-digit zip 606 it is 23 and stays that length.
    f.barcode24 = zip + QStringLiteral("2011901234560000012") + id.right(1);
    f.barcode24 = f.barcode24.left(24);
    f.barcode10 = zip + QStringLiteral("20119");
    f.barcode10 = f.barcode10.left(10);
    return f;
}

ClrFields clr(const CsmFields &c)
{
    // Copying from the container record keeps id, segment and texts in step between the two files.
    // The label line takes the short barcode, not the 24-digit one.
    ClrFields f;
    f.job = kJob;
    f.id = c.id;
    f.segment = c.segment;
    f.type = c.type;
    f.destLine1 = c.destLine1;
    f.contents1 = c.contents1;
    f.entryLine = c.entryLine;
    f.barcode = c.barcode10;
    return f;
}

// sha1 of the rows of every table of the file, tables by name, rows by rowid
QByteArray fileChecksum(storage::DataFile &file)
{
    // Names are gathered first, so the listing statement is finished and reset before the tables
    // themselves are read.
    QStringList tables;
    if (sqlite3_stmt *s = file.statement(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        while (sqlite3_step(s) == SQLITE_ROW)
            tables << storage::columnText(s, 0);
        sqlite3_reset(s);
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &t : tables) {
        // Hashing the name makes even an empty table count, so a table that is added, dropped or
        // renamed changes the sum.
        hash.addData(t.toUtf8());
        // Selecting rowid explicitly pins insertion numbering as well as content. The star takes
        // columns in table order, so a schema change alters the sum of any table with rows.
        sqlite3_stmt *s = file.statement(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(t));
        if (!s)
            continue;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // The type has to be read before the text, since SQLite leaves it undefined after
                // a conversion. It also separates NULL, hashed as "5:|", from an empty string,
                // "3:|"; the integer 7 becomes "1:7|".
                row += QByteArray::number(sqlite3_column_type(s, c)) + ':';
                row += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                  sqlite3_column_bytes(s, c));
                row += '|';
            }
            hash.addData(row);
        }
        sqlite3_reset(s);
    }
    // Sixteen hex digits, the length of the pinned sums.
    return hash.result().toHex().left(16);
}

} // namespace

// Qt Test pairs sameRows() with sameRows_data() by the _data suffix and runs the test once for
// each row added there.
class TestImportRows : public QObject {
    Q_OBJECT
private slots:
    void sameRows_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("checksum");
        const QStringList versions = {"98-1", "98-2", "00-1", "02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2",
                                      "09-1", "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2", "15-1", "17-1",
                                      "17-2", "18-1", "19-1", "21-1", "22-1", "23-1", "24-1", "25-1", "26-1"};
        // as imported before the load was made faster
        const QStringList sums = {
                                  "bf292d58d366bcdc", "c069e26fce31624a", "6700a28d177c395d", "b73a7a60efa6fcc8",
                                  "23d69ec44279bca0", "9b2b97f7a53016a0", "efd721310926d5a5", "4b513a68cff93b63",
                                  "647f08c6fc6dd7de", "ad01305f48e1343b", "d85b8138c0f08a26", "45bbb45878f43bfb",
                                  "d11dfc664ecfa769", "b9a6d5edebd838fc", "1aa41dd61198990f", "0870a301e484089a",
                                  "67ebba4d85b69b34", "687d779f296b382c", "61230a71ecb72956", "735299a57eb9877a",
                                  "9fdeba6c1ddbae25", "4b8d01368687de65", "ca389472c07c3987", "181a8669db901411",
                                  "6c5bb14c62b82572", "aea3ff1fa043d2f9", "aa4ecfa5c55b5f84", "7890cd1f25d4837c",
                                  "2d2cacd8523e50c4"};
        // Versions and sums are matched by position only, and the loop runs to the length of
        // versions. A new version therefore needs its sum inserted at the same index.
        for (int i = 0; i < versions.size(); ++i)
            QTest::newRow(qPrintable(versions[i])) << versions[i] << sums[i];
    }
    // A mother pallet with trays and a sack, a pallet of its own, a loose
    // tray of a second segment, label lines for the versions that read them.
    void sameRows()
    {
        QFETCH(QString, version);
        QFETCH(QString, checksum);
        JobFixture fx;
        AppContext &ctx = fx.ctx;
        // The context keeps plain pointers to globals and counters, both locals of this function,
        // so they must outlive the import call below.
        GlobalFiles globals(ctx.glo.DATAPATH);
        globals.open();
        ctx.files = &globals;
        LoadSettings(ctx);
        Counters counters(ctx);
        ctx.counters = &counters;
        counters.OpenPalletCounter();
        auto lists = startLabelingLists(ctx);

        const QString in = fx.dir.path() + QStringLiteral("/in/");
        QDir().mkpath(in);
        QVERIFY(writeMailDatFile(in + "JOB.hdr",
                                 {mailDatHeaderRecord(version, {{"JOB_ID", kJob}, {"ORIG_JOB_NO", "ROWS-1"}}).bytes()}));
        QList<QByteArray> seg;
        for (const char *id : {"0001", "0002"})
            seg << mailDatSegmentRecord(version, {{"JOB_ID", kJob},
                                                  {"SEGMENT_ID", id},
                                                  {"CLASS_DEF_PREP", "1"},
                                                  {"PROCESSING_CATEGORY", "LT"},
                                                  {"VERIFICATIONFACILITY", "CAROL STREAM P&DC"},
                                                  {"VERIFICATIONFACILITYZIP", "601889998"}})
                       .bytes();
        QVERIFY(writeMailDatFile(in + "JOB.SEG", seg));
        QList<CsmFields> recs;
        recs << csm("P", "000001", QString(), "60601", "D", "FCM LTR BMC 5D MACH");
        recs << csm("T", "000002", "000001", "60601", "D", "FCM LTR 5D MACH");
        recs << csm("T", "000003", "000001", "60612", "D", "FCM LTR 5D MACH");
        recs << csm("S", "000004", "000001", "606", "F", "STD FLTS 3D");
        recs << csm("P", "000005", QString(), "303", "G", "STD FLTS SCF");
        CsmFields loose = csm("T", "000006", QString(), "30301", "D", "FCM LTR 5D MACH");
        // Set before the loop below, because clr() copies the segment from the container record.
        loose.segment = QStringLiteral("0002");
        recs << loose;
        QList<QByteArray> csmLines, clrLines;
        for (const CsmFields &f : recs) {
            csmLines << csmRecord(version, f);
            clrLines << clrRecord(version, clr(f));
        }
        QVERIFY(writeMailDatFile(in + "JOB.CSM", csmLines));
        QVERIFY(writeMailDatFile(in + "JOB.CLR", clrLines));

        fx.dialogs.clearAnswers();
        // Only the header path is given as an answer; the other files lie beside it under the same
        // base name.
        fx.dialogs.answerFile(in + "JOB.hdr");
        // Accepts every job form without touching the tag log.
        fx.dialogs.onJobForm = [](taglog &, FormRequest) { return true; };
        taglog tlg;
        // The same tag log then supplies the table names for reopening the job.
        QCOMPARE(int(ImportMailDat(ctx, &tlg)), 1);

        JobFile jf(ctx.glo.DATAPATH, fx.messages);
        QVERIFY(jf.SetJobTableNames(tlg));
        QVERIFY(jf.OpenJobTables());
        const QByteArray sum = fileChecksum(*jf.dataFile());
        // Closed before the comparison, because a failing QCOMPARE returns from the function at
        // once.
        jf.CloseJobTables();
        QCOMPARE(QString::fromLatin1(sum), checksum);
    }
};

QTEST_MAIN(TestImportRows)
#include "test_import_rows.moc"
