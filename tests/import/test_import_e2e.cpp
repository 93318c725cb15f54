// Mail.Dat jobs imported end to end through the driver, headless: the job
// tables the container stages fill.
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/services/LabelingListService.h"
#include "core/settings/Settings.h"
#include "import/ImportMailDat.h"
#include "import/ImportRunner.h"
#include "import/MailDatVersions.h"
#include "platform/LabelingLists.h"

#include "common/JobFixture.h"
#include "common/ShownTexts.h"
#include "common/TestSupport.h"
#include "common/MailDatContainerRecords.h"
#include "common/MailDatWriter.h"
#include "common/TableRows.h"

#include <QtTest>

namespace {

// The one job ID used in the header, segment, container and label records, so that they belong
// together.
const QString kJob = QStringLiteral("JOB00001");

// A copy of the job's tables, taken after the import has closed them. The pointers that tag and
// summary return point into the vectors, so they last as long as this object does and as its
// vectors stay unchanged.
struct Tables {
    std::vector<mcont_label> tags;
    std::vector<mcont_summary> summaries;
    std::vector<tagcontainer> contents;
    std::vector<tagsegment> counts;
    std::vector<msegment> segments;
    std::vector<mheader> headers;

    // Gives the first tag with that container ID, or null when there is none. The ID is the
    // container's own, such as 000002, not the display ID 900002.
    const mcont_label *tag(const QString &id) const
    {
        for (const auto &t : tags)
            if (t.CONTAINERID == id)
                return &t;
        return nullptr;
    }
    const mcont_summary *summary(const QString &id) const
    {
        for (const auto &s : summaries)
            if (s.CONTAINER_ID == id)
                return &s;
        return nullptr;
    }
    // A missing row counts as 0, so a test cannot tell it from a stored 0 here. newVersionJob
    // checks the number of rows as well for that reason.
    int tagCount(const QString &segment, const QString &type) const
    {
        for (const auto &c : counts)
            if (c.SEGMENTID == segment && c.CONTAINERTYPE == type)
                return c.COUNT;
        return 0;
    }
    // Gives -1 for a segment that has no row, which keeps a missing segment apart from one with a
    // total of 0.
    int totalPcs(const QString &segment) const
    {
        for (const auto &s : segments)
            if (s.SEGMENT_ID == segment)
                return s.TOTAL_PCS;
        return -1;
    }
};

// A data folder with its global files, counters and the shipped labeling
// lists, and the driver run headless with the job form confirmed.
class ImportBench {
public:
    // Sets the context up in the order its parts build on each other: the global files first, then
    // the settings, then the counters and the lists. The optional function changes the settings
    // before the import sees them.
    explicit ImportBench(const std::function<void(tagsetup &)> &settings = {})
    {
        AppContext &ctx = fx.ctx;
        globals = std::make_unique<GlobalFiles>(ctx.glo.DATAPATH);
        globals->open();
        ctx.files = globals.get();
        LoadSettings(ctx);
        // Must come after LoadSettings, which would otherwise overwrite the changes. They are
        // saved as well, so the stored settings and those in memory agree.
        if (settings) {
            settings(ctx.tco);
            SaveSettings(ctx);
        }
        counters = std::make_unique<Counters>(ctx);
        ctx.counters = counters.get();
        // The number that the first pallet numbered by the import must get. As long as none is
        // taken, PALLETNUMBER in the context stays equal to it, and palletNumbers relies on that.
        firstPalletNumber = counters->OpenPalletCounter();
        lists = startLabelingLists(ctx);
    }

    QString inputPath(const QString &name) const { return fx.dir.path() + QStringLiteral("/in/") + name; }

    // header and segment fields beyond the bench's own
    QMap<QString, QString> headerValues, segmentValues;

    // Writes the input files of one job side by side under a common name. It must run before
    // import. A test that needs a special header or segment line writes that file again
    // afterwards, since this call replaces what was there.
    void writeJob(const QString &version, const QList<QByteArray> &csm, const QList<QByteArray> &clr = {},
                  const QStringList &segments = {QStringLiteral("0001")})
    {
        QDir().mkpath(fx.dir.path() + QStringLiteral("/in"));
        QMap<QString, QString> header = headerValues;
        // Inserted after the copy of headerValues, so the bench's job ID and job number win over
        // values that a test set under the same names.
        header.insert(QStringLiteral("JOB_ID"), kJob);
        header.insert(QStringLiteral("ORIG_JOB_NO"), QStringLiteral("BENCH-42"));
        QVERIFY(writeMailDatFile(inputPath("JOB.hdr"), {mailDatHeaderRecord(version, header).bytes()}));
        QList<QByteArray> seg;
        for (const QString &id : segments) {
            QMap<QString, QString> values = segmentValues;
            // One segment line for each ID, and they differ in nothing but that ID. As in the
            // header, the values given here replace those of segmentValues.
            values.insert({{"JOB_ID", kJob},
                           {"SEGMENT_ID", id},
                           {"CLASS_DEF_PREP", "1"},
                           {"PROCESSING_CATEGORY", "LT"},
                           {"VERIFICATIONFACILITY", "CAROL STREAM P&DC"},
                           {"VERIFICATIONFACILITYZIP", "601889998"}});
            seg << mailDatSegmentRecord(version, values).bytes();
        }
        QVERIFY(writeMailDatFile(inputPath("JOB.SEG"), seg));
        QVERIFY(writeMailDatFile(inputPath("JOB.CSM"), csm));
        // Without label records no label file is written, which is the normal case for the
        // versions that read their labels from the container summary.
        if (!clr.isEmpty())
            QVERIFY(writeMailDatFile(inputPath("JOB.CLR"), clr));
    }

    // The job form answered with OK, after typing typedJobNumber into it
    // unless that is null.
    bool import()
    {
        // Answers left from an earlier run are dropped first, so each run gets exactly the header
        // path and the job form answer set below.
        fx.dialogs.clearAnswers();
        fx.dialogs.answerFile(inputPath("JOB.hdr"));
        const QString typed = typedJobNumber;
        // The typed number is captured by value, so the answer does not depend on the bench's
        // member later. Null and empty differ: an empty string would be written into the form,
        // while null keeps the number read from the header.
        fx.dialogs.onJobForm = [typed](taglog &t, FormRequest) {
            if (!typed.isNull())
                t.JOBNUMBER = typed;
            return true;
        };
        // Any result but 1 counts as a failed import. The job record lands in tlg, which read
        // needs afterwards to find the job's tables.
        return ImportMailDat(fx.ctx, &tlg) == 1;
    }

