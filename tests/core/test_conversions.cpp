#include "common/JobFixture.h"
#include "common/ShownTexts.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/maintenance/Conversions.h"
#include "platform/StorageFile.h"

#include <QtTest>
#include <algorithm>
#include <map>

namespace {

const QStringList kTypes = {QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("M")};

// A job of n tags in two segments; every 100th tag has a numeric ID, the
// highest "000150", the others IDs that are no number. Each tag i has its
// summary (ZIP_REF "R<i>"), each pallet its contents (SACKS1 i), every
// tenth tag two container quantities (PIECES i).
taglog makeNumberedJob(JobFixture &fx, int n)
{
    std::vector<JobFixture::Tag> tags;
    for (int i = 0; i < n; ++i) {
        JobFixture::Tag t;
        t.segment = i % 2 ? QStringLiteral("0002") : QStringLiteral("0001");
        t.type = kTypes[(i / 2) % 4];
        t.containerId = i % 100 == 0 ? QStringLiteral("%1").arg((i / 100) * 7 + 17, 6, 10, QLatin1Char('0'))
                                     : QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
        tags.push_back(t);
    }
    const taglog tlg = fx.makeJob(tags, true);
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
        qFatal("job not opened");
    storage::Transaction tx(*jf.dataFile());
    storage::Transaction tq(fx.ctx.files->MDQ().file());
    for (int i = 0; i < n; ++i) {
        const JobFixture::Tag &t = tags[size_t(i)];
        mcont_summary mdc;
        mdc.JOB_ID = JobFixture::jobId;
        mdc.SEGMENT_ID = t.segment;
        mdc.CONTAINER_TYPE = t.type;
        mdc.CONTAINER_ID = t.containerId;
        mdc.DISPLAYCONTAINERID = t.containerId;
        mdc.ZIP_REF = QStringLiteral("R%1").arg(i);
        if (!jf.MDC().insert(mdc))
            qFatal("summary not written");
        if (t.type == QLatin1String("P") || t.type == QLatin1String("M")) {
            tagcontainer tcn;
            tcn.JOBID = JobFixture::jobId;
            tcn.SEGMENTID = t.segment;
            tcn.CONTAINERTYPE = t.type;
            tcn.CONTAINERID = t.containerId;
            tcn.SACKS1 = i;
            if (!jf.TCN().insert(tcn))
                qFatal("contents not written");
        }
        if (i % 10 == 0)
            for (const char *lot : {"", "LOT2"}) {
                mcont_qty q;
                q.JOB_ID = JobFixture::jobId;
                q.SEGMENT_ID = t.segment;
                q.CONTAINER_TYPE = t.type;
                q.CONTAINER_ID = t.containerId;
                q.LOT = QString::fromLatin1(lot);
                q.PIECES = i;
                if (!fx.ctx.files->MDQ().insert(q))
                    qFatal("quantity not written");
            }
    }
    if (!tx.commit() || !tq.commit())
        qFatal("not committed");
    jf.CloseJobTables();
    return tlg;
}

// Every container ID of the job and of its quantities, with what it belongs to.
struct Snapshot {
    std::map<int32_t, mcont_label> tags;        // by SYSID
    std::map<int, mcont_summary> summaries;     // by the tag number in ZIP_REF
    std::map<int, tagcontainer> contents;       // by SACKS1
    std::vector<mcont_qty> quantities;

