#include "common/JobFixture.h"
#include "common/PdfReadBack.h"
#include "common/TableRows.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/QuickTagFile.h"
#include "core/services/ImbSerials.h"
#include "core/services/LabelingListService.h"
#include "core/settings/TagmediaSeed.h"
#include "jobwindow/tagform/TagFormModel.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"
#include "platform/SerialStore.h"
#include "printing/PrintCommands.h"

#include <QtTest>

namespace {

// The tag form in one-tag mode on a fresh scratch file, with the shipped
// lists, a stand-in serial service that hands out 5001, 5002, ... and a
// printer that marks what it is given.
struct Bench {
    JobFixture fx;
    std::unique_ptr<LabelingLists> lists;
    QuickTagFile scratch{fx.ctx};
    JobFile job{fx.ctx.glo.DATAPATH, fx.messages};
    taglog tlg;
    std::vector<ImbRequestItem> asked;
    std::vector<mcont_label> printed;
    int64_t serial = 5001;

    Bench()
    {
        AppContext &ctx = fx.ctx;
        lists = startLabelingLists(ctx);
        fx.trayLetterDefaults();
        ctx.tco.ORIGIN_CITY = "CHICAGO IL 60601";
        ctx.tco.COPIES = 3;
        ctx.imb.PRINTIMTB = 1;
        ctx.glo.IMTBSERIAL = 77;
        tlg.SYSID = 9;
        QVERIFY(scratch.open(job, tlg) == QuickTagFile::Open::Ready);
    }

    std::unique_ptr<TagFormModel> open()
    {
        auto f = std::make_unique<TagFormModel>(fx.ctx, job, tlg, TagFormModel::Change, TagFormModel::Mode::OneTag);
        TagFormModel::Hooks h;
        h.assignSerial = [this](const ImbRequestItem &r) {
            asked.push_back(r);
            ImbResponseItem a;
            a.IMBUID = serial++;
            return std::vector<ImbResponseItem>{a};
        };
        h.releaseSerial = [](const ImbReleaseRow &, QString &) { return true; };
        h.printTag = [this](mcont_label &m) {
            printed.push_back(m);
            m.TAG = 2;
            return uint8_t(1);
        };
        f->setHooks(h);
        if (!f->open({}))
            return nullptr;
        return f;
    }

    int messagesTitled(const QString &title) const
    {
        int n = 0;
        for (const auto &m : fx.messages.shown())
            n += m.title == title ? 1 : 0;
        return n;
    }
};

int classIndex(const TagFormModel &f, const QString &cls)
{
    for (size_t i = 0; i < f.classes.size(); ++i)
        if (f.classes[i].CLS.trimmed() == cls)
            return int(i);
    return -1;
}

} // namespace

class TestOneTag : public QObject {
    Q_OBJECT
private slots:
    void opensAsANewTagOfNoJob();
    void printsStayOpenOnOneRecord();
    void closeSavesOnceMoreAndEnds();
    void printChecksSaveWithoutPrinting_data();
    void printChecksSaveWithoutPrinting();
    void classChangeDropsTheSerial();
    void palletTakesTheNumberOnOfferAtOnce();
    void consecutivePrintsNeverShareACode();
};

// Whatever it is asked, the form adds a tag: origin from the settings,
// one copy, the job's copies from the settings, the one-tag title.
void TestOneTag::opensAsANewTagOfNoJob()
{
    Bench b;
    b.fx.ctx.tco.ORIGIN_ZIP = "46201";
    b.fx.ctx.tco.ORIGIN_CITY = "INDIANAPOLIS IN 46201";
    b.fx.ctx.glo.COPIES = 0;
    auto f = b.open();
    QVERIFY(f);
    QCOMPARE(f->request(), int(TagFormModel::Insert));
    QCOMPARE(f->title(), QStringLiteral("Adding OneTag..."));
    QCOMPARE(f->mcl.ORIGIN_ZIP, QStringLiteral("46201"));
    QCOMPARE(f->mcl.ORIGINPRINT, QStringLiteral("INDIANAPOLIS IN 46201"));
    QCOMPARE(f->mcl.COPIES, 1);
    QCOMPARE(int(b.fx.ctx.glo.COPIES), 3);
    QCOMPARE(f->mcl.SYSID, 1);
    QCOMPARE(f->mcl.CONTAINERID, QStringLiteral("000001"));
    f->acceptZipCode("606");
    // the extraneous line never names a container ID or job in one-tag mode
    QVERIFY(!f->mcl.EXTRANEOUSPRINT.contains("000001"));
    QCOMPARE(f->shownCode().size(), 24);
}

