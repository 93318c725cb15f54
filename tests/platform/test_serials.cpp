/*
 * Checks how serials are handed out, held and freed, first on SerialStore alone and then through
 * BarcodeService::IMBM, which turns request rows into finished codes. Both work on an SQLite file,
 * where imbserial holds the serials taken and imbcursor the last serial per Mailer ID and type.
 * The helpers build requests and read those two tables over a connection of their own, so a test
 * can compare what a caller was told with what was stored. Some tests move the cursor by SQL to
 * reach the end of a range in a few calls. The program also has a second mode: one test starts
 * this same executable as a child, reads the serials it prints and kills it.
 */
#include "platform/BarcodeService.h"
#include "platform/DayNumbers.h"
#include "platform/SerialStore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

// Days are plain numbers here, so a test can pick any day and add offsets to it without a
// calendar. A mailing day of 0 stands for none.
SerialStore::Use on(int32_t day, int32_t mailing = 0)
{
    SerialStore::Use u;
    u.today = day;
    u.mailingDay = mailing;
    return u;
}

// Gives a row that is complete for an assignment; tests overwrite single fields to make their
// case. The mailing date comes from the real clock, so a test that injects its own clock has to
// clear it.
KrdImbRequestRow assignmentRow(const QString &mid, const QString &type, const QString &base, int32_t container = 1)
{
    KrdImbRequestRow r;
    r.MID = mid;
    r.IMBTYPE = type;
    r.IMB24BARCODEBASE = base;
    r.JOBNUMBER = "JOB1";
    r.CONTAINERID = container;
    r.CLASYSID = 42;
    r.DATEOFMAILING = DayNumbers::today();
    return r;
}

// One tray serial through the service: its serial number, 0 on failure.
int64_t assignTray(BarcodeService &s, int32_t container)
{
    ImbmRequest req;
    req.REQUESTTYPE = "Assignment";
    req.REQUESTQ = {assignmentRow("123456", "IMTL", "1234567811234561", container)};
    ImbmResponse resp;
    // Every failure folds into 0, which cannot be mistaken for a serial because numbering starts
    // at 1. The fixed Mailer ID and type make all callers draw on one cursor, the same one
    // storedTrays and storedCursor look up.
    if (s.IMBM(req, resp) != 1 || resp.RESPONSEQ.size() != 1)
        return 0;
    return resp.RESPONSEQ[0].SEQUENCENUMBER.toLongLong();
}

// serial -> container of the tray serials in the store.
QMap<int64_t, int> storedTrays(const QString &file)
{
    // The result includes serials a block run has reserved but not yet handed out. QMap keeps its
    // keys sorted, so callers can compare keys() with an ascending list, whatever order the rows
    // come in.
    QMap<int64_t, int> out;
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT SERIAL, CONTAINERID FROM imbserial WHERE MID='123456' AND IMBTYPE='IMTL'");
    while (q.executeStep())
        out.insert(q.getColumn(0).getInt64(), q.getColumn(1).getInt());
    return out;
}

// Reads the last serial taken for the pair assignTray uses, or 0 when that pair has no cursor row
// yet.
int64_t storedCursor(const QString &file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT LASTSERIAL FROM imbcursor WHERE MID='123456' AND IMBTYPE='IMTL'");
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

// Shared by the child, which hands out this many, and the parent, which expects to read exactly
// this many.
constexpr int kChildSerials = 30;

// The child of killedBlockRunLosesAtMostABlock: takes serials in blocks,
// names each, then waits to be killed.
int serialChild(const QString &data)
{
    BarcodeService::Options o;
    o.dataFolder = data;
    o.tempRoot = data;
    BarcodeService service(o);
    // Not matched by endSerialBlocks: the unused rest of the block has to be still reserved when
    // the process dies.
    service.beginSerialBlocks();
    for (int i = 1; i <= kChildSerials; ++i) {
        const int64_t serial = assignTray(service, i);
        // Leaving early means "ready" is never printed, so the parent's read loop ends on the
        // child's exit and its check for readiness fails.
        if (serial == 0)
            return 3;
        std::printf("%lld\n", static_cast<long long>(serial));
    }
    // Stdout is a pipe here and therefore buffered. Without the flush the parent would wait for
    // lines still sitting in this process, and the kill would lose them.
    std::printf("ready\n");
    std::fflush(stdout);
    // Returning would destroy the service in the normal way; the test needs the process to end
    // with the block still open.
    for (;;)
        QThread::sleep(1);
}

} // namespace