    bool operator==(const Snapshot &o) const
    {
        auto key = [](const auto &m) {
            QStringList out;
            for (const auto &[k, v] : m)
                out << QStringLiteral("%1").arg(k);
            return out;
        };
        if (key(tags) != key(o.tags) || key(summaries) != key(o.summaries) || key(contents) != key(o.contents)
            || quantities.size() != o.quantities.size())
            return false;
        for (const auto &[k, v] : tags)
            if (v.CONTAINERID != o.tags.at(k).CONTAINERID || v.DISPLAYCONTAINERID != o.tags.at(k).DISPLAYCONTAINERID)
                return false;
        for (const auto &[k, v] : summaries)
            if (v.CONTAINER_ID != o.summaries.at(k).CONTAINER_ID
                || v.DISPLAYCONTAINERID != o.summaries.at(k).DISPLAYCONTAINERID)
                return false;
        for (const auto &[k, v] : contents)
            if (v.CONTAINERID != o.contents.at(k).CONTAINERID)
                return false;
        for (size_t i = 0; i < quantities.size(); ++i)
            if (quantities[i].CONTAINER_ID != o.quantities[i].CONTAINER_ID)
                return false;
        return true;
    }
};

Snapshot snapshot(JobFixture &fx, const taglog &tlg)
{
    Snapshot s;
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
        qFatal("job not opened");
    {
        auto c = jf.MCL().inFileOrder();
        mcont_label r;
        while (c.next(r))
            s.tags[r.SYSID] = r;
    }
    {
        auto c = jf.MDC().inFileOrder();
        mcont_summary r;
        while (c.next(r))
            s.summaries[r.ZIP_REF.mid(1).toInt()] = r;
    }
    {
        auto c = jf.TCN().inFileOrder();
        tagcontainer r;
        while (c.next(r))
            s.contents[r.SACKS1] = r;
    }
    {
        auto c = fx.ctx.files->MDQ().inFileOrder();
        mcont_qty r;
        while (c.next(r))
            s.quantities.push_back(r);
    }
    jf.CloseJobTables();
    return s;
}

// The progress window answered by running the run: to its end, or
// cancelled once it is half-way.
void runProgress(JobFixture &fx, bool cancelHalfWay, std::vector<ProgressLook> *looks = nullptr,
                 std::vector<int> *finalPercent = nullptr)
{
    fx.dialogs.onProgress = [=](SlicedRun &run, const ProgressLook &look) {
        if (looks)
            looks->push_back(look);
        SlicedRun::Status s = SlicedRun::Running;
        while (s == SlicedRun::Running) {
            if (cancelHalfWay && run.percent() >= 50)
                run.cancel();
            s = run.runSlice(std::chrono::milliseconds(0));
        }
        if (finalPercent)
            finalPercent->push_back(run.percent());
        return s;
    };
}

void pick(JobFixture &fx, const taglog &tlg)
{
    fx.dialogs.onPickJob = [id = tlg.SYSID] { return id; };
}

} // namespace

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    void classNames_data();
    void classNames();
    void classCodesOfAJobAreConverted();
    void nothingIsConvertedWithoutYes();
    void renumberingCancelledHalfWayChangesNothing();
    void renumberingFollowsTheTagsIntoTheirRecords();
    void aJobWhoseIdsWouldNotFitIsRefused();
    void aJobWithoutTagsShowsItDone();
    void jobNumbersAreFilledFromJobIds();
};

void TestConversions::classNames_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("converted");
    QTest::newRow("Standard A") << "Standard A" << "Standard";
    QTest::newRow("mixed case") << "sTANDARD a" << "Standard";
    QTest::newRow("trailing blanks") << "Standard A   " << "Standard";
    QTest::newRow("Standard B") << "STANDARD B" << "Package Services";
    QTest::newRow("more after it") << "Standard AB" << "Standard AB";
    QTest::newRow("leading blank") << " Standard A" << " Standard A";
    QTest::newRow("other class") << "First-Class" << "First-Class";
    QTest::newRow("blank") << "" << "";
}

void TestConversions::classNames()
{
    QFETCH(QString, cls);
    QFETCH(QString, converted);
    QCOMPARE(ConvertedClass(cls), converted);
}