// Three prints: one record in the scratch file, changed each time; the
// form stays open on the primed tag with the same serial.
void TestOneTag::printsStayOpenOnOneRecord()
{
    Bench b;
    auto f = b.open();
    QVERIFY(f);
    for (int i = 0; i < 3; ++i) {
        f->acceptZipCode("606");
        QVERIFY(f->ok(true));
        QVERIFY2(f->stayOpen(), qPrintable(QString::number(i)));
        QCOMPARE(b.job.MCL().count(), int64_t(1));
    }
    QCOMPARE(b.printed.size(), size_t(3));
    for (const mcont_label &p : b.printed) {
        QCOMPARE(p.DISPLAYCONTAINERID, QStringLiteral("000000"));
        QVERIFY(p.DESTINATIONPRINT.contains("CHICAGO"));
    }
    // the container ID counts on, though it prints as 000000
    QCOMPARE(b.printed[1].CONTAINERID, QStringLiteral("000002"));
    QCOMPARE(b.printed[2].CONTAINERID, QStringLiteral("000003"));
    // back on a blank destination code, each tray gets a serial of its own
    QCOMPARE(b.asked.size(), size_t(3));
    QVERIFY(b.printed[0].IMTBUID != b.printed[1].IMTBUID);
    QVERIFY(b.printed[1].IMTBUID != b.printed[2].IMTBUID);
    const std::vector<mcont_label> rows = allRows(b.job.MCL());
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].TAG, uint8_t(2));
    QCOMPARE(rows[0].DISPLAYCONTAINERID, rows[0].CONTAINERID);
    // back on the primed tag: its destination code is blank again
    QVERIFY(f->mcl.ZIPCODE.trimmed().isEmpty());
    QCOMPARE(f->request(), int(TagFormModel::Change));
    QCOMPARE(b.messagesTitled("Duplicate Error Warning..."), 0);
}

// "C&lose" after a print saves the form's tag once more, in the same
// record, and ends the form.
void TestOneTag::closeSavesOnceMoreAndEnds()
{
    Bench b;
    auto f = b.open();
    QVERIFY(f);
    f->acceptZipCode("606");
    QVERIFY(f->ok(true));
    f->acceptZipCode("303");
    QVERIFY(f->ok(false));
    QVERIFY(f->closed());
    f->close();
    const std::vector<mcont_label> rows = allRows(b.job.MCL());
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].ZIPCODE.trimmed(), QStringLiteral("303"));
    QCOMPARE(b.printed.size(), size_t(1));
}

void TestOneTag::printChecksSaveWithoutPrinting_data()
{
    QTest::addColumn<bool>("noCin");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no CIN entry") << true << "Record not found..."
                                  << "CIN record was not found, check parameters and retry printing.";
    QTest::newRow("blank destination") << false << "Missing data..."
                                       << "Destination Line cannot be blank, check parameters and retry printing.";
}

// A tag that cannot print is saved without printing and the form ends.
void TestOneTag::printChecksSaveWithoutPrinting()
{
    QFETCH(bool, noCin);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Bench b;
    auto f = b.open();
    QVERIFY(f);
    f->acceptZipCode("606");
    if (noCin)
        f->cins.clear();
    else
        f->acceptDestination(QString());
    QVERIFY(f->ok(true));
    QVERIFY(f->closed());
    QVERIFY(b.printed.empty());
    QCOMPARE(b.messagesTitled(title), 1);
    bool found = false;
    for (const auto &m : b.fx.messages.shown())
        found = found || (m.title == title && m.text == text);
    QVERIFY(found);
    QCOMPARE(b.job.MCL().count(), int64_t(1));
    QCOMPARE(allRows(b.job.MCL())[0].TAG, uint8_t(0));
}

// With the previous tag's values kept, the next tray of the same class
// still gets a serial of its own; another class drops that one too and a
// new one is asked for once the tag view is shown.
void TestOneTag::classChangeDropsTheSerial()
{
    Bench b;
    b.fx.ctx.tco.DISPLAY_PREV_LABEL = 1;
    auto f = b.open();
    QVERIFY(f);
    f->acceptZipCode("606");
    QVERIFY(f->ok(true));
    const int32_t first = b.printed.at(0).IMTBUID;
    QVERIFY(first != 0);
    // the previous tag's values come back, but not its serial
    QCOMPARE(f->mcl.ZIPCODE.trimmed(), QStringLiteral("606"));
    const int32_t second = f->mcl.IMTBUID;
    QVERIFY(second != first);
    QVERIFY(second != 0);
    QCOMPARE(b.asked.size(), size_t(2));
    // the tag view of the same class asks for nothing more
    f->viewTagShown();
    QCOMPARE(b.asked.size(), size_t(2));
    QCOMPARE(f->mcl.IMTBUID, second);
    const int other = classIndex(*f, "Standard");
    QVERIFY(other >= 0);
    f->selectClass(other);
    f->viewTagShown();
    QCOMPARE(b.asked.size(), size_t(3));
    QVERIFY(f->mcl.IMTBUID != first);
    QVERIFY(f->mcl.IMTBUID != second);
    QVERIFY(f->mcl.IMTBUID != 0);
    // back to the class of the last tag shown: nothing more is asked
    f->viewTagShown();
    QCOMPARE(b.asked.size(), size_t(3));
}