    // No job file and no job record stay behind.
    bool nothingLeft()
    {
        // Looks into the queue folder for job files first, then asks the job table for its first
        // record. Either one alone is enough to say that something stayed behind.
        if (!QDir(JobFile::queueFolder(fx.ctx.glo.DATAPATH)).entryList(QDir::Files).isEmpty())
            return false;
        auto c = globals->TLG().inFileOrder();
        taglog any;
        return !c.next(any);
    }

    // Call it after a successful import, since the names of the tables come from tlg. If the
    // tables cannot be opened the result is empty, so a test fails on its counts, and tag and
    // summary return null.
    Tables read()
    {
        Tables t;
        JobFile jf(fx.ctx.glo.DATAPATH, fx.messages);
        if (!jf.SetJobTableNames(tlg) || !jf.OpenJobTables())
            return t;
        t.tags = allRows(jf.MCL());
        t.summaries = allRows(jf.MDC());
        t.contents = allRows(jf.TCN());
        t.counts = allRows(jf.TSE());
        t.segments = allRows(jf.MDS());
        t.headers = allRows(jf.MDH());
        // The rows have been copied into the vectors by now, so the tables can be closed before
        // the tests look at them.
        jf.CloseJobTables();
        return t;
    }

    // Declared first and so destroyed last. The context inside it holds plain pointers to the
    // global files and the counters, which the members below own, and it must outlive them.
    JobFixture fx;
    std::unique_ptr<GlobalFiles> globals;
    std::unique_ptr<Counters> counters;
    std::unique_ptr<LabelingLists> lists;
    QString firstPalletNumber;
    QString typedJobNumber;
    taglog tlg;
};

// A container record with usable values throughout, of which a test changes just what it is about.
// Without a parent the container stands alone.
CsmFields csm(const QString &type, const QString &id, const QString &parent = QString())
{
    CsmFields f;
    f.job = kJob;
    f.type = type;
    f.id = id;
    // Made to differ from the ID, so a test can see which of the two was stored: 000002 is
    // displayed as 900002.
    f.display = QStringLiteral("9") + id.right(5);
    f.destZip = QStringLiteral("60601");
    f.level = QStringLiteral("D");
    f.entryPoint = QStringLiteral("601880");
    f.parent = parent;
    // Different for each container, so pieces taken from the wrong record show up: 000002 gets 100
    // + 2 = 102.
    f.pieces = 100 + id.right(2).toInt();
    f.destLine1 = QStringLiteral("CHICAGO IL 60601");
    f.contents1 = QStringLiteral("FCM LTR BMC 5D MACH");
    f.entryLine = QStringLiteral("FROM CAROL STREAM IL 60188");
    return f;
}

// A label line of the label file; the type is read by 98-x only.
ClrFields clr(const QString &id, const QString &destLine1, const QString &type = QString())
{
    ClrFields f;
    f.job = kJob;
    f.id = id;
    f.destLine1 = destLine1;
    f.type = type;
    return f;
}

QList<QByteArray> lines(const QString &version, const QList<CsmFields> &records)
{
    QList<QByteArray> out;
    for (const CsmFields &f : records)
        out << csmRecord(version, f);
    return out;
}

// For an old version, a label record of each container (destination line
// "CHICAGO IL 60601"); none for the others, which read labels from the CSM.
QList<QByteArray> labelFile(const QString &version, const QStringList &ids)
{
    QList<QByteArray> out;
    // A newer version gets an empty list back, and writeJob then writes no label file. A test can
    // so pass this result on for any version without asking which kind it is.
    if (IsOldMailDatVersion(version))
        for (const QString &id : ids)
            out << clrRecord(version, clr(id, QStringLiteral("CHICAGO IL 60601")));
    return out;
}

} // namespace