// Each test, and each data row of a test, works on a store of its own, so serials start at 1 again
// and the order of the tests does not matter.
class TestSerials : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Counts up for the file names: the first call gives store1.db, the next store2.db, all in the
    // one temporary folder.
    int n_ = 0;
    QString freshFile() { return tmp_.filePath(QStringLiteral("store%1.db").arg(++n_)); }

    // The data folder decides which store a service uses. Two services given the same folder share
    // their serials, which the restart and multi-instance tests rely on.
    BarcodeService::Options options(const QString &data) const
    {
        BarcodeService::Options o;
        o.dataFolder = data;
        o.tempRoot = tmp_.path();
        return o;
    }

private slots:
    void wrapsWithinItsWidthSkippingSerialsInUse()
    {
        // The third argument of assign is the width in digits. Width 1 leaves only 1 to 9, so nine
        // calls use up the whole range.
        QString why;
        auto store = SerialStore::open(freshFile(), &why);
        QVERIFY2(store, qPrintable(why));
        // The day stays the same throughout, so no serial becomes free by age and only release can
        // make room.
        const int32_t day = 80000;
        QList<int64_t> got;
        for (int i = 0; i < 9; ++i)
            got << store->assign("123456", "IMTL", 1, on(day), &why);
        QCOMPARE(got, (QList<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // All nine one-digit serials are in use: none is handed out twice.
        QCOMPARE(store->assign("123456", "IMTL", 1, on(day), &why), int64_t(0));
        // A full range shows as serial 0 together with a reason in the text, not as a repeated
        // serial.
        QVERIFY(why.contains("in use"));

        bool found = false;
        QVERIFY(store->release("123456", "IMTL", 3, &found, &why));
        QVERIFY(found);
        QVERIFY(store->release("123456", "IMTL", 7, &found, &why));
        // After the wrap the freed serials come back in order.
        QCOMPARE(store->assign("123456", "IMTL", 1, on(day), &why), int64_t(3));
        // The search goes on from the last serial given: after 3 it passes 4, 5 and 6, which are
        // in use, and stops at 7.
        QCOMPARE(store->assign("123456", "IMTL", 1, on(day), &why), int64_t(7));
        QCOMPARE(store->assign("123456", "IMTL", 1, on(day), &why), int64_t(0));
        // Releasing a serial not in use harms nothing.
        QVERIFY(store->release("123456", "IMTL", 3, &found, &why));
        // The first release finds the 3 that was assigned again above, the second finds nothing.
        // Both calls succeed; only the found flag tells them apart.
        QVERIFY(store->release("123456", "IMTL", 3, &found, &why));
        QVERIFY(!found);
    }

    void kindsAndMailerIdsCountApart()
    {
        // The counter belongs to the pair of Mailer ID and type. Changing either one starts at 1,
        // and coming back to the first pair goes on with 2.
        QString why;
        auto store = SerialStore::open(freshFile(), &why);
        QCOMPARE(store->assign("123456", "IMTL", 5, on(80000), &why), int64_t(1));
        QCOMPARE(store->assign("123456", "IMCL", 5, on(80000), &why), int64_t(1));
        QCOMPARE(store->assign("654321", "IMTL", 5, on(80000), &why), int64_t(1));
        QCOMPARE(store->assign("123456", "IMTL", 5, on(80000), &why), int64_t(2));
    }

    void heldFor45Days_data()
    {
        QTest::addColumn<int>("mailingOffset");
        QTest::addColumn<int>("stillHeldOn");
        QTest::addColumn<int>("freeOn");

        // Here -1 is a marker for no mailing day, not an offset of one day back.
        QTest::newRow("no mailing day") << -1 << 45 << 46;
        QTest::newRow("mailing day today") << 0 << 45 << 46;
        // The hold runs from the mailing day when that is later than the day of assignment: 80010
        // + 45 = 80055 is the last day held, and 80056 the first day free.
        QTest::newRow("mailing day in ten days") << 10 << 55 << 56;
        // A mailing day already past does not shorten the hold. Counted from 79980 it would end on
        // 80025, but the serial stays held through 80045, counted from the day of assignment.
        QTest::newRow("mailing day in the past") << -20 << 45 << 46;
    }

    void heldFor45Days()
    {
        QFETCH(int, mailingOffset);
        QFETCH(int, stillHeldOn);
        QFETCH(int, freeOn);

        QString why;
        auto store = SerialStore::open(freshFile(), &why);
        const int32_t day = 80000;
        const int32_t mailing = mailingOffset == -1 ? 0 : day + mailingOffset;  // -1: none
        // Filling the whole one-digit range forces the next call to reuse a serial or fail, which
        // makes the end of the hold visible.
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(store->assign("123456789", "IMCL", 1, on(day, mailing), &why), int64_t(i));
        // On the last day held all nine are still taken. A day later the search wraps past 9 and
        // finds 1 free.
        QCOMPARE(store->assign("123456789", "IMCL", 1, on(day + stillHeldOn), &why), int64_t(0));
        QCOMPARE(store->assign("123456789", "IMCL", 1, on(day + freeOn), &why), int64_t(1));
    }

    void uniqueAcrossRestartAndTwoConnections()
    {
        const QString file = freshFile();
        QString why;
        // Collects the serials of all three connections, so a repeat is caught whichever
        // connection gave it.
        QSet<int64_t> seen;
        {
            // The inner scope closes this store before the next two open the file, which stands in
            // for a restart.
            auto first = SerialStore::open(file, &why);
            for (int i = 0; i < 5; ++i)
                seen.insert(first->assign("123456", "IMTL", 8, on(80000), &why));
        }
        auto a = SerialStore::open(file, &why);
        auto b = SerialStore::open(file, &why);
        QVERIFY(a && b);
        for (int i = 0; i < 20; ++i) {
            // Connection b takes every third serial, starting with the first, and a takes the two
            // between. Each must therefore see what the other has stored in the meantime; a
            // position remembered in memory would repeat serials.
            const int64_t x = (i % 3 ? a : b)->assign("123456", "IMTL", 8, on(80000), &why);
            QVERIFY2(x > 0, qPrintable(why));
            QVERIFY2(!seen.contains(x), qPrintable(QString::number(x)));
            seen.insert(x);
        }
        // 5 from before the reopening and 20 after it.
        QCOMPARE(seen.size(), 25);
    }

    void transactionKeepsAllOrNothing()
    {
        const QString file = freshFile();
        QString why;
        auto store = SerialStore::open(file, &why);
        // Within the transaction the second assign already sees the first, giving 1 and then 2.
        // The rollback has to undo the cursor as well as the serial rows, or the last call would
        // return 3.
        QVERIFY(store->begin(&why));
        QCOMPARE(store->assign("123456", "IMTL", 8, on(80000), &why), int64_t(1));
        QCOMPARE(store->assign("123456", "IMTL", 8, on(80000), &why), int64_t(2));
        store->rollback();
        QCOMPARE(store->assign("123456", "IMTL", 8, on(80000), &why), int64_t(1));
    }

    // The code layout: the serial goes before the base's last digit; 8
    // digits after a 6-digit Mailer ID, 5 after a 9-digit one; containers
    // get 12 or 9 digits after "99M" and the Mailer ID.
    void assignmentBuildsTheCode_data()
    {
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("code");

        // The base has 16 digits: its first 15, then 00000001, then its last digit 1 make the 24
        // digits of the code.
        QTest::newRow("tray, 6-digit Mailer ID") << "123456" << "IMTL" << "1234567811234561" << "00000001"
                                                 << "123456781123456000000011";
        // The base has 19 digits here: 18 of them, then 00001, then the last digit 8, which again
        // comes to 24.
        QTest::newRow("tray, 9-digit Mailer ID") << "123456789" << "IMTL" << "1234567871234567898"
                                                 << "00001" << "123456787123456789000018";
        // The leading zeros of the Mailer ID must survive into the code, so it has to be handled
        // as text. Both container layouts are 21 characters long: 3 + 6 + 12 and 3 + 9 + 9.
        QTest::newRow("container, 6-digit Mailer ID") << "000045" << "IMCL" << "99M000045" << "000000000001"
                                                      << "99M000045000000000001";
        QTest::newRow("container, 9-digit Mailer ID") << "123456789" << "IMCL" << "99M123456789" << "000000001"
                                                      << "99M123456789000000001";
    }

    void assignmentBuildsTheCode()
    {
        QFETCH(QString, mid);
        QFETCH(QString, type);
        QFETCH(QString, base);
        QFETCH(QString, serial);
        QFETCH(QString, code);

        // The new folder makes this the first serial of its kind, which is why the data rows can
        // expect 1.
        QTemporaryDir data;
        BarcodeService service(options(data.path()));
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        req.REQUESTQ = {assignmentRow(mid, type, base, 17)};
        // This value, the job number and container 17 take no part in the code. They are set so
        // that the checks below can show the answer carries them back unchanged.
        req.REQUESTQ[0].BEFOREIMB10BARCODE = "ABCDEFGHIJ";
        ImbmResponse resp;
        QCOMPARE(int(service.IMBM(req, resp)), 1);
        QCOMPARE(int(resp.RESPONSEQ.size()), 1);
        const KrdImbResponseRow &a = resp.RESPONSEQ[0];
        QCOMPARE(a.SEQUENCENUMBER, serial);
        QCOMPARE(a.IMB24BARCODE, code);
        QCOMPARE(a.IMBTYPE, type);
        QCOMPARE(a.JOBNUMBER, QStringLiteral("JOB1"));
        QCOMPARE(a.CONTAINERID, 17);
        QCOMPARE(a.BEFOREIMB10BARCODE, QStringLiteral("ABCDEFGHIJ"));
    }

    void answersInRequestOrderAndRefusesBadRows()
    {
        QTemporaryDir data;
        BarcodeService service(options(data.path()));
        ImbmRequest req;
        // The trailing blanks are deliberate: a padded request type must still be recognised.
        req.REQUESTTYPE = "Assignment          ";
        // The three middle rows are each refused for a different reason: a five-digit Mailer ID,
        // an unknown type, and a base of 14 digits where 16 are needed. The last row shows that a
        // container needs no base at all.
        req.REQUESTQ = {assignmentRow("123456", "IMTL", "1234567811234561", 1),
                        assignmentRow("12345", "IMTL", "123456781123451", 2),
                        assignmentRow("123456", "XXXX", "", 3),
                        assignmentRow("123456", "IMTL", "12345678112345", 4),
                        assignmentRow("123456", "IMCL", "", 5)};
        ImbmResponse resp;
        // One good row is enough for the call to succeed. Refused rows are left out of
        // RECORDSIMPORTED but still get an answer row.
        QCOMPARE(int(service.IMBM(req, resp)), 1);
        QCOMPARE(resp.RECORDSIMPORTED, 2);
        QCOMPARE(int(resp.RESPONSEQ.size()), 5);
        const int ids[] = {1, 2, 3, 4, 5};
        const bool assigned[] = {true, false, false, false, true};
        // Answers match requests by position, so a refused row keeps its place with serial and
        // code both empty.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(resp.RESPONSEQ[i].CONTAINERID, ids[i]);
            QCOMPARE(!resp.RESPONSEQ[i].SEQUENCENUMBER.isEmpty(), assigned[i]);
            QCOMPARE(!resp.RESPONSEQ[i].IMB24BARCODE.isEmpty(), assigned[i]);
        }
        QCOMPARE(resp.RESPONSEQ[4].IMB24BARCODE, QStringLiteral("99M123456000000000001"));

        // Nothing servable: the call fails with the reason.
        ImbmRequest bad;
        bad.REQUESTTYPE = "Assignment";
        bad.REQUESTQ = {assignmentRow("12", "IMTL", "1234567811234561")};
        ImbmResponse badResp;
        QCOMPARE(int(service.IMBM(bad, badResp)), 0);
        QVERIFY(badResp.EXCEPTION.contains("6 or 9 digits"));

        ImbmRequest unknown;
        // The row itself is valid, so only the request type can make this call fail.
        unknown.REQUESTTYPE = "Reserve";
        unknown.REQUESTQ = {assignmentRow("123456", "IMTL", "1234567811234561")};
        ImbmResponse unknownResp;
        QCOMPARE(int(service.IMBM(unknown, unknownResp)), 0);
        QVERIFY(!unknownResp.EXCEPTION.isEmpty());
    }

    void uniqueAcrossServiceRestartAndInstances()
    {
        QTemporaryDir data;
        QSet<QString> codes;
        // Returns false for a failed call as well as for a code seen before. It compares whole
        // codes, not just the serials in them.
        auto assignOne = [&](BarcodeService &s) {
            ImbmRequest req;
            req.REQUESTTYPE = "Assignment";
            req.REQUESTQ = {assignmentRow("123456789", "IMTL", "1234567871234567898")};
            ImbmResponse resp;
            if (s.IMBM(req, resp) != 1 || resp.RESPONSEQ.size() != 1)
                return false;
            const QString code = resp.RESPONSEQ[0].IMB24BARCODE;
            if (codes.contains(code))
                return false;
            codes.insert(code);
            return true;
        };
        {
            // This service is gone before the next two start on the same folder, so they can only
            // know its two serials from the store.
            BarcodeService first(options(data.path()));
            QVERIFY(assignOne(first));
            QVERIFY(assignOne(first));
        }
        BarcodeService a(options(data.path()));
        BarcodeService b(options(data.path()));
        for (int i = 0; i < 6; ++i)
            QVERIFY(assignOne(i % 2 ? a : b));
        // Two codes before the restart and six after it.
        QCOMPARE(codes.size(), 8);
    }

    void deleteReleasesASerial()
    {
        QTemporaryDir data;
        BarcodeService service(options(data.path()));
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        req.REQUESTQ = {assignmentRow("123456", "IMCL", "99M123456")};
        ImbmResponse resp;
        QCOMPARE(int(service.IMBM(req, resp)), 1);
        const QString serial = resp.RESPONSEQ[0].SEQUENCENUMBER;

        ImbmRequest del;
        del.REQUESTTYPE = "Delete";
        KrdImbRequestRow row;
        row.MID = "123456";
        row.IMBTYPE = "IMCL";
        row.CLASSOFMAIL = "3";
        // The answer held the serial padded to twelve digits, and it is sent back as plain 1. The
        // match must go by number, not by text.
        row.SEQUENCENUMBER = QString::number(serial.toLongLong());
        del.REQUESTQ = {row};
        ImbmResponse delResp;
        QCOMPARE(int(service.IMBM(del, delResp)), 1);
        QCOMPARE(delResp.RESPONSEQ[0].RESULT, QStringLiteral("Released"));
        // Releasing the same serial again is no error: the call still returns 1 and only RESULT
        // differs.
        ImbmResponse again;
        QCOMPARE(int(service.IMBM(del, again)), 1);
        QCOMPARE(again.RESPONSEQ[0].RESULT, QStringLiteral("Not in use"));

        // A serial that is not a number fails the call, as this is the request's only row.
        del.REQUESTQ[0].SEQUENCENUMBER = "12X";
        ImbmResponse badResp;
        QCOMPARE(int(service.IMBM(del, badResp)), 0);
        QVERIFY(!badResp.EXCEPTION.isEmpty());
    }

    // Container serials reach twelve digits, past a 32-bit number, and wrap.
    void twelveDigitSerialsTravelWhole()
    {
        QTemporaryDir data;
        BarcodeService service(options(data.path()));
        // The first call takes serial 1 and creates the cursor row that the UPDATE below needs.
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        req.REQUESTQ = {assignmentRow("123456", "IMCL", "99M123456")};
        ImbmResponse resp;
        QCOMPARE(int(service.IMBM(req, resp)), 1);
        {
            // The scope closes this connection before the service is used again.
            SQLite::Database db(service.storeFile().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE imbcursor SET LASTSERIAL=999999999998 WHERE MID='123456' AND IMBTYPE='IMCL'");
        }
        // The next serial is 999999999999, the largest with twelve digits and far above
        // 4294967295, so a 32-bit step anywhere on the way would damage it.
        ImbmResponse top;
        QCOMPARE(int(service.IMBM(req, top)), 1);
        QCOMPARE(top.RESPONSEQ[0].SEQUENCENUMBER, QStringLiteral("999999999999"));
        QCOMPARE(top.RESPONSEQ[0].IMB24BARCODE, QStringLiteral("99M123456999999999999"));
        ImbmResponse wrapped;
        QCOMPARE(int(service.IMBM(req, wrapped)), 1);
        // 1 is still in use from the first call: the wrap skips it.
        QCOMPARE(wrapped.RESPONSEQ[0].SEQUENCENUMBER, QStringLiteral("000000000002"));
    }

    void injectedClockDrivesThe45DayRule()
    {
        QTemporaryDir data;
        QDateTime clock(QDate(2026, 1, 1), QTime(12, 0));
        BarcodeService::Options o = options(data.path());
        // Captured by reference, so moving the variable below moves the service's idea of today.
        o.clock = [&clock] { return clock; };
        BarcodeService service(o);
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        req.REQUESTQ = {assignmentRow("123456", "IMCL", "99M123456")};
        // Without this the row would carry the real date as its mailing day. A later mailing day
        // lengthens the hold, and the result would then depend on when the test is run.
        req.REQUESTQ[0].DATEOFMAILING = 0;
        ImbmResponse first;
        QCOMPARE(int(service.IMBM(req, first)), 1);
        {
            SQLite::Database db(service.storeFile().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE imbcursor SET LASTSERIAL=999999999999");
        }
        // Wrapped to 1 within 45 days: 1 is skipped.
        clock = clock.addDays(45);
        // On day 45 serial 1 is still held, so the wrap from the top goes on to 2.
        ImbmResponse held;
        QCOMPARE(int(service.IMBM(req, held)), 1);
        QCOMPARE(held.RESPONSEQ[0].SEQUENCENUMBER, QStringLiteral("000000000002"));
        {
            SQLite::Database db(service.storeFile().toStdString(), SQLite::OPEN_READWRITE);
            // The call before left the cursor at 2. Setting it back to the top makes the next
            // search begin at 1 again.
            db.exec("UPDATE imbcursor SET LASTSERIAL=999999999999");
        }
        // A day later serial 1 is free again.
        clock = clock.addDays(1);
        ImbmResponse free;
        QCOMPARE(int(service.IMBM(req, free)), 1);
        QCOMPARE(free.RESPONSEQ[0].SEQUENCENUMBER, QStringLiteral("000000000001"));
    }

    // A run in blocks: the serials handed out keep their containers, those
    // reserved but not handed out are free again, and the next serial
    // follows the last one handed out.
    void blockRunGivesBackWhatItDidNotUse()
    {
        QTemporaryDir data;
        BarcodeService run(options(data.path()));
        run.beginSerialBlocks();
        // Containers 101 to 105 differ from serials 1 to 5, so a mix-up of the two would show in
        // the stored rows.
        QList<int64_t> got;
        for (int i = 1; i <= 5; ++i)
            got << assignTray(run, 100 + i);
        QCOMPARE(got, (QList<int64_t>{1, 2, 3, 4, 5}));
        QVERIFY(storedTrays(run.storeFile()).size() > 5);  // a block is held
        run.endSerialBlocks();
        // Ending the run must delete the reserved rows that were not used and keep the five that
        // were, each with the container it was given to.
        const QMap<int64_t, int> stored = storedTrays(run.storeFile());
        QCOMPARE(stored.keys(), (QList<int64_t>{1, 2, 3, 4, 5}));
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(stored.value(i), 100 + i);
        // Getting 6 shows that the cursor went back to 5 as well. Had it stayed at the end of the
        // block, the next serial would leave a gap.
        BarcodeService other(options(data.path()));
        QCOMPARE(assignTray(other, 1), int64_t(6));
    }

    // A request of many rows takes a block as large as its rows (up to the
    // largest block), not the smaller ones a run grows through.
    void manyRowsTakeOneBlockOfTheirSize()
    {
        QTemporaryDir data;
        BarcodeService run(options(data.path()));
        run.beginSerialBlocks();
        ImbmRequest req;
        req.REQUESTTYPE = "Assignment";
        for (int i = 1; i <= 200; ++i)
            req.REQUESTQ.push_back(assignmentRow("123456", "IMTL", "1234567811234561", i));
        ImbmResponse resp;
        QCOMPARE(int(run.IMBM(req, resp)), 1);
        QCOMPARE(int(resp.RESPONSEQ.size()), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(resp.RESPONSEQ[i].SEQUENCENUMBER.toLongLong(), int64_t(i + 1));
        // one block of 200 reserved: none spare, none given back
        QCOMPARE(storedTrays(run.storeFile()).size(), 200);
        // The cursor stands at exactly the number of rows while the run is still open, so nothing
        // was reserved beyond the request.
        QCOMPARE(storedCursor(run.storeFile()), int64_t(200));
        run.endSerialBlocks();
        const QMap<int64_t, int> stored = storedTrays(run.storeFile());
        QCOMPARE(stored.size(), 200);
        QCOMPARE(stored.value(200), 200);
        QCOMPARE(assignTray(run, 999), int64_t(201));
    }

    // Another instance took a serial after the block: the unused ones are
    // freed, the cursor stays where the other one left it.
    void giveBackLeavesALaterCursorAlone()
    {
        QTemporaryDir data;
        BarcodeService run(options(data.path()));
        BarcodeService other(options(data.path()));
        run.beginSerialBlocks();
        // The run now holds serial 1 and the unused rest of its block.
        QCOMPARE(assignTray(run, 1), int64_t(1));
        // The other instance lands behind the whole block. The exact number depends on the block
        // size, so the test only asks for more than 1 and compares with this value from here on.
        const int64_t later = assignTray(other, 2);
        QVERIFY(later > 1);
        run.endSerialBlocks();
        // Moving the cursor back to 1 would be wrong here, since a serial behind the block is
        // already in use.
        QCOMPARE(storedCursor(run.storeFile()), later);
        QCOMPARE(storedTrays(run.storeFile()).keys(), (QList<int64_t>{1, later}));
        // The freed serials in between are not taken up at once; numbering goes on from the
        // cursor.
        QCOMPARE(assignTray(other, 3), later + 1);
    }

    // Two instances in blocks at once, and one without: never the same serial.
    void blocksOfInstancesNeverMeet()
    {
        QTemporaryDir data;
        BarcodeService a(options(data.path()));
        BarcodeService b(options(data.path()));
        BarcodeService c(options(data.path()));
        a.beginSerialBlocks();
        b.beginSerialBlocks();
        QSet<int64_t> seen;
        for (int i = 0; i < 300; ++i) {
            // Of every ten rounds a and b get four each and c gets two, so blocks and single
            // serials keep mixing: 120, 120 and 60 in all.
            BarcodeService &s = i % 5 == 4 ? c : i % 2 ? a : b;
            const int64_t serial = assignTray(s, i + 1);
            QVERIFY(serial > 0);
            QVERIFY2(!seen.contains(serial), qPrintable(QString::number(serial)));
            seen.insert(serial);
        }
        a.endSerialBlocks();
        b.endSerialBlocks();
        const QMap<int64_t, int> stored = storedTrays(a.storeFile());
        // Exactly 300 rows means both runs gave back all they had not used and removed nothing
        // that was handed out.
        QCOMPARE(stored.size(), 300);
        for (const int64_t serial : seen)
            QVERIFY(stored.contains(serial));
    }

    // A run killed part way keeps every serial it handed out held, and
    // holds at most one block besides.
    void killedBlockRunLosesAtMostABlock()
    {
        QTemporaryDir data;
        QProcess child;
        // The child's standard output carries the serials; its error output goes straight to the
        // test's own, where messages can be seen.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program again; main sees the switch and runs serialChild on the data
        // folder.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-serial-child"), data.path()});
        QSet<int64_t> handed;
        QElapsedTimer t;
        t.start();
        bool ready = false;
        // Ends on the "ready" line, after 30 seconds, or as soon as the child has stopped, so a
        // failed start cannot hang the test.
        while (!ready && t.elapsed() < 30000 && child.state() != QProcess::NotRunning) {
            // Waits a second at most, then goes round to test the loop's conditions again.
            if (!child.canReadLine() && !child.waitForReadyRead(1000))
                continue;
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line == "ready")
                    ready = true;
                else
                    handed.insert(line.toLongLong());
            }
        }
        QVERIFY(ready);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The store is opened only after the child has really ended, so the two never use it at
        // the same time.
        QVERIFY(child.waitForFinished(10000));
        // A set drops repeats, so the full count also proves that the child's serials all differ.
        QCOMPARE(handed.size(), kChildSerials);

        BarcodeService after(options(data.path()));
        const QMap<int64_t, int> stored = storedTrays(after.storeFile());
        for (const int64_t serial : handed)
            QVERIFY2(stored.contains(serial), qPrintable(QString::number(serial)));
        // Whatever is stored beyond the 30 handed out was reserved for the child and never used;
        // one block is the limit.
        QVERIFY(stored.size() - kChildSerials <= BarcodeService::kMaxSerialBlock);
        // Twice the largest block is enough to run past anything the child may have left reserved.
        // None of the new serials may be one that was stored at the time of the kill.
        for (int i = 0; i < 2 * BarcodeService::kMaxSerialBlock; ++i) {
            const int64_t serial = assignTray(after, i + 1);
            QVERIFY(serial > 0);
            QVERIFY2(!stored.contains(serial), qPrintable(QString::number(serial)));
        }
    }
};

// Written out because the program has two modes and must choose before any test runs. The child
// switch needs the data folder as a second argument; every other command line goes to QtTest.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "-serial-child") == 0)
        return serialChild(QString::fromLocal8Bit(argv[2]));
    TestSerials test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_serials.moc"
