#include "common/JobFixture.h"
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/QuickTagFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QString scratch(const JobFixture &fx)
{
    return QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).filePath("quicktag.tps");
}

mcont_label tag(const QString &id)
{
    mcont_label mcl;
    mcl.CONTAINERID = id;
    mcl.CONTAINERTYPE = "T";
    return mcl;
}

} // namespace

class TestQuickTag : public QObject {
    Q_OBJECT

private slots:
    // The scratch file is made afresh with its six tables, each time.
    void opensAFreshScratchFile()
    {
        JobFixture fx;
        QuickTagFile q(fx.ctx);
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        taglog tlg;
        tlg.SYSID = 7;
        QCOMPARE(q.open(jf, tlg), QuickTagFile::Open::Ready);
        QCOMPARE(tlg.FILENAME, QString("quicktag.tps"));
        QCOMPARE(tlg.SYSID, 0);
        QVERIFY(jf.isOpen());
        QCOMPARE(jf.filePath(), scratch(fx));
        mcont_label mcl = tag("000001");
        QVERIFY(jf.MCL().insert(mcl));
        QCOMPARE(jf.MCL().count(), int64_t(1));
        QCOMPARE(jf.TCN().count(), int64_t(0));
        QCOMPARE(jf.MDS().count(), int64_t(0));

        QCOMPARE(q.open(jf, tlg), QuickTagFile::Open::Ready);
        QCOMPARE(jf.MCL().count(), int64_t(0));
        QVERIFY(fx.messages.shown().empty());
    }

    // A second program is told and leaves the first one's file alone; once
    // the first lets go the second gets it.
    void secondProgramIsTold()
    {
        JobFixture fx;
        auto first = std::make_unique<QuickTagFile>(fx.ctx);
        JobFile a(fx.ctx.glo.DATAPATH, fx.messages);
        taglog tlg;
        QCOMPARE(first->open(a, tlg), QuickTagFile::Open::Ready);
        mcont_label mcl = tag("000001");
        QVERIFY(a.MCL().insert(mcl));

        QuickTagFile second(fx.ctx);
        JobFile b(fx.ctx.glo.DATAPATH, fx.messages);
        QCOMPARE(second.open(b, tlg), QuickTagFile::Open::InUse);
        QVERIFY(!b.isOpen());
        QCOMPARE(fx.messages.shown().size(), size_t(1));
        QCOMPARE(fx.messages.shown()[0].title, QString("OneTag In Use..."));
        QVERIFY(!RemoveStaleQuickTagFile(fx.ctx)); // a start meanwhile keeps it
        QCOMPARE(a.MCL().count(), int64_t(1));

        a.CloseJobTables();
        first.reset();
        QVERIFY(QFile::exists(scratch(fx))); // stays until the next start
        QCOMPARE(second.open(b, tlg), QuickTagFile::Open::Ready);
        QCOMPARE(b.MCL().count(), int64_t(0));
    }

    void startRemovesTheLastRunsFile()
    {
        JobFixture fx;
        {
            QuickTagFile q(fx.ctx);
            JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
            taglog tlg;
            QCOMPARE(q.open(jf, tlg), QuickTagFile::Open::Ready);
        }
        QVERIFY(QFile::exists(scratch(fx)));
        QVERIFY(RemoveStaleQuickTagFile(fx.ctx));
        QVERIFY(!QFile::exists(scratch(fx)));
        QVERIFY(!QFile::exists(scratch(fx) + ".lock"));
        QVERIFY(RemoveStaleQuickTagFile(fx.ctx));
    }

    // A scratch file that cannot be made is reported and nothing is open.
    void failureIsReported()
    {
        JobFixture fx;
        QVERIFY(QDir().mkpath(scratch(fx) + "/in-the-way"));
        QuickTagFile q(fx.ctx);
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        taglog tlg;
        QCOMPARE(q.open(jf, tlg), QuickTagFile::Open::Failed);
        QVERIFY(!jf.isOpen());
        QVERIFY(!q.isHeld());
        bool reported = false;
        for (const auto &m : fx.messages.shown())
            reported = reported || (m.text.startsWith("Error creating mcont_label: ") && m.title.isEmpty());
        QVERIFY2(reported, fx.messages.shown().empty() ? "nothing shown" : qPrintable(fx.messages.shown()[0].text));
    }
};

QTEST_GUILESS_MAIN(TestQuickTag)
#include "test_quicktag.moc"