// Each test makes a bench with a data folder of its own, so no order among the tests is needed.
// The steps are the same nearly throughout: build records, write the job, import, read the tables
// back and compare.
class TestImportE2e : public QObject {
    Q_OBJECT
private slots:
    // A new-version job: a mother pallet with two trays and a sack, a pallet
    // without children that carries its own unique ID, a loose tray of a
    // second segment; the pallet's record before or after its children.
    void newVersionJob_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("childrenFirst");
        QTest::newRow("23-1") << "23-1" << false;
        QTest::newRow("23-1 children first") << "23-1" << true;
        QTest::newRow("21-1") << "21-1" << false;
        QTest::newRow("24-1") << "24-1" << false;
        QTest::newRow("25-1 children first") << "25-1" << true;
        QTest::newRow("26-1") << "26-1" << false;
        QTest::newRow("11-2") << "11-2" << false;
        QTest::newRow("05-1") << "05-1" << true;
    }
    void newVersionJob()
    {
        QFETCH(QString, version);
        QFETCH(bool, childrenFirst);
        ImportBench bench;

        // Level B and a blank unique ID are the starting point: because other records name this
        // pallet as their parent, it must come out as type M with level ME and a pallet number.
        CsmFields pallet = csm("P", "000001");
        pallet.level = QStringLiteral("B");
        pallet.destLine1 = QStringLiteral("SCF CHICAGO IL 606");
        CsmFields t1 = csm("T", "000002", "000001");
        t1.barcode24 = QStringLiteral("606012341190123400000017");
        // Differs on purpose from the barcode that follows from the 24 digits, 6060123401, so the
        // check further down can tell a derived barcode from one that was copied.
        t1.barcode10 = QStringLiteral("6060123411");
        t1.zebraMark = true;
        CsmFields t2 = csm("T", "000003", "000001");
        t2.barcode24 = QStringLiteral("606012340190123400000018");
        CsmFields sack = csm("1", "000004", "000001");
        // The type "1" is a sack in the input and must be stored as "S".
        CsmFields own = csm("P", "000010");
        own.uniqueId = QStringLiteral("000099887766");
        CsmFields loose = csm("O", "000011");
        loose.segment = QStringLiteral("0002");
        loose.destZip = QStringLiteral("10001");
        // The children keep their order, and just the pallet's place changes. With the children
        // first, the import meets a parent ID before the record it belongs to and must still reach
        // the same result.
        QList<CsmFields> recs{t1, t2, sack};
        if (childrenFirst)
            recs << pallet;
        else
            recs.prepend(pallet);
        recs << own << loose;

        bench.writeJob(version, lines(version, recs), {}, {"0001", "0002"});
        QVERIFY2(bench.import(), qPrintable(shownTexts(bench.fx.messages)));
        QVERIFY2(bench.fx.messages.shown().empty(), qPrintable(shownTexts(bench.fx.messages)));
        const Tables t = bench.read();

        // Six containers went in, and each gives one tag, the pallets included. The tags are
        // numbered from 1 without gaps in the order in which they are read back.
        QCOMPARE(t.tags.size(), size_t(6));
        for (size_t i = 0; i < t.tags.size(); ++i)
            QCOMPARE(t.tags[i].SYSID, int32_t(i + 1));

        // the mother pallet
        const mcont_summary *ps = t.summary("000001");
        QVERIFY(ps);
        QCOMPARE(ps->CONTAINER_TYPE, QStringLiteral("M"));
        QCOMPARE(ps->CONTAINER_LEVEL, QStringLiteral("ME"));
        // The mother pallet is the one pallet here with a blank unique ID, so it takes the first
        // number of the counter.
        QCOMPARE(ps->UNIQUE_CONTAINER_ID, bench.firstPalletNumber);
        const mcont_label *pt = t.tag("000001");
        QVERIFY(pt);
        QCOMPARE(pt->CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(pt->UNIQUECONTAINERID, bench.firstPalletNumber);
        QCOMPARE(pt->DISPLAYCONTAINERID, QStringLiteral("900001"));
        QCOMPARE(pt->ZIPCODE, QStringLiteral("60601"));
        QCOMPARE(pt->DESTINATIONPRINT, QStringLiteral("SCF CHICAGO IL 606"));
        // Just a pallet with children gets a contents row. The pallet 000010 has none, so one row
        // is all there is.
        QCOMPARE(t.contents.size(), size_t(1));
        const tagcontainer &tcn = t.contents.front();
        QCOMPARE(tcn.CONTAINERID, QStringLiteral("000001"));
        QCOMPARE(tcn.CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(tcn.SEGMENTID, QStringLiteral("0001"));
        QCOMPARE(tcn.TRAYS, 2);
        QCOMPARE(tcn.SACKS1, 1);
        QCOMPARE(tcn.OTHER, 0);

        // the children carry the mother pallet
        for (const char *id : {"000002", "000003", "000004"}) {
            const mcont_summary *s = t.summary(QString::fromLatin1(id));
            QVERIFY(s);
            // The children name their mother by the display ID 900001, although their own records
            // point to her by the container ID 000001.
            QCOMPARE(s->MOTHER_PALLET_ID, QStringLiteral("900001"));
            QCOMPARE(s->MOTHER_PALLET_DEST_ZIP, QStringLiteral("60601"));
            QCOMPARE(s->MOTHER_PALLET_LEVEL, QStringLiteral("ME"));
            QVERIFY(s->UNIQUE_CONTAINER_ID.isEmpty());
        }

        // a tray: lines, barcodes, origin, pieces in the summary
        const mcont_label *tray = t.tag("000002");
        QVERIFY(tray);
        QCOMPARE(tray->CONTAINERTYPE, QStringLiteral("T"));
        QCOMPARE(tray->SEGMENTID, QStringLiteral("0001"));
        QCOMPARE(tray->DISPLAYCONTAINERID, QStringLiteral("900002"));
        QCOMPARE(tray->ZIPCODE, QStringLiteral("60601"));
        QCOMPARE(tray->DESTZIP, QStringLiteral("60601"));
        QCOMPARE(tray->DESTINATIONPRINT, QStringLiteral("CHICAGO IL 60601"));
        // The input line says BMC. These versions store NDC in its place, while the old versions
        // keep the text as it came.
        QCOMPARE(tray->CONTENTPRINT, QStringLiteral("FCM LTR NDC 5D MACH"));
        QCOMPARE(tray->ORIGINPRINT, QStringLiteral("FROM CAROL STREAM IL 60188"));
        QCOMPARE(tray->ORIGIN_ZIP, QStringLiteral("60188"));
        QCOMPARE(tray->LABELBARCODECHAR24, QStringLiteral("606012341190123400000017"));
        // Of the versions in this test, 11-2 and 05-1 keep the ten digits from the record. The
        // others build them from the 24 digits: the first eight, a 0, then the ninth, so 60601234
        // and 1 give 6060123401.
        const bool derived = version != QLatin1String("11-2") && version != QLatin1String("05-1");
        QCOMPARE(tray->LABELBARCODECHAR10, derived ? QStringLiteral("6060123401") : QStringLiteral("6060123411"));
        QCOMPARE(tray->CONTBARCODE, tray->LABELBARCODECHAR10);
        QCOMPARE(tray->BARCODEPRINT, tray->LABELBARCODECHAR10);
        QCOMPARE(tray->ACT, QStringLiteral("ORD"));
        // The loose tray goes to 10001 and the others to 60601, so two different codes show that
        // each tag was looked up by its own ZIP.
        QCOMPARE(t.tag("000011")->ACT, QStringLiteral("JFK"));
        QCOMPARE(tray->MAILER, bench.fx.ctx.tco.MAILER);
        QCOMPARE(tray->CLS, QStringLiteral("First Class"));
        QCOMPARE(t.tag("000004")->CONTAINERTYPE, QStringLiteral("S"));
        QCOMPARE(t.summary("000002")->PIECES, 102);

        // pallets: the own unique ID stays, no pallet number taken for it
        QCOMPARE(t.summary("000010")->CONTAINER_TYPE, QStringLiteral("P"));
        // A pallet that brings its own ID keeps it in the summary and in the tag, and a tray gets
        // none at all.
        QCOMPARE(t.summary("000010")->UNIQUE_CONTAINER_ID, QStringLiteral("000099887766"));
        QCOMPARE(t.tag("000010")->UNIQUECONTAINERID, QStringLiteral("000099887766"));
        QVERIFY(t.tag("000011")->UNIQUECONTAINERID.isEmpty());

        // counts
        QCOMPARE(t.totalPcs("0001"), 5);
        QCOMPARE(t.totalPcs("0002"), 1);
        QCOMPARE(t.tagCount("0001", "T"), 2);
        QCOMPARE(t.tagCount("0001", "S"), 1);
        QCOMPARE(t.tagCount("0001", "M"), 1);
        QCOMPARE(t.tagCount("0001", "P"), 1);
        QCOMPARE(t.tagCount("0002", "O"), 1);
        // One row for each pair of segment and type that occurs: M, P, T and S in segment 0001 and
        // O in 0002.
        QCOMPARE(t.counts.size(), size_t(5));
    }

    // The versions after 23-1 read as 23-1 but for the user options, which
    // are filled at their own columns and nowhere else.
    void currentVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("headerOption");
        QTest::addColumn<int>("segmentOption");
        // The header option moves by four columns after 23-1, and the segment option by twelve
        // with 26-1. The two moves happen at different versions, so neither can be worked out from
        // the other.
        QTest::newRow("23-1") << "23-1" << 773 << 227;
        QTest::newRow("24-1") << "24-1" << 777 << 227;
        QTest::newRow("25-1") << "25-1" << 777 << 227;
        QTest::newRow("26-1") << "26-1" << 777 << 239;
    }
    void currentVersions()
    {
        QFETCH(QString, version);
        QFETCH(int, headerOption);
        QFETCH(int, segmentOption);
        ImportBench bench;
        // The job record's columns, and the user options placed by hand so
        // that the other versions' option columns hold something else.
        QByteArray hdr = mailDatHeaderRecord(version, {{"JOB_ID", kJob},
                                                       {"ORIG_JOB_NO", "BENCH-42"},
                                                       {"JOB_NAME", "SPRING CATALOG"}})
                             .bytes();
        // The line is brought to its full 2000 columns first, so that the replacements below
        // change existing bytes at the right columns.
        hdr.resize(2000, ' ');
        // Columns are one-based and the byte array is zero-based, hence c - 1. Each text is 20
        // bytes long, and the two overlap because their columns are just four apart.
        for (int c : {773, 777})
            hdr.replace(c - 1, 20, QByteArray("OPTION AT ") + QByteArray::number(c).leftJustified(10, ' '));
        // Must come last, as it overwrites the marker at the version's own column. For 24-1 a
        // reader still at 773 would get "OPTIHEADER OPTION", and for 23-1 a reader at 777 would
        // get "ER OPTION".
        hdr.replace(headerOption - 1, 20, QByteArray("HEADER OPTION").leftJustified(20, ' '));
        CsmFields f = csm("T", "000001");
        bench.writeJob(version, lines(version, {f}));
        // Replaces the header that writeJob has just written, so it has to follow that call. The
        // segment file is replaced in the same way below.
        QVERIFY(writeMailDatFile(bench.inputPath("JOB.hdr"), {hdr}));
        MailDatRecord seg = mailDatSegmentRecord(version, {{"JOB_ID", kJob},
                                                           {"SEGMENT_ID", "0001"},
                                                           {"CLASS_DEF_PREP", "1"},
                                                           {"PROCESSING_CATEGORY", "LT"}});
        seg.put(227, 258, "SEGMENT OPTION AT 227 PADDING    ");
        // The whole range of 20 columns is given, so that the marker text does not show behind the
        // option. For 26-1 the marker stays in 227 to 238, where a reader using the older column
        // would pick it up.
        seg.put(segmentOption, segmentOption + 19, "SEGMENT OPTION");
        QVERIFY(writeMailDatFile(bench.inputPath("JOB.SEG"), {seg.bytes()}));

        QVERIFY2(bench.import(), qPrintable(shownTexts(bench.fx.messages)));
        QVERIFY2(bench.fx.messages.shown().empty(), qPrintable(shownTexts(bench.fx.messages)));
        QCOMPARE(bench.tlg.JOB_ID, kJob);
        QCOMPARE(bench.tlg.JOBNUMBER, QStringLiteral("BENCH-42"));
        QCOMPARE(bench.tlg.DESCRIPTION, QStringLiteral("SPRING CATALOG"));

        const Tables t = bench.read();
        QCOMPARE(t.headers.size(), size_t(1));
        QCOMPARE(t.headers[0].GCA_VERSION, version);
        QCOMPARE(t.headers[0].USER_OPTION, QStringLiteral("HEADER OPTION"));
        QCOMPARE(t.segments.size(), size_t(1));
        QCOMPARE(t.segments[0].USER_OPTION, QStringLiteral("SEGMENT OPTION"));
        QCOMPARE(t.segments[0].TOTAL_PCS, 1);
        QCOMPARE(t.tags.size(), size_t(1));
        const mcont_label &tag = t.tags[0];
        QCOMPARE(tag.JOBID, kJob);
        QCOMPARE(tag.CONTAINERID, QStringLiteral("000001"));
        QCOMPARE(tag.DESTINATIONPRINT, QStringLiteral("CHICAGO IL 60601"));
        QCOMPARE(tag.DISPLAYCONTAINERID, QStringLiteral("900001"));
        QCOMPARE(tag.CLS, QStringLiteral("First Class"));
    }

    // The derived barcode's zebra mark follows its tenth character.
    void derivedZebra_data()
    {
        QTest::addColumn<QString>("barcode24");
        QTest::addColumn<QString>("barcode10");
        QTest::addColumn<int>("zebra");
        // The derived barcode is the first eight digits, a 0 and the ninth digit: 60601234 and 1
        // give 6060123401, which ends in 1 and sets the mark. With a 7 as the ninth digit it ends
        // in 7 and the mark stays 0.
        QTest::newRow("ninth digit 1") << "606012341190123400000017" << "6060123401" << 1;
        QTest::newRow("ninth digit 7") << "606012347190123400000017" << "6060123407" << 0;
        // Without the 24 digits the result must stay empty, not turn into a lone 0.
        QTest::newRow("blank") << "" << "" << 0;
    }
    void derivedZebra()
    {
        QFETCH(QString, barcode24);
        QFETCH(QString, barcode10);
        QFETCH(int, zebra);
        ImportBench bench;
        CsmFields f = csm("T", "000002");
        f.contents1 = QStringLiteral("UNLISTED CONTENTS");
        f.barcode24 = barcode24;
        bench.writeJob(QStringLiteral("21-1"), lines(QStringLiteral("21-1"), {f}));
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(1));
        QCOMPARE(t.tags[0].LABELBARCODECHAR10, barcode10);
        // level "D" gives a tray no level text, so the list lookup leaves the mark alone
        QVERIFY(t.tags[0].SUBTYPE.isEmpty());
        QCOMPARE(int(t.tags[0].ZEBRA), zebra);
    }

    // The list lookups answer each tag for its own ZIP and preparation,
    // also when the stage asks the lists once per distinct question.
    void listLookupsPerTag()
    {
        ImportBench bench;
        const QString v = QStringLiteral("23-1");
        QList<CsmFields> recs;
        // The ZIP 10001 comes twice, with another one in between, so an answer that is kept for a
        // repeated question must still reach the right tag. 60601 and 60602 share their first
        // three digits but are different questions.
        const char *zips[] = {"60601", "10001", "60602", "10001"};
        for (int i = 0; i < 4; ++i) {
            CsmFields f = csm("T", QStringLiteral("00000%1").arg(i + 1));
            f.destZip = QString::fromLatin1(zips[i]);
            f.level = QStringLiteral("S"); // a 3-digit tray
            f.barcode24 = f.destZip + QStringLiteral("231190123400000017");
            recs << f;
        }
        bench.writeJob(v, lines(v, recs));
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(4));
        for (const mcont_label &tag : t.tags) {
            QCOMPARE(tag.SUBTYPE, QStringLiteral("3-Digit"));
            // The probe is a copy of the stored tag that goes through the same lookup alone. Its
            // answer is what the tag must hold, however the stage grouped its questions.
            mcont_label probe = tag;
            probe.ZIPTAG.clear();
            // 7 is a marker for "not touched". If the lookup leaves it in place it had nothing to
            // say about the mark, and there is nothing to compare.
            probe.ZEBRA = 7;
            LookupContainerCIN(probe, bench.lists.get());
            QCOMPARE(tag.ZIPTAG, probe.ZIPTAG);
            if (probe.ZEBRA != 7)
                QCOMPARE(tag.ZEBRA, probe.ZEBRA);
            QCOMPARE(tag.ACT, LookupActCode(bench.fx.ctx, tag.ZIPCODE.left(3)));
        }
        // Guards against all tags getting the same code, which the comparison inside the loop
        // would not notice if the lookup itself ignored the ZIP.
        QVERIFY(t.tags[0].ACT != t.tags[1].ACT);
    }

    // Pallet numbers: by type, a blank unique ID, the override setting.
    void palletNumbers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("uniqueId");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("numbered");
        // A number is given to the pallet types P and Z when their unique ID is blank, or when the
        // override is set. A tray gets none, even with the override.
        QTest::newRow("pallet, blank ID") << "P" << "" << false << true;
        QTest::newRow("pallet Z, blank ID") << "Z" << "" << false << true;
        QTest::newRow("pallet with ID") << "P" << "000011112222" << false << false;
        QTest::newRow("pallet with ID, override") << "P" << "000011112222" << true << true;
        QTest::newRow("tray, blank ID") << "T" << "" << false << false;
        QTest::newRow("tray, override") << "T" << "000011112222" << true << false;
    }
    void palletNumbers()
    {
        QFETCH(QString, type);
        QFETCH(QString, uniqueId);
        QFETCH(bool, override);
        QFETCH(bool, numbered);
        ImportBench bench([override](tagsetup &tco) { tco.BOPTIONTOOVERRIDEMDUCID = override ? 1 : 0; });
        CsmFields a = csm(type, "000001");
        a.uniqueId = uniqueId;
        CsmFields b = csm(type, "000002");
        // Both records carry the same unique ID on purpose. With the override each must get a
        // number of its own, and without it both keep the shared one.
        b.uniqueId = uniqueId;
        bench.writeJob(QStringLiteral("23-1"), lines(QStringLiteral("23-1"), {a, b}));
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.summaries.size(), size_t(2));
        if (numbered) {
            QCOMPARE(t.summaries[0].UNIQUE_CONTAINER_ID, bench.firstPalletNumber);
            QVERIFY(!t.summaries[1].UNIQUE_CONTAINER_ID.isEmpty());
            QVERIFY(t.summaries[1].UNIQUE_CONTAINER_ID != t.summaries[0].UNIQUE_CONTAINER_ID);
            // After numbered pallets the counter must have moved on from the first number. In the
            // other branch it must still stand there, which shows that no number was used up for
            // nothing.
            QCOMPARE(bench.fx.ctx.glo.PALLETNUMBER == bench.firstPalletNumber, false);
        } else {
            QCOMPARE(t.summaries[0].UNIQUE_CONTAINER_ID, uniqueId);
            QCOMPARE(bench.fx.ctx.glo.PALLETNUMBER, bench.firstPalletNumber);
        }
    }

    // The old versions with a label file: the mother pallet's tag finds its
    // summary stored as "M" and takes its ZIP, pieces and pallet number, also
    // when the pallet's summary record comes after its children's.
    void oldVersionWithLabelFile_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("childrenFirst");
        QTest::newRow("00-1") << "00-1" << false;
        QTest::newRow("02-1") << "02-1" << false;
        QTest::newRow("02-2") << "02-2" << false;
        QTest::newRow("00-1 children first") << "00-1" << true;
        QTest::newRow("02-2 children first") << "02-2" << true;
    }
    void oldVersionWithLabelFile()
    {
        QFETCH(QString, version);
        QFETCH(bool, childrenFirst);
        // Turns on the pieces in the extraneous line, which is where this test can see that a tag
        // found the pieces of its summary.
        ImportBench bench([](tagsetup &tco) { tco.PIECES = 1; });
        const QString v = version;
        CsmFields pallet = csm("P", "000001");
        // Another ZIP than the children's 60601 and a piece count of its own, so a value taken
        // from a child's summary would be noticed.
        pallet.destZip = QStringLiteral("30301");
        pallet.pieces = 1250;
        CsmFields tray = csm("T", "000002", "000001");
        CsmFields sack = csm("S", "000003", "000001");
        sack.segment = QStringLiteral("0002");
        ClrFields pl = clr("000001", "SCF ATLANTA GA 303");
        pl.contents1 = QStringLiteral("STD FLTS SCF BMC");
        ClrFields tl = clr("000002", "CHICAGO IL 60601");
        tl.contents1 = QStringLiteral("FCM LTR 5D MACH");
        tl.barcode = QStringLiteral("6060123111");
        tl.zebraMark = true;
        const ClrFields sl = clr("000003", "CHICAGO IL 60601");
        const QList<CsmFields> recs =
            childrenFirst ? QList<CsmFields>{tray, sack, pallet} : QList<CsmFields>{pallet, tray, sack};
        // The label lines keep the order pallet, tray, sack in every row. Just the order of the
        // summary records changes with childrenFirst.
        bench.writeJob(v, lines(v, recs), {clrRecord(v, pl), clrRecord(v, tl), clrRecord(v, sl)}, {"0001", "0002"});
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(3));

        const mcont_label *p = t.tag("000001");
        QCOMPARE(p->CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(p->SEGMENTID, QStringLiteral("0001"));
        QCOMPARE(p->ZIPCODE, QStringLiteral("30301"));
        QCOMPARE(p->UNIQUECONTAINERID, bench.firstPalletNumber);
        QCOMPARE(p->DISPLAYCONTAINERID, QStringLiteral("900001"));
        // The pieces are printed with a separator for the thousands, so 1250 reads 1,250.
        QVERIFY2(p->EXTRANEOUSPRINT.contains(QStringLiteral("Pcs: 1,250")), qPrintable(p->EXTRANEOUSPRINT));
        // the old versions keep BMC in the content line
        QCOMPARE(p->CONTENTPRINT, QStringLiteral("STD FLTS SCF BMC"));

        const mcont_label *tr = t.tag("000002");
        QCOMPARE(tr->CONTAINERTYPE, QStringLiteral("T"));
        // The barcode comes from the label record as it stands and is not derived for these
        // versions.
        QCOMPARE(tr->CONTBARCODE, QStringLiteral("6060123111"));
        QCOMPARE(tr->BARCODEPRINT, QStringLiteral("6060123111"));
        QCOMPARE(tr->ORIGIN_ZIP, QStringLiteral("60188"));
        const mcont_label *sk = t.tag("000003");
        QCOMPARE(sk->SEGMENTID, QStringLiteral("0002"));
        QCOMPARE(sk->CONTAINERTYPE, QStringLiteral("S"));

        QCOMPARE(t.contents.size(), size_t(1));
        // The pallet's contents row counts its children across segments: the sack belongs to
        // segment 0002 and is still counted with the mother pallet of 0001, while the segment
        // totals below keep them apart.
        QCOMPARE(t.contents[0].TRAYS, 1);
        QCOMPARE(t.contents[0].SACKS1, 1);
        QCOMPARE(t.totalPcs("0001"), 2);
        QCOMPARE(t.totalPcs("0002"), 1);
        QCOMPARE(t.tagCount("0001", "M"), 1);
        QCOMPARE(t.tagCount("0002", "S"), 1);
    }

    // 98-1: no tree; the mother pallet fields come from the record, the
    // level stays as it came, a sack keeps its own type, and a label line of
    // type "M" is completed from the summary of the line before it.
    void version98()
    {
        ImportBench bench;
        const QString v = QStringLiteral("98-1");
        CsmFields pallet = csm("P", "000001");
        pallet.level = QStringLiteral("B");
        pallet.destZip = QStringLiteral("75201");
        CsmFields sack = csm("1", "000002");
        // The record itself names the mother with her ID, ZIP and level, and these are stored as
        // given. The mother ID so stays 000001 and is not turned into the display ID, as it is for
        // the newer versions.
        sack.parent = QStringLiteral("000001");
        sack.parentZip = QStringLiteral("75201");
        sack.parentLevel = QStringLiteral("ME");
        const ClrFields pl = clr("000001", "SCF DALLAS TX 752", "P");
        const ClrFields ml = clr("000077", "SCF DALLAS TX 752", "M");
        const ClrFields sl = clr("000002", "DALLAS TX 75201", "1");
        // The order of the label lines matters: 000077 has no summary record, so it is completed
        // from the summary of the line before it, which has to be the pallet 000001.
        bench.writeJob(v, lines(v, {pallet, sack}), {clrRecord(v, pl), clrRecord(v, ml), clrRecord(v, sl)});
        QVERIFY(bench.import());
        const Tables t = bench.read();

        QCOMPARE(t.contents.size(), size_t(0));
        QCOMPARE(t.summary("000001")->CONTAINER_TYPE, QStringLiteral("P"));
        QCOMPARE(t.summary("000001")->CONTAINER_LEVEL, QStringLiteral("B"));
        QCOMPARE(t.summary("000002")->CONTAINER_TYPE, QStringLiteral("S"));
        QCOMPARE(t.summary("000002")->MOTHER_PALLET_ID, QStringLiteral("000001"));
        QCOMPARE(t.summary("000002")->MOTHER_PALLET_LEVEL, QStringLiteral("ME"));

        QCOMPARE(t.tags.size(), size_t(3));
        const mcont_label *m = t.tag("000077");
        QCOMPARE(m->CONTAINERTYPE, QStringLiteral("M"));
        QCOMPARE(m->ZIPCODE, QStringLiteral("75201"));
        // The number given to pallet 000001 turns up on this tag too, because both draw on the
        // same summary record.
        QCOMPARE(m->UNIQUECONTAINERID, bench.firstPalletNumber);
        QCOMPARE(t.tag("000002")->CONTAINERTYPE, QStringLiteral("1"));
        // the sack's summary is stored as "S", so the tag of type "1" finds none
        QCOMPARE(t.tag("000002")->ZIPCODE, QStringLiteral("75201"));
        // With its summary found, the tag would show 900002. Without it the container ID takes
        // that place, and the ZIP comes from the destination line "DALLAS TX 75201".
        QCOMPARE(t.tag("000002")->DISPLAYCONTAINERID, QStringLiteral("000002"));
    }

    // The extraneous line from the settings, or the Mail.Dat user
    // information when the override is set.
    void extraneousLine_data()
    {
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("typedJobNumber"); // null: the form's number kept
        QTest::addColumn<QString>("expected");
        // The parts follow the three settings turned on below: the display ID 900001, the pieces
        // 1234 with their separator, and the job number.
        QTest::newRow("settings") << false << QString() << "900001 Pcs: 1,234 Job: BENCH-42";
        // The line must carry the number typed into the job form, not the one in the header, so it
        // has to be built from the job record as the form left it.
        QTest::newRow("settings, number edited in the job form")
            << false << "EDITED-7" << "900001 Pcs: 1,234 Job: EDITED-7";
        QTest::newRow("user information") << true << QString() << "USER LINE FROM MAIL.DAT";
        QTest::newRow("user information, number edited") << true << "EDITED-7" << "USER LINE FROM MAIL.DAT";
    }
    void extraneousLine()
    {
        QFETCH(bool, override);
        QFETCH(QString, typedJobNumber);
        QFETCH(QString, expected);
        ImportBench bench([override](tagsetup &tco) {
            tco.CONTAINER_ID = 1;
            tco.PIECES = 1;
            tco.JOBNUMBER = 1;
            // With the override the user information replaces the whole line, so the three
            // settings above have no effect and an edited job number does not show either.
            tco.EXTRANEOUSOVERRIDE = override ? 1 : 0;
        });
        CsmFields f = csm("T", "000001");
        f.pieces = 1234;
        f.userInfo = QStringLiteral("USER LINE FROM MAIL.DAT");
        bench.writeJob(QStringLiteral("23-1"), lines(QStringLiteral("23-1"), {f}));
        bench.typedJobNumber = typedJobNumber;
        QVERIFY(bench.import());
        QCOMPARE(bench.tlg.JOBNUMBER, typedJobNumber.isNull() ? QStringLiteral("BENCH-42") : typedJobNumber);
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(1));
        QCOMPARE(t.tags[0].EXTRANEOUSPRINT, expected);
    }

    // A tag without a summary record gets nothing of the tag before it.
    void noCarryOverAfterMissingSummary()
    {
        ImportBench bench([](tagsetup &tco) { tco.PIECES = 1; });
        const QString v = QStringLiteral("02-1");
        CsmFields tray = csm("T", "000001");
        tray.pieces = 480;
        tray.destZip = QStringLiteral("02110");
        const ClrFields a = clr("000001", "BOSTON MA 02110");
        // With blank destination lines there is no second source for a ZIP, so a ZIP on this tag
        // could just have come from the tag before it.
        const ClrFields orphan = clr("000050", QString()); // no summary record, blank destination lines
        bench.writeJob(v, lines(v, {tray}), {clrRecord(v, a), clrRecord(v, orphan)});
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(2));
        QVERIFY(t.tag("000001")->EXTRANEOUSPRINT.contains(QStringLiteral("Pcs: 480")));
        const mcont_label *o = t.tag("000050");
        QVERIFY(o->ZIPCODE.isEmpty());
        QVERIFY(o->CONTAINERTYPE.isEmpty());
        // The segment comes from the summary as well, so a label without one belongs to no
        // segment.
        QVERIFY(o->SEGMENTID.isEmpty());
        QVERIFY2(!o->EXTRANEOUSPRINT.contains(QStringLiteral("Pcs")), qPrintable(o->EXTRANEOUSPRINT));
    }

    // Tags of two segments interleaved: each segment gets its full count.
    void interleavedSegments()
    {
        ImportBench bench;
        const QString v = QStringLiteral("21-1");
        QList<CsmFields> recs;
        for (int i = 1; i <= 7; ++i) {
            // The containers 3 and 6 are sacks and the rest trays. Odd numbers go to segment 0001
            // and even ones to 0002, so the segment changes with each record.
            CsmFields f = csm(i % 3 ? "T" : "S", QStringLiteral("00000%1").arg(i));
            f.segment = i % 2 ? QStringLiteral("0001") : QStringLiteral("0002");
            recs << f;
        }
        bench.writeJob(v, lines(v, recs), {}, {"0001", "0002"});
        QVERIFY(bench.import());
        const Tables t = bench.read();
        // Segment 0001 holds 1, 3, 5 and 7, with 3 as its sack, and 0002 holds 2, 4 and 6, with 6
        // as its sack. A count that started anew at each change of segment would end at 1.
        QCOMPARE(t.totalPcs("0001"), 4);
        QCOMPARE(t.totalPcs("0002"), 3);
        QCOMPARE(t.tagCount("0001", "T"), 3);
        QCOMPARE(t.tagCount("0001", "S"), 1);
        QCOMPARE(t.tagCount("0002", "T"), 2);
        QCOMPARE(t.tagCount("0002", "S"), 1);
    }

    // A tag without a summary record takes its ZIP from its destination lines.
    void zipFromDestinationLines_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("zip");
        QTest::newRow("city, state, five digits") << "DALLAS TX 75201" << "" << "75201";
        // Digits at the end of the line count even when there are fewer than five: 12 here, and
        // 752 in the next row.
        QTest::newRow("two letters, two digits") << "MXD DALLAS TX 12" << "" << "12";
        QTest::newRow("3-digit line") << "SCF DALLAS TX 752" << "" << "752";
        // The second line's 75202 is taken although the first line offers 752. Neither the blanks
        // before it nor the word after it get into the ZIP.
        QTest::newRow("second line") << "SCF DALLAS TX 752" << "  75202 EXTRA" << "75202";
        QTest::newRow("no digits") << "MIXED ADC DALLAS" << "" << "";
    }
    void zipFromDestinationLines()
    {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, zip);
        ImportBench bench;
        const QString v = QStringLiteral("02-2");
        ClrFields l = clr("000042", line1); // no summary record of that ID
        l.destLine2 = line2;
        // The summary holds just 000001 and the label file just 000042, so the one tag comes from
        // the label and finds no summary.
        bench.writeJob(v, lines(v, {csm("T", "000001")}), {clrRecord(v, l)});
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(1));
        QCOMPARE(t.tags[0].ZIPCODE, zip);
        QCOMPARE(t.tags[0].DESTZIP, zip);
        // With no summary to give a display ID, the container ID is shown, and no pallet number is
        // taken.
        QCOMPARE(t.tags[0].DISPLAYCONTAINERID, QStringLiteral("000042"));
        QVERIFY(t.tags[0].UNIQUECONTAINERID.isEmpty());
    }

    // A code outside the list that counts as new: the user goes on past the
    // warning, and the tags carry only their number and what follows from it.
    void unknownNewVersion()
    {
        ImportBench bench;
        // container IDs where the declared layout has them
        bench.writeJob(QStringLiteral("27-1"), lines(QStringLiteral("98-1"), {csm("T", "000001"), csm("T", "000002")}));
        // The answer has to be ready before the import starts, because the warning comes up while
        // it runs.
        bench.fx.messages.answer(Msg::Ok);
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.tags.size(), size_t(2));
        QCOMPARE(t.tags[1].SYSID, 2);
        // The tags hold nothing read from the record, not even the job ID. The mailer is there
        // because it comes from the settings.
        QVERIFY(t.tags[0].JOBID.isEmpty());
        QVERIFY(t.tags[0].CONTAINERID.isEmpty());
        QVERIFY(t.tags[0].DESTINATIONPRINT.isEmpty());
        QCOMPARE(t.tags[0].MAILER, bench.fx.ctx.tco.MAILER);
        QCOMPARE(t.summaries.size(), size_t(2));
        // The summaries do get their container IDs, so the records were read and it is just the
        // tag fields that stay empty for this version.
        QCOMPARE(t.summaries[1].CONTAINER_ID, QStringLiteral("000002"));
    }

    // Blank lines in the input make no records.
    void blankLinesSkipped()
    {
        ImportBench bench;
        const QString v = QStringLiteral("23-1");
        QList<QByteArray> recs = lines(v, {csm("T", "000001"), csm("T", "000002")});
        // Three kinds of blank line are mixed in: an empty one and one of 40 spaces between the
        // two records, and an empty one at the end of the file.
        recs.insert(1, QByteArray());
        recs.insert(2, QByteArray(40, ' '));
        recs.append(QByteArray());
        bench.writeJob(v, recs);
        QVERIFY(bench.import());
        const Tables t = bench.read();
        QCOMPARE(t.summaries.size(), size_t(2));
        QCOMPARE(t.tags.size(), size_t(2));
        // Blank lines must not count towards the segment's total either.
        QCOMPARE(t.totalPcs("0001"), 2);
    }

    // The same container twice in the summary: one clear message naming it,
    // and no job left behind.
    void duplicateContainerFails_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("type");
        QTest::newRow("tray") << "21-1" << "T";
        QTest::newRow("mother pallet") << "23-1" << "P";
        QTest::newRow("old version with label file") << "02-2" << "T";
    }
    void duplicateContainerFails()
    {
        QFETCH(QString, version);
        QFETCH(QString, type);
        ImportBench bench;
        const QString &v = version;
        QList<CsmFields> recs{csm("T", "000001"), csm(type, "000007"), csm("T", "000008", "000007"),
                              csm(type, "000007")};
        // The child at index 2 names 000007 as its parent, which makes sense for a pallet alone.
        // For a tray it is taken out, so that the duplicate is the one thing wrong with the job.
        if (type != QLatin1String("P"))
            recs.removeAt(2);
        QStringList ids;
        for (const CsmFields &f : recs)
            ids << f.id;
        bench.writeJob(v, lines(v, recs), labelFile(v, ids));
        QVERIFY(!bench.import());
        // Exactly one message: the import must stop at the duplicate and not report the same
        // failure again at a later stage.
        QCOMPARE(bench.fx.messages.shown().size(), size_t(1));
        QVERIFY(bench.fx.messages.anyContains(QStringLiteral("container 000007")));
        QVERIFY(bench.fx.messages.anyContains(QStringLiteral("segment 0001")));
        QVERIFY(bench.nothingLeft());
    }

    // A summary line cut short: one message showing the line, no job left.
    void shortSummaryLineFails_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("new version") << "23-1";
        QTest::newRow("old version with label file") << "02-2";
    }
    void shortSummaryLineFails()
    {
        QFETCH(QString, version);
        ImportBench bench;
        QList<QByteArray> records = lines(version, {csm("T", "000001"), csm("T", "000002")});
        // Placed between two good records, so the first has already been read when the import
        // fails, and nothing of it may stay. Five characters are too few to reach the container
        // ID.
        records.insert(1, QByteArray("ABCDE"));
        bench.writeJob(version, records, labelFile(version, {QStringLiteral("000001"), QStringLiteral("000002")}));
        QVERIFY(!bench.import());
        QCOMPARE(bench.fx.messages.shown().size(), size_t(1));
        QVERIFY(bench.fx.messages.anyContains(QStringLiteral("no container ID: \"ABCDE\"")));
        QVERIFY(bench.nothingLeft());
    }

    // The container summary's line breaks lost after its first record: the
    // count before the import cannot read it through, the import stops on
    // it with one message naming the file, and no job is left.
    void summaryWithoutLineBreaksFails_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("version with a tree") << "23-1";
        QTest::newRow("old version without, with a label file") << "98-1";
    }
    void summaryWithoutLineBreaksFails()
    {
        QFETCH(QString, version);
        ImportBench bench;
        const QList<QByteArray> records =
            lines(version, {csm("P", "000001"), csm("T", "000002", "000001"), csm("T", "000003", "000001"),
                            csm("T", "000004", "000001")});
        // The first record has a line of its own and the other three run together on the second.
        // The file so begins well, and the fault shows just after a good line.
        bench.writeJob(version, {records[0], records[1] + records[2] + records[3]},
                       labelFile(version, {QStringLiteral("000001"), QStringLiteral("000002"),
                                           QStringLiteral("000003"), QStringLiteral("000004")}));
        QVERIFY(!bench.import());
        QCOMPARE(bench.fx.messages.shown().size(), size_t(1));
        QVERIFY(bench.fx.messages.anyContains(QStringLiteral("line breaks are missing")));
        QVERIFY(bench.fx.messages.anyContains(QStringLiteral("JOB.CSM")));
        // Checked after the messages, so that a job left in the queue or in the job table is
        // noticed even when the user was told correctly.
        QVERIFY(bench.nothingLeft());
    }
};

// Runs without a display. The file dialog and the job form are answered by the fixture, so no
// window is needed.
QTEST_GUILESS_MAIN(TestImportE2e)
#include "test_import_e2e.moc"