// A pallet shows the pallet number on offer as soon as it is chosen; after
// a class change the next one is taken.
void TestOneTag::palletTakesTheNumberOnOfferAtOnce()
{
    Bench b;
    b.fx.ctx.glo.PALLETNUMBER = "ABC000000042";
    auto f = b.open();
    QVERIFY(f);
    f->acceptZipCode("606");
    f->setContainerType("P");
    QVERIFY(f->pallet());
    QCOMPARE(f->mcl.UNIQUECONTAINERID, QStringLiteral("ABC000000042"));
    QCOMPARE(f->shownCode(), QStringLiteral("ABC000000042"));
    // the tag view shown: its class is the one the number was taken for
    f->viewTagShown();
    QCOMPARE(f->mcl.UNIQUECONTAINERID, QStringLiteral("ABC000000042"));
    b.fx.ctx.glo.PALLETNUMBER = "ABC000000043";
    f->selectClass(classIndex(*f, "Standard"));
    f->viewTagShown();
    QCOMPARE(f->mcl.UNIQUECONTAINERID, QStringLiteral("ABC000000043"));
}

// Two prints of the same class, with the previous tag's values kept, the
// real serial store and the program's printing: each container gets a code
// of its own, and both serials stay held once the form has closed.
void TestOneTag::consecutivePrintsNeverShareACode()
{
    Bench b;
    AppContext &ctx = b.fx.ctx;
    ctx.tco.DISPLAY_PREV_LABEL = 1;
    b.fx.trayPrintSettings();
    const auto service = b.fx.startBarcodes();
    ctx.imb.PARTICIPATEINIMB = 1;

    QStringList pdfs;
    auto f = std::make_unique<TagFormModel>(ctx, b.job, b.tlg, TagFormModel::Change, TagFormModel::Mode::OneTag);
    TagFormModel::Hooks h;
    h.printTag = [&](mcont_label &m) {
        pdfs << b.fx.dataFolder() + QStringLiteral("tag%1.pdf").arg(pdfs.size() + 1);
        b.fx.devices.setPath(pdfs.back());
        b.printed.push_back(m);
        return PrintCurrentTagOfJob(ctx, b.job, m);
    };
    f->setHooks(h);
    QVERIFY(f->open({}));
    f->acceptZipCode("606");
    const QString firstShown = f->shownCode();
    QCOMPARE(firstShown.size(), 24);
    QVERIFY(f->ok(true));
    QVERIFY(f->stayOpen());
    // same class, same destination: the next tray is a new container
    QCOMPARE(f->mcl.ZIPCODE.trimmed(), QStringLiteral("606"));
    const QString secondShown = f->shownCode();
    QCOMPARE(secondShown.size(), 24);
    QVERIFY(secondShown != firstShown);
    QVERIFY(f->ok(true));
    QVERIFY(f->stayOpen());
    QVERIFY(f->ok(false));
    f->close();

    QCOMPARE(b.printed.size(), size_t(2));
    const mcont_label &one = b.printed[0], &two = b.printed[1];
    QVERIFY(one.IMTBUID != 0 && two.IMTBUID != 0);
    QVERIFY(one.IMTBUID != two.IMTBUID);
    QCOMPARE(one.LABELBARCODECHAR24, firstShown);
    QCOMPARE(two.LABELBARCODECHAR24, secondShown);

    QStringList decoded;
    for (const QString &pdf : pdfs) {
        const QStringList read = PdfBarcodes(pdf);
        for (const QString &code : read)
            if (code.size() == 24)
                decoded << code;
    }
    if (!decoded.isEmpty()) {
        QCOMPARE(decoded.size(), 2);
        QCOMPARE(decoded[0], firstShown);
        QCOMPARE(decoded[1], secondShown);
    }

    // both printed serials are still held: releasing each finds it in use
    ctx.barcodes = nullptr;
    QString error;
    auto store = SerialStore::open(service->storeFile(), &error);
    QVERIFY2(store, qPrintable(error));
    for (const mcont_label *m : {&one, &two}) {
        bool found = false;
        QVERIFY2(store->release(MailerIdText(ctx.tco.MAILERID), "IMTL", m->IMTBUID, &found, &error), qPrintable(error));
        QVERIFY2(found, qPrintable(QString::number(m->IMTBUID)));
    }
}

QTEST_MAIN(TestOneTag)
#include "test_onetag.moc"