void TestConversions::classCodesOfAJobAreConverted()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const QStringList classes = {"Standard A", "standard b", "Standard AB", "First-Class", "STANDARD A"};
    {
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
        auto c = jf.MCL().inFileOrder();
        mcont_label r;
        int i = 0;
        while (c.next(r)) {
            r.CLS = classes[i++ % classes.size()];
            QVERIFY(jf.MCL().updateRow(c.rowId(), r));
        }
    }
    fx.messages.answer(Msg::Yes);
    pick(fx, tlg);
    std::vector<ProgressLook> looks;
    runProgress(fx, false, &looks);
    fx.ctx.glo.PENDINGCOMMAND = 5;
    ConvertTo001Class(fx.ctx);
    QCOMPARE(fx.messages.shown()[0].title, QStringLiteral("Convert Class Codes"));
    QCOMPARE(int(fx.messages.shown().size()), 1);
    QCOMPARE(fx.ctx.glo.PENDINGCOMMAND, int16_t(0));
    QCOMPARE(int(looks.size()), 1);
    QCOMPARE(looks[0].title, QStringLiteral("Processing Records"));

    const QStringList expected = {"Standard", "Package Services", "Standard AB", "First-Class", "Standard"};
    JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
    QVERIFY(jf.SetJobTableNames(tlg) && jf.OpenJobTables());
    auto c = jf.MCL().inFileOrder();
    mcont_label r;
    int i = 0;
    while (c.next(r))
        QCOMPARE(r.CLS, expected[i++ % expected.size()]);
    QCOMPARE(i, 10);
}

void TestConversions::nothingIsConvertedWithoutYes()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob(JobFixture::smallJob(), true);
    const Snapshot before = snapshot(fx, tlg);
    fx.messages.answer(Msg::No);
    pick(fx, tlg);
    RenumberCIDs(fx.ctx);
    QVERIFY(fx.dialogs.progressWindows().empty());
    QVERIFY(snapshot(fx, tlg) == before);
    // the picker's cancel ends the command too
    fx.messages.answer(Msg::Yes);
    fx.dialogs.onPickJob = [] { return 0; };
    RenumberCIDs(fx.ctx);
    QVERIFY(fx.dialogs.progressWindows().empty());
}

void TestConversions::renumberingCancelledHalfWayChangesNothing()
{
    JobFixture fx;
    const taglog tlg = makeNumberedJob(fx, 2000);
    const Snapshot before = snapshot(fx, tlg);
    fx.messages.answer(Msg::Yes);
    pick(fx, tlg);
    std::vector<int> percents;
    runProgress(fx, true, nullptr, &percents);
    RenumberCIDs(fx.ctx);
    QCOMPARE(int(percents.size()), 1);
    QVERIFY2(percents[0] >= 50 && percents[0] < 100, qPrintable(QString::number(percents[0])));
    QCOMPARE(int(fx.messages.shown().size()), 1);
    QVERIFY(snapshot(fx, tlg) == before);
}

