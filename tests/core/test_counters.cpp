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
    return files.UCF().fetch("SYSIDKEY", u) ? u.PALLETCOUNT : -1;
}

int32_t storedImtb(GlobalFiles &files)
{
    MDIMTBControl m;
    m.SYSID = 1;
    return files.MDI().fetch("SYSIDKEY", m) ? m.IMTBCOUNT : -1;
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
};

QTEST_GUILESS_MAIN(TestCounters)
#include "test_counters.moc"
