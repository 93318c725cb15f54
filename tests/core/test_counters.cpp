#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Program {
    explicit Program(const QString &data) : files(data)
    {
        ctx.files = &files;
        ctx.tco.GCAPROVIDERCODE = QStringLiteral("ABCD");
    }
    AppContext ctx;
    GlobalFiles files;
    Counters counters{ctx};
};

int32_t storedPallet(GlobalFiles &files)
{
    MDUCFControl u;
    u.SYSID = 1;
    return files.UCF().fetch(MDUCFControl::SYSIDKEY, u) ? u.PALLETCOUNT : -1;
}

int32_t storedImtb(GlobalFiles &files)
{
    MDIMTBControl m;
    m.SYSID = 1;
    return files.MDI().fetch(MDIMTBControl::SYSIDKEY, m) ? m.IMTBCOUNT : -1;
}

// Pallet counts from n on, `count` of them, stepping as the counter does.
QList<int> countsFrom(int n, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i, n = Counters::stepPallet(n))
        out << n;
    return out;
}

} // namespace

class TestCounters : public QObject {
    Q_OBJECT

private slots:
    void palletNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("number");
        QTest::newRow("four letters") << "ABCD" << 42 << "ABCDP0000042";
        QTest::newRow("blank code") << "" << 42 << "P0000042";
        QTest::newRow("code with blanks") << "AB  " << 1 << "ABP0000001";
        QTest::newRow("top") << "WXYZ" << 9999999 << "WXYZP9999999";
    }
    void palletNumbers()
    {
        QFETCH(QString, code);
        QFETCH(int, count);
        QFETCH(QString, number);
        QCOMPARE(Counters::palletNumber(code, count), number);
    }

    void wraps_data()
    {
        QTest::addColumn<bool>("pallet");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("tray step") << false << 41 << 42;
        QTest::newRow("tray wraps") << false << 99999 << 1;
        QTest::newRow("tray from 0") << false << 0 << 1;
        QTest::newRow("pallet step") << true << 9999998 << 9999999;
        QTest::newRow("pallet wraps") << true << 9999999 << 1;
    }
    void wraps()
    {
        QFETCH(bool, pallet);
        QFETCH(int, from);
        QFETCH(int, to);
        QCOMPARE(pallet ? Counters::stepPallet(from) : Counters::stepImtb(from), to);
    }

    void newFileOffersOneAndKeepsZeroWhenUnused()
    {
        QTemporaryDir dir;
        Program p(dir.path());
        QCOMPARE(p.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000001"));
        QCOMPARE(p.ctx.glo.PALLETNUMBER, QStringLiteral("ABCDP0000001"));
        QCOMPARE(p.counters.OpenImtbCounter(), 1);
        QCOMPARE(p.ctx.glo.IMTBSERIAL, 1);
        p.counters.ClosePalletCounter();
        p.counters.CloseImtbCounter();
        QCOMPARE(storedPallet(p.files), 0);   // the number on offer was not used
        QCOMPARE(storedImtb(p.files), 0);
    }

    void usedNumbersAreStored()
    {
        QTemporaryDir dir;
        {
            Program p(dir.path());
            QCOMPARE(p.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000001"));
            QCOMPARE(p.counters.NextPalletNumber(), QStringLiteral("ABCDP0000002"));
            QCOMPARE(p.counters.NextPalletNumber(), QStringLiteral("ABCDP0000003"));
            p.counters.ClosePalletCounter();
            QCOMPARE(storedPallet(p.files), 2);
        }
        Program again(dir.path());
        QCOMPARE(again.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000003"));   // offered again
    }

    void storedTopWraps_data()
    {
        QTest::addColumn<bool>("pallet");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("offered");
        QTest::newRow("tray 99999") << false << 99999 << 1;
        QTest::newRow("pallet 9999999") << true << 9999999 << 1;
        QTest::newRow("pallet 9999998") << true << 9999998 << 9999999;
    }
    void storedTopWraps()
    {
        QFETCH(bool, pallet);
        QFETCH(int, stored);
        QFETCH(int, offered);
        QTemporaryDir dir;
        Program p(dir.path());
        if (pallet) {
            MDUCFControl u;
            u.SYSID = 1, u.PALLETCOUNT = stored;
            QVERIFY(p.files.UCF().insert(u));
            QVERIFY(!p.counters.OpenPalletCounter().isEmpty());
            QCOMPARE(p.counters.palletCount(), offered);
            // a counter at the top in the buffer steps to 1 as well
            if (offered == 9999999)
                QCOMPARE(p.counters.NextPalletNumber(), QStringLiteral("ABCDP0000001"));
        } else {
            MDIMTBControl m;
            m.SYSID = 1, m.IMTBCOUNT = stored;
            QVERIFY(p.files.MDI().insert(m));
            QCOMPARE(p.counters.OpenImtbCounter(), offered);
        }
    }

    void recordsWithoutSysid1Fail()
    {
        QTemporaryDir dir;
        Program p(dir.path());
        MDUCFControl u;
        u.SYSID = 2, u.PALLETCOUNT = 5;
        QVERIFY(p.files.UCF().insert(u));
        MDIMTBControl m;
        m.SYSID = 3;
        QVERIFY(p.files.MDI().insert(m));
        QCOMPARE(p.counters.OpenPalletCounter(), QString());
        QCOMPARE(p.counters.OpenImtbCounter(), 0);
        QCOMPARE(p.files.UCF().count(), 1);
    }

    void twoProgramsNeverGetTheSameNumber()
    {
        QTemporaryDir dir;
        Program a(dir.path()), b(dir.path());
        QSet<QString> pallets;
        QSet<int> serials;
        auto add = [&](const QString &n) {
            QVERIFY(!n.isEmpty());
            QVERIFY2(!pallets.contains(n), qPrintable(n));
            pallets.insert(n);
        };
        auto addSerial = [&](int n) {
            QVERIFY(n > 0);
            QVERIFY(!serials.contains(n));
            serials.insert(n);
        };
        add(a.counters.OpenPalletCounter());
        add(b.counters.OpenPalletCounter());
        addSerial(a.counters.OpenImtbCounter());
        addSerial(b.counters.OpenImtbCounter());
        QString lastOfB;
        for (int i = 0; i < 25; ++i) {
            if (i % 3) {
                add(a.counters.NextPalletNumber());
            } else {
                lastOfB = b.counters.NextPalletNumber();
                add(lastOfB);
            }
            addSerial(i % 2 ? a.counters.NextImtbSerial() : b.counters.NextImtbSerial());
        }
        // b took the last number: a's close gives nothing back, b's gives its
        // unused offer back to the next program
        a.counters.ClosePalletCounter();
        b.counters.ClosePalletCounter();
        Program c(dir.path());
        QCOMPARE(c.counters.OpenPalletCounter(), lastOfB);
    }
    // A pass holding a block hands out the same numbers as one without and
    // leaves the same stored count behind when it ends.
    void blockHandsOutWhatSingleTakesWould_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("used");
        QTest::newRow("none used") << 0 << 0;
        QTest::newRow("one used") << 0 << 1;
        QTest::newRow("inside the first block") << 0 << 5;
        QTest::newRow("first block exactly") << 0 << 8;
        QTest::newRow("several blocks") << 100 << 61;
        QTest::newRow("wraps inside a block") << 9999995 << 9;
        QTest::newRow("block ends on the top") << 9999991 << 12;
    }
    void blockHandsOutWhatSingleTakesWould()
    {
        QFETCH(int, stored);
        QFETCH(int, used);
        QList<QString> expected;
        int32_t storedAfter[2] = {};
        for (int block = 0; block < 2; ++block) {
            QTemporaryDir dir;
            Program p(dir.path());
            MDUCFControl u;
            u.SYSID = 1, u.PALLETCOUNT = stored;
            QVERIFY(p.files.UCF().insert(u));
            QList<QString> got{p.counters.OpenPalletCounter()};
            if (block)
                p.counters.BeginPalletBlock();
            for (int i = 0; i < used; ++i)
                got << p.counters.NextPalletNumber();
            if (block) {
                QVERIFY(p.counters.holdsPalletBlock());
                p.counters.EndPalletBlock();
                QVERIFY(!p.counters.holdsPalletBlock());
                QCOMPARE(p.ctx.glo.PALLETNUMBER, got.back());
            }
            storedAfter[block] = storedPallet(p.files);
            if (block == 0)
                expected = got;
            else
                QCOMPARE(got, expected);
            p.counters.ClosePalletCounter();
            int32_t usedUpTo = stored;   // the number on offer is given back
            for (int i = 0; i < used; ++i)
                usedUpTo = Counters::stepPallet(usedUpTo);
            QCOMPARE(storedPallet(p.files), usedUpTo);
        }
        QCOMPARE(storedAfter[1], storedAfter[0]);
    }

    void blocksOfTwoProgramsNeverOverlap()
    {
        QTemporaryDir dir;
        Program a(dir.path()), b(dir.path());
        QSet<QString> pallets;
        auto add = [&](const QString &n) {
            QVERIFY(!n.isEmpty());
            QVERIFY2(!pallets.contains(n), qPrintable(n));
            pallets.insert(n);
        };
        add(a.counters.OpenPalletCounter());
        add(b.counters.OpenPalletCounter());
        a.counters.BeginPalletBlock();
        for (int i = 0; i < 300; ++i) {
            add(a.counters.NextPalletNumber());
            if (i % 7 == 0)
                add(b.counters.NextPalletNumber());
            if (i == 150)
                b.counters.BeginPalletBlock();
            if (i % 50 == 0) {
                // a block taken whole by a third user of the file
                const int first = b.counters.NextPalletNumbers(5);
                QVERIFY(first > 0);
                for (int n : countsFrom(first, 5))
                    add(Counters::palletNumber(b.ctx.tco.GCAPROVIDERCODE, n));
            }
        }
        // b took numbers after a's block: a's unused ones are not given back
        // over them
        a.counters.EndPalletBlock();
        b.counters.EndPalletBlock();
        a.counters.ClosePalletCounter();
        b.counters.ClosePalletCounter();
        Program c(dir.path());
        add(c.counters.OpenPalletCounter());
        for (int i = 0; i < 20; ++i)
            add(c.counters.NextPalletNumber());
    }

    void unusedBlockIsKeptWhenAnotherTookLater()
    {
        QTemporaryDir dir;
        Program a(dir.path()), b(dir.path());
        QCOMPARE(a.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000001"));
        a.counters.BeginPalletBlock();
        QCOMPARE(a.counters.NextPalletNumber(), QStringLiteral("ABCDP0000002"));   // block 2..9 taken
        QCOMPARE(b.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000010"));
        a.counters.EndPalletBlock();
        QCOMPARE(storedPallet(a.files), 10);
        b.counters.ClosePalletCounter();
        a.counters.ClosePalletCounter();
        Program c(dir.path());
        QCOMPARE(c.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000010"));
    }

    void closeEndsTheBlock()
    {
        QTemporaryDir dir;
        {
            Program p(dir.path());
            p.counters.OpenPalletCounter();
            p.counters.BeginPalletBlock();
            p.counters.NextPalletNumber();
            p.counters.NextPalletNumber();
            p.counters.ClosePalletCounter();
            QVERIFY(!p.counters.holdsPalletBlock());
            QCOMPARE(storedPallet(p.files), 2);
        }
        Program again(dir.path());
        QCOMPARE(again.counters.OpenPalletCounter(), QStringLiteral("ABCDP0000003"));
    }

    void takenBlocks_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("new file") << -1 << 10 << 1 << 10;
        QTest::newRow("one") << 41 << 1 << 42 << 42;
        QTest::newRow("wraps") << 9999998 << 4 << 9999999 << 3;
        QTest::newRow("from the top") << 9999999 << 2 << 1 << 2;
        QTest::newRow("none") << 5 << 0 << 0 << 5;
        QTest::newRow("more than the range") << 5 << 10000000 << 0 << 5;
    }
    void takenBlocks()
    {
        QFETCH(int, stored);
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, storedAfter);
        QTemporaryDir dir;
        Program p(dir.path());
        if (stored >= 0) {
            MDUCFControl u;
            u.SYSID = 1, u.PALLETCOUNT = stored;
            QVERIFY(p.files.UCF().insert(u));
        }
        QCOMPARE(p.counters.NextPalletNumbers(count), first);
        QCOMPARE(storedPallet(p.files), storedAfter);
        QVERIFY(p.ctx.glo.PALLETNUMBER.isEmpty());   // nothing handed out
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "test_counters.moc"