void TestConversions::renumberingFollowsTheTagsIntoTheirRecords()
{
    JobFixture fx;
    const int n = 2000;
    const taglog tlg = makeNumberedJob(fx, n);
    const Snapshot before = snapshot(fx, tlg);
    fx.messages.answer(Msg::Yes);
    pick(fx, tlg);
    runProgress(fx, false);
    RenumberCIDs(fx.ctx);
    QCOMPARE(fx.messages.shown()[0].text,
             QStringLiteral("This process will renumber ALL containerIDs.|Do you want to continue?"));
    QVERIFY2(fx.messages.shown().size() == 1, qPrintable(shownTexts(fx.messages)));

    const Snapshot after = snapshot(fx, tlg);
    QCOMPARE(int(after.tags.size()), n);
    int k = 0;
    for (const auto &[sysid, tag] : after.tags) {
        ++k;
        QCOMPARE(tag.CONTAINERID, QString::number(150 + k));
        QCOMPARE(tag.DISPLAYCONTAINERID, QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0')));
        const mcont_label &old = before.tags.at(sysid);
        QCOMPARE(tag.SEGMENTID, old.SEGMENTID);
        QCOMPARE(tag.CONTAINERTYPE, old.CONTAINERTYPE);
    }
    QCOMPARE(after.tags.begin()->second.CONTAINERID, QStringLiteral("151"));
    QCOMPARE(std::next(after.tags.begin())->second.CONTAINERID, QStringLiteral("152"));
    QCOMPARE(std::next(after.tags.begin())->second.DISPLAYCONTAINERID, QStringLiteral("000002"));
    // tag i was inserted as the (i+1)th record
    for (const auto &[i, mdc] : after.summaries) {
        const mcont_label &tag = after.tags.at(i + 1);
        QCOMPARE(mdc.CONTAINER_ID, tag.CONTAINERID);
        QCOMPARE(mdc.DISPLAYCONTAINERID, tag.DISPLAYCONTAINERID);
        QCOMPARE(mdc.SEGMENT_ID, tag.SEGMENTID);
    }
    QCOMPARE(int(after.summaries.size()), n);
    QCOMPARE(int(after.contents.size()), n / 2);
    for (const auto &[i, tcn] : after.contents)
        QCOMPARE(tcn.CONTAINERID, after.tags.at(i + 1).CONTAINERID);
    QCOMPARE(int(after.quantities.size()), n / 10 * 2);
    for (const mcont_qty &q : after.quantities)
        QCOMPARE(q.CONTAINER_ID, after.tags.at(q.PIECES + 1).CONTAINERID);
}

void TestConversions::aJobWhoseIdsWouldNotFitIsRefused()
{
    JobFixture fx;
    std::vector<JobFixture::Tag> tags;
    for (int i = 0; i < 20; ++i)
        tags.push_back({"0001", "T", QStringLiteral("%1").arg(999970 + i), 0, 0});
    const taglog tlg = fx.makeJob(tags, true);
    const Snapshot before = snapshot(fx, tlg);
    fx.messages.answer(Msg::Yes);
    pick(fx, tlg);
    RenumberCIDs(fx.ctx);
    QVERIFY(fx.dialogs.progressWindows().empty());
    QCOMPARE(int(fx.messages.shown().size()), 2);
    QVERIFY(fx.messages.shown()[1].text.contains(QStringLiteral("999999")));
    QVERIFY(snapshot(fx, tlg) == before);

    // exactly up to 999999 fits
    RenumberStart fits{999979, 20};
    QVERIFY(fits.fits());
    RenumberStart past{999980, 20};
    QVERIFY(!past.fits());
}

void TestConversions::aJobWithoutTagsShowsItDone()
{
    JobFixture fx;
    const taglog tlg = fx.makeJob({}, false);
    fx.messages.answer(Msg::Yes);
    pick(fx, tlg);
    std::vector<int> percents;
    runProgress(fx, false, nullptr, &percents);
    RenumberCIDs(fx.ctx);
    QCOMPARE(percents, std::vector<int>({100}));
    QVERIFY2(fx.messages.shown().size() == 1, qPrintable(shownTexts(fx.messages)));
}

void TestConversions::jobNumbersAreFilledFromJobIds()
{
    JobFixture fx;
    struct Job {
        const char *id, *number, *expected;
    };
    const Job jobs[] = {{"J1", "", "J1"}, {"J2", "N2", "N2"}, {"", "", ""}, {"J4", "  ", "J4"}};
    std::vector<int32_t> ids;
    for (const Job &j : jobs) {
        taglog t;
        t.JOB_ID = QString::fromLatin1(j.id);
        t.JOBNUMBER = QString::fromLatin1(j.number);
        QVERIFY(fx.ctx.files->TLG().insert(t));
        ids.push_back(t.SYSID);
    }
    fx.messages.answer(Msg::No);
    PopulateTagLogJobNumbers(fx.ctx);
    QCOMPARE(fx.readTaglog(ids[0]).JOBNUMBER, QString());
    QCOMPARE(fx.messages.shown()[0].title, QStringLiteral("Populate missing Job Numbers..."));

    fx.messages.answer(Msg::Yes);
    runProgress(fx, false);
    PopulateTagLogJobNumbers(fx.ctx);
    for (size_t i = 0; i < ids.size(); ++i)
        QCOMPARE(fx.readTaglog(ids[i]).JOBNUMBER, QString::fromLatin1(jobs[i].expected));
}

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
