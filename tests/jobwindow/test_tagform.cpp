/*
 * Drives the tag form's model without its window: tests enter values as a user would, save or
 * cancel, and then read the job's tables, counts, messages and serials. A Bench gives a test its
 * own job, and its hooks lead the form's requests for serials, and the serials it gives back, into
 * the Bench's lists. An insert reserves a row in the job as soon as the form opens, so a test
 * compares what it read before open() with what is there after ok() or cancel(). Other tests call
 * the code builders, list fillers and ZIP listing directly.
 */
#include "common/BarcodeDecoding.h"
#include "common/JobFixture.h"
#include "common/PdfReadBack.h"
#include "common/TableRows.h"

#include "core/containers/LabelLines.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "core/settings/TagmediaSeed.h"
#include "core/dictionary/GlobalFiles.h"
#include "jobwindow/tagform/MailListFillers.h"
#include "jobwindow/tagform/TagCodes.h"
#include "jobwindow/tagform/TagFormModel.h"
#include "jobwindow/tagform/TagPreview.h"
#include "jobwindow/tagform/ZipListing.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"
#include "platform/ProfileFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// An imported (or plain) job with the shipped labeling lists, a stand-in
// serial service that counts what it hands out and gets back, and tray
// defaults of First-Class automated 3-digit letters.
struct Bench {
    // Members are destroyed in reverse order, so the job, the lists and the barcode service go
    // before fx, whose context they were started with. A new member that uses fx has to be
    // declared below it.
    JobFixture fx;
    taglog tlg;
    std::unique_ptr<LabelingLists> lists;
    std::unique_ptr<JobFile> job;
    std::unique_ptr<BarcodeService> barcodes;
    // The serial requests in the order they came: the size tells how often the form asked, back()
    // shows the latest one. A test that puts in its own assignSerial has to add to this list
    // itself.
    std::vector<ImbRequestItem> asked;
    std::vector<ImbReleaseRow> released;
    int labelsAdded = 0;
    // Next serial to hand out, one up per request. The first one appears in a tray code as 04321,
    // in the five places from index 18, with one closing digit behind it.
    int64_t serial = 4321;

    explicit Bench(bool imported = true)
    {
        AppContext &ctx = fx.ctx;
        tlg = fx.makeJob(JobFixture::smallJob(), imported, 1, JobFixture::smallJobSegments());
        lists = startLabelingLists(ctx);
        // The fixture's defaults go in before the single settings below, so that they cannot
        // overwrite them. PRINTIMTB = 1 selects the 24-digit tray code; a test of plain trays sets
        // it back to 0 before it opens a form.
        fx.trayLetterDefaults();
        ctx.tco.ORIGIN_CITY = "CHICAGO IL 60601";
        ctx.tco.MAILER = "ACME MAILING";
        ctx.imb.PRINTIMTB = 1;
        job = fx.openJob(tlg);
    }

    // The lambdas hold a pointer to this Bench, so it has to outlive every form that uses them;
    // tests declare the Bench first. The serial hook answers with a bare number and no finished
    // code, which leaves the building of the code to the form.
    TagFormModel::Hooks hooks()
    {
        TagFormModel::Hooks h;
        h.assignSerial = [this](const ImbRequestItem &r) {
            asked.push_back(r);
            ImbResponseItem a;
            a.IMBUID = serial++;
            return std::vector<ImbResponseItem>{a};
        };
        h.releaseSerial = [this](const ImbReleaseRow &row, QString &) {
            released.push_back(row);
            return true;
        };
        h.labelAdded = [this] { ++labelsAdded; };
        // Prints nothing and leaves the tag as it is. A test of the program's own printing empties
        // this hook.
        h.printTag = [](mcont_label &) { return uint8_t(0); };
        return h;
    }

    // The hooks are set before open(), so that anything the form asks for while it primes the tag
    // already reaches the Bench. A form that does not open comes back as null.
    std::unique_ptr<TagFormModel> open(int request, const mcont_label &given = {})
    {
        auto f = std::make_unique<TagFormModel>(fx.ctx, *job, tlg, request);
        f->setHooks(hooks());
        if (!f->open(given))
            return nullptr;
        return f;
    }

    // Looks a saved tag up by segment, type and container ID, the three values that must be unique
    // together. If there is none, an empty record comes back, so a test for absence checks that
    // CONTAINERID is empty.
    mcont_label tag(const QString &type, const QString &containerId, const QString &segment = "0001")
    {
        for (const mcont_label &m : allRows(job->MCL()))
            if (m.CONTAINERID == containerId && m.CONTAINERTYPE == type && m.SEGMENTID == segment)
                return m;
        return {};
    }

    msegment segment(const QString &id) { return fetchSegment(*job, id); }

    // A segment and type without a count row give 0, so that "before + 1" also holds for the first
    // tag of a type in a segment.
    int32_t typeCount(const QString &seg, const QString &type)
    {
        tagsegment tse;
        tse.JOBID = JobFixture::jobId;
        tse.SEGMENTID = seg;
        tse.CONTAINERTYPE = type;
        return job->TSE().fetch(tagsegment::JOBID_KEY, tse) ? tse.COUNT : 0;
    }

    int messagesWith(const QString &part) const
    {
        int n = 0;
        for (const auto &m : fx.messages.shown())
            n += m.text.contains(part) ? 1 : 0;
        return n;
    }
};

} // namespace

// Tests that need a job build their own Bench, so they can run in any order. Figures that recur
// are those of the small job: ten tags, hence SYSID 11 and container ID 000011 for the next one,
// and six containers in segment 0001, two of them trays.
class TestTagForm : public QObject {
    Q_OBJECT
private slots:
    void insertTrayFromScratch_data();
    void insertTrayFromScratch();
    void cancelLeavesNothingBehind();
    void duplicateIsRefusedOnceAndWritesNothing();
    void failedWriteLeavesNoHalfSavedTag();
    void changeOfSegmentOrTypeMovesCounts_data();
    void changeOfSegmentOrTypeMovesCounts();
    void changeOfDestinationOnlyRunsNoDuplicateCheck();
    void continuousInsertCountsOnlySavedTags();
    void serialsOfSavedTagsAreKept();
    void automaticContainerIdPastSixDigitsIsRefused();
    void mailerIdRules_data();
    void mailerIdRules();
    void mailerIdRuleStopsTheSave();
    void trayCodeParts_data();
    void trayCodeParts();
    void typingTheComputedPartDropsTheMark();
    void palletCodeFromTheService();
    void countersGiveTheirNumbersOnlyToSavedTags_data();
    void countersGiveTheirNumbersOnlyToSavedTags();
    void previousTagSeedsTheNext();
    void palletSerialText_data();
    void palletSerialText();
    void barcode10Length_data();
    void barcode10Length();
    void failingListsShowOnceAndLeaveTheFormUsable();
    void presortWordFollowsClassAndType_data();
    void presortWordFollowsClassAndType();
    void controlRulesFollowThePreparation();
    void zipTagShowsOnlyForIrregularAdc_data();
    void zipTagShowsOnlyForIrregularAdc();
    void shortDestinationCodeWaitsForItsDigits();
    void unknownDestinationOpensTheZipListingOnce();
    void originLookupFillsTheOriginLine();
    void palletForThreeDigitConditionNIsRefused();
    void motherPalletContentsFollowTheKey();
    void previewDrawsWhatPrints_data();
    void previewDrawsWhatPrints();
    void printedTagDecodesToTheCodeShown();
    void mailListsShowNdcAndKeepOrder();
    void classListKeepsRowsWhenListsFail();
    void zipListingRules();
    void zipListingPostOfficeHasNoStates();
};

void TestTagForm::insertTrayFromScratch_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("taggedMoves");
    QTest::newRow("unmarked") << 0 << 0;
    // TAG_TO_PRINT becomes the TAG of a new record. Only a marked tag raises the segment's
    // PCS_TAGGED, while TOTAL_PCS and the count of the type go up in both rows.
    QTest::newRow("marked") << 1 << 1;
}

void TestTagForm::insertTrayFromScratch()
{
    QFETCH(int, mark);
    QFETCH(int, taggedMoves);
    Bench b;
    b.fx.ctx.tco.TAG_TO_PRINT = uint8_t(mark);
    const msegment before = b.segment("0001");
    const int32_t typeBefore = b.typeCount("0001", "T");
    auto f = b.open(TagFormModel::Insert);
    QVERIFY(f);
    QCOMPARE(f->title(), QStringLiteral("Adding Tag to Job"));
    QCOMPARE(f->mcl.SEGMENTID, QStringLiteral("0001"));
    QCOMPARE(f->mcl.CONTAINERTYPE, QStringLiteral("T"));
    QCOMPARE(f->mcl.CONTAINERID, QStringLiteral("000011"));
    QCOMPARE(f->mcl.CLS, QStringLiteral("First Class"));
    QCOMPARE(f->mcl.SUBTYPE, QStringLiteral("3-Digit"));
    f->acceptZipCode("606");

    // The lines are those of the lists' entry for the destination.
    std::vector<TYPQQNCININFO> cins;
    b.lists->listCin("First Class", "Letters", "Automated", "3-Digit", "60601", "606", QString(), 1, 0, cins);
    QVERIFY(!cins.empty());
    // The copy starts from the form's own tag, and FillLabelLines then writes the lines afresh
    // from the lists' entry, so the comparison covers the lines and not the other fields. The
    // check for CHICAGO keeps two empty lines from passing as equal.
    mcont_label expected = f->mcl;
    FillLabelLines(expected, cins.front(), 0, LabelLineEnv{b.fx.ctx.tco, b.tlg, "0"});
    QCOMPARE(f->destinationPrompt(), QStringLiteral("&Destination 3D Zip:"));
    QCOMPARE(f->destinationPrint, text::clip(expected.DESTINATIONPRINT));
    QVERIFY(f->destinationPrint.contains("CHICAGO"));
    QCOMPARE(text::clip(f->contentPrint), QStringLiteral("FCM LTR 3D BC"));
    QCOMPARE(text::clip(f->mcl.LABELBARCODECHAR10), QStringLiteral("6060024401"));
    const QString code = f->shownCode();
    // The code is made of 60600244 from the 10-digit barcode, 1 from its closing 01, the mailer ID
    // 123456 filled up with 000, the serial 4321 as 04321, and a final 1: 9 + 9 + 5 + 1 = 24
    // digits.
    QCOMPARE(code, QStringLiteral("606002441123456000043211"));
    QCOMPARE(f->codes.humanReadable24, QStringLiteral("606002441 123456 000 043211"));

    QVERIFY(f->ok());
    QVERIFY(f->closed());
    // The response is 1 after a save and 2 after a cancel that saved nothing.
    QCOMPARE(f->response(), 1);
    f->close();
    QCOMPARE(b.fx.messages.shown().size(), size_t(0));
    const mcont_label saved = b.tag("T", "000011");
    QCOMPARE(saved.LABELBARCODECHAR24, code);
    QCOMPARE(saved.DESTINATIONPRINT, text::clip(expected.DESTINATIONPRINT));
    QCOMPARE(saved.CONTENTPRINT, QStringLiteral("FCM LTR 3D BC"));
    QCOMPARE(saved.BARCODEPRINT, QStringLiteral("6060024401"));
    QCOMPARE(saved.IMTBUID, 4321);
    QCOMPARE(saved.TAG, uint8_t(mark));
    const msegment after = b.segment("0001");
    QCOMPARE(after.TOTAL_PCS, before.TOTAL_PCS + 1);
    QCOMPARE(after.PCS_TAGGED, before.PCS_TAGGED + taggedMoves);
    QCOMPARE(b.typeCount("0001", "T"), typeBefore + 1);
    // the saved tag's serial is not given back
    QVERIFY(b.released.empty());
}

void TestTagForm::cancelLeavesNothingBehind()
{
    Bench b;
    // With PIECES on, saving a tag also writes a row to MDC. That is why the tests that expect
    // nothing to be written turn it on and compare the count of that table too.
    b.fx.ctx.tco.PIECES = 1;
    const msegment before = b.segment("0001");
    const int64_t summaries = b.job->MDC().count();
    {
        auto f = b.open(TagFormModel::Insert);
        QVERIFY(f);
        f->acceptZipCode("606");
        f->acceptPieces(25);
        // Completing the destination is what draws the serial, so there is one to give back when
        // the form is cancelled.
        QCOMPARE(b.asked.size(), size_t(1));
        f->cancel();
        QCOMPARE(f->response(), 2);
        f->close();
    }
    // Opening the form had put an eleventh row into the table to reserve its number; cancel() has
    // to take it out again.
    QCOMPARE(b.job->MCL().count(), int64_t(10));
    QCOMPARE(b.job->MDC().count(), summaries);
    QCOMPARE(b.segment("0001").TOTAL_PCS, before.TOTAL_PCS);
    QCOMPARE(b.typeCount("0001", "T"), 2);
    // the serial drawn for the tag went back
    QCOMPARE(b.released.size(), size_t(1));
    QCOMPARE(b.released.front().IMBNUMBER, QStringLiteral("4321"));
    QCOMPARE(b.released.front().IMBTYPE, QStringLiteral("IMTL"));
    // and so did the number reserved for it
    auto again = b.open(TagFormModel::Insert);
    // The next SYSID follows the highest one in the table. Had the reserved row stayed behind,
    // this would be 12.
    QCOMPARE(again->mcl.SYSID, 11);
}

void TestTagForm::duplicateIsRefusedOnceAndWritesNothing()
{
    Bench b;
    b.fx.ctx.tco.PIECES = 1;
    const int64_t summaries = b.job->MDC().count();
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    // The small job already has a tray 000001 in segment 0001, so all three values of the key now
    // match a saved tag. The form stays open after the refusal, which lets the same form save
    // under 000077 further down.
    f->setContainerId("000001");
    QVERIFY(!f->ok());
    QVERIFY(!f->closed());
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.fx.messages.shown().front().title, QStringLiteral("Duplicate Error Warning..."));
    QCOMPARE(b.fx.messages.shown().front().text,
             QStringLiteral("Saving now will create Duplicate record.|Please check SegmentID, ContainerID and "
                            "ContainerType values."));
    // the checks come before any write
    QCOMPARE(b.job->MDC().count(), summaries);
    QCOMPARE(b.segment("0001").TOTAL_PCS, 6);
    // another ID saves
    f->setContainerId("000077");
    QVERIFY(f->ok());
    // Still the one message of the refused attempt: the second save adds none.
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.job->MDC().count(), summaries + 1);
}

void TestTagForm::failedWriteLeavesNoHalfSavedTag()
{
    Bench b;
    b.fx.ctx.tco.PIECES = 1;
    const int64_t summaries = b.job->MDC().count();
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    f->acceptPieces(12);
    // the tag counts cannot be written
    QVERIFY(b.job->dataFile()->exec(QStringLiteral("DROP TABLE tagsegment")));
    // The save writes to several tables, and a failure in one of them has to undo the others as
    // well. Dropping the count table is a way to make a save fail although the entries pass all
    // checks.
    QVERIFY(!f->ok());
    QVERIFY(!f->closed());
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.fx.messages.shown().front().title, QStringLiteral("Process Error..."));
    // neither the tag nor its pieces nor the segment's count
    QCOMPARE(b.job->MDC().count(), summaries);
    QCOMPARE(b.segment("0001").TOTAL_PCS, 6);
    // The row reserved at opening does not carry the new tag's key, so the lookup finds nothing.
    // cancel() below removes that row, which brings the table back to ten.
    QVERIFY(b.tag("T", "000011").CONTAINERID.isEmpty());
    f->cancel();
    f->close();
    QCOMPARE(b.job->MCL().count(), int64_t(10));
}

void TestTagForm::changeOfSegmentOrTypeMovesCounts_data()
{
    QTest::addColumn<QString>("newSegment");
    QTest::addColumn<QString>("newType");
    QTest::newRow("segment") << "0002" << "T";
    QTest::newRow("type") << "0001" << "S";
    QTest::newRow("both") << "0002" << "S";
}

// A saved change takes the tag out of the counts of its old segment and type and adds it to the
// new ones. In the row "type", the segment stays 0001, so its totals stand still while T loses one
// and S gains one.
void TestTagForm::changeOfSegmentOrTypeMovesCounts()
{
    QFETCH(QString, newSegment);
    QFETCH(QString, newType);
    Bench b;
    // The tray has to be a marked one, otherwise PCS_TAGGED would not move and the checks on it
    // would fail.
    const mcont_label tag = b.tag("T", "000002"); // marked tray of 0001
    QCOMPARE(tag.TAG, uint8_t(1));
    const msegment s1 = b.segment("0001"), s2 = b.segment("0002");
    const int32_t oldType = b.typeCount("0001", "T"), newTypeBefore = b.typeCount(newSegment, newType);
    auto f = b.open(TagFormModel::Change, tag);
    QVERIFY(f);
    QCOMPARE(f->title(), QStringLiteral("Changing Tag Information"));
    // selectSegment takes a position in the form's list, not an ID, so the position is looked up
    // first.
    for (int i = 0; i < int(f->segments.size()); ++i)
        if (f->segments[size_t(i)].id == newSegment)
            f->selectSegment(i);
    if (newType != "T")
        f->setContainerType(newType);
    QVERIFY(f->ok());
    f->close();
    const msegment a1 = b.segment("0001"), a2 = b.segment("0002");
    // 1 when the tag leaves segment 0001, else 0. It is taken from 0001 and added to 0002, so one
    // set of checks serves all three rows.
    const int movedSegment = newSegment == "0001" ? 0 : 1;
    QCOMPARE(a1.TOTAL_PCS, s1.TOTAL_PCS - movedSegment);
    QCOMPARE(a1.PCS_TAGGED, s1.PCS_TAGGED - movedSegment);
    QCOMPARE(a2.TOTAL_PCS, s2.TOTAL_PCS + movedSegment);
    QCOMPARE(a2.PCS_TAGGED, s2.PCS_TAGGED + movedSegment);
    // Each row changes the segment, the type or both, so the count for 0001 and T goes down by one
    // every time.
    QCOMPARE(b.typeCount("0001", "T"), oldType - 1);
    QCOMPARE(b.typeCount(newSegment, newType), newTypeBefore + 1);
    QCOMPARE(b.job->MCL().count(), int64_t(10));
}

void TestTagForm::changeOfDestinationOnlyRunsNoDuplicateCheck()
{
    Bench b;
    const mcont_label tag = b.tag("T", "000001");
    // The tag's own record is in the table under the same key. A save that leaves the key alone
    // must not take that record for a duplicate.
    auto f = b.open(TagFormModel::Change, tag);
    f->acceptDestination("SOMEWHERE ELSE");
    QVERIFY(f->ok());
    QCOMPARE(b.fx.messages.shown().size(), size_t(0));
    QCOMPARE(b.tag("T", "000001").DESTINATIONPRINT, QStringLiteral("SOMEWHERE ELSE"));
    // a change onto another tag's key is refused
    auto g = b.open(TagFormModel::Change, b.tag("T", "000001"));
    g->setContainerId("000002");
    QVERIFY(!g->ok());
    QCOMPARE(b.messagesWith("Duplicate record"), 1);
}

void TestTagForm::continuousInsertCountsOnlySavedTags()
{
    Bench b;
    b.fx.ctx.glo.CONTINUOUS_INSERT = 1;
    const msegment before = b.segment("0001");
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    QVERIFY(f->ok());
    // With continuous insert, a save does not end the form: it reports the tag through labelAdded
    // and primes the next one, which reserves SYSID 12.
    QVERIFY(!f->closed());
    QCOMPARE(b.labelsAdded, 1);
    // the next tag is primed with a number of its own
    QCOMPARE(f->mcl.SYSID, 12);
    QCOMPARE(f->mcl.CONTAINERID, QStringLiteral("000012"));
    QCOMPARE(b.segment("0001").TOTAL_PCS, before.TOTAL_PCS + 1);
    f->cancel();
    QCOMPARE(f->response(), 1); // a tag was saved
    f->close();
    // Ten tags and the saved one. The row reserved for the next tag is gone after the cancel and
    // was never added to the segment's or the type's count.
    QCOMPARE(b.job->MCL().count(), int64_t(11));
    QCOMPARE(b.segment("0001").TOTAL_PCS, before.TOTAL_PCS + 1);
    QCOMPARE(b.typeCount("0001", "T"), 3);
}

void TestTagForm::serialsOfSavedTagsAreKept()
{
    Bench b;
    b.fx.ctx.glo.CONTINUOUS_INSERT = 1;
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    QVERIFY(f->ok());
    // The first tag was saved with serial 4321. This entry draws 4322 for the primed tag, and
    // since that one is cancelled, 4322 is the only serial to go back.
    f->acceptZipCode("606");
    QCOMPARE(b.asked.size(), size_t(2));
    f->cancel();
    f->close();
    QCOMPARE(b.released.size(), size_t(1));
    QCOMPARE(b.released.front().IMBNUMBER, QStringLiteral("4322"));
}

void TestTagForm::automaticContainerIdPastSixDigitsIsRefused()
{
    Bench b;
    mcont_label big;
    big.JOBID = JobFixture::jobId;
    big.SEGMENTID = "0001";
    big.CONTAINERTYPE = "T";
    big.CONTAINERID = "999999";
    // The next SYSID is 999999 + 1 = 1000000. It has seven digits and the container ID only six
    // places, so the form leaves the ID empty and shows a message instead of cutting the number.
    big.SYSID = 999999;
    QVERIFY(b.job->MCL().insert(big));
    auto f = b.open(TagFormModel::Insert);
    QCOMPARE(f->mcl.SYSID, 1000000);
    QVERIFY(f->mcl.CONTAINERID.isEmpty());
    QCOMPARE(b.messagesWith("999999"), 1);
}

// In a tray code the mailer ID starts at the tenth character, in a pallet code at the fourth.
// 912345 filled up with 000 or dashes is a six-digit ID and may not begin with 9 (rule A);
// 123456789 takes all nine places and has to begin with 9 (rule B). 0 means no objection.
void TestTagForm::mailerIdRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<int>("rule");
    QTest::newRow("6-digit beginning with 9") << "606002311912345000043211" << true << int('A');
    QTest::newRow("9-digit not beginning with 9") << "606002311123456789043218" << true << int('B');
    QTest::newRow("6-digit") << "606002311123456000043211" << true << 0;
    QTest::newRow("9-digit") << "606002311912345678043218" << true << 0;
    QTest::newRow("pallet 6-digit with 9") << "99M912345---000001234" << false << int('A');
    QTest::newRow("pallet 9-digit without 9") << "99M123456789000001234" << false << int('B');
}

void TestTagForm::mailerIdRules()
{
    QFETCH(QString, code);
    QFETCH(bool, tray);
    QFETCH(int, rule);
    QCOMPARE(int(MailerIdRule(code, tray, true, !tray, true)), rule);
    // a part that was not typed over is never refused
    QCOMPARE(int(MailerIdRule(code, tray, false, !tray, false)), 0);
}

void TestTagForm::mailerIdRuleStopsTheSave()
{
    Bench b;
    b.fx.ctx.tco.PIECES = 1;
    const int64_t summaries = b.job->MDC().count();
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    // Part 1 is the nine places of the mailer ID: 912345 with 000 behind it reads as a six-digit
    // ID that begins with 9, which breaks rule A. Rules are applied only to a part that was typed
    // over, hence the check of the edit mark.
    f->setTrayPart(1, 912345000);
    QVERIFY(f->codes.edited[1]);
    QVERIFY(!f->ok());
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.fx.messages.shown().front().text,
             QStringLiteral("6-digit Mailer ID must have leading digit which ranging from \"0\" through \"8\"."));
    QCOMPARE(b.job->MCL().count(), int64_t(11)); // the reservation only
    QCOMPARE(b.segment("0001").TOTAL_PCS, 6);
    // the pieces wait for the tag
    QCOMPARE(b.job->MDC().count(), summaries);
    // Puts the computed part back and drops its edit mark, so the save goes through and RESERVED
    // stays empty instead of holding the E of a typed code.
    f->restoreTrayPart(1);
    QVERIFY(f->ok());
    QCOMPARE(b.tag("T", "000011").RESERVED, QString());
}

void TestTagForm::trayCodeParts_data()
{
    QTest::addColumn<int>("mailerId");
    QTest::addColumn<QString>("barcode10");
    QTest::addColumn<int>("zebra");
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("mailerText");
    // 60600231, then 1 from the closing 01, 123456 with 000, 01234 and a final 1. An ID of five
    // digits gets a zero in front, one of nine digits takes the places of the 000 as well, and its
    // code ends in 8 instead of 1.
    QTest::newRow("6-digit, 01") << 123456 << "6060023101" << 0 << 1234 << "606002311123456000012341" << "123456";
    QTest::newRow("5 digits fill to 6") << 12345 << "6060023101" << 0 << 1234 << "606002311012345000012341"
                                        << "012345";
    QTest::newRow("9-digit") << 912345678 << "6060023101" << 0 << 1234 << "606002311912345678012348"
                             << "912345678";
    // An 8-character barcode has no closing pair to take the ninth digit from, so it depends on
    // ZEBRA: 7 without it, 1 with it.
    QTest::newRow("8 characters, no zebra") << 123456 << "60600231" << 0 << 7 << "606002317123456000000071"
                                            << "123456";
    QTest::newRow("8 characters, zebra") << 123456 << "60600231" << 1 << 7 << "606002311123456000000071"
                                         << "123456";
}

void TestTagForm::trayCodeParts()
{
    QFETCH(int, mailerId);
    QFETCH(QString, barcode10);
    QFETCH(int, zebra);
    QFETCH(int, serial);
    QFETCH(QString, code);
    QFETCH(QString, mailerText);
    TagCodes c;
    c.trayEntries = true;
    c.barcode10 = barcode10;
    mcont_label mcl;
    mcl.ZEBRA = uint8_t(zebra);
    TagCodeEnv env;
    env.insert = true;
    env.settingsMailerId = mailerId;
    env.assignSerial = [serial](const ImbRequestItem &) {
        ImbResponseItem a;
        a.IMBUID = serial;
        return std::vector<ImbResponseItem>{a};
    };
    BuildTrayCode(c, mcl, env);
    QCOMPARE(c.barcode24, code);
    // BuildTrayCode keeps the code in two places, the form's TagCodes and the record to be saved,
    // and the two must agree.
    QCOMPARE(mcl.LABELBARCODECHAR24, code);
    QCOMPARE(c.mailerIdText, mailerText);
    QCOMPARE(mcl.IMTBUID, serial);
    // The length of the mailer ID, 6 or 9, tells HumanReadable24 where to put the blanks: a
    // six-digit ID is set apart from the 000 behind it.
    QCOMPARE(c.humanReadable24, HumanReadable24(code, int(mailerText.size())));
}

void TestTagForm::typingTheComputedPartDropsTheMark()
{
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    // calc keeps the computed parts next to the typed ones. Comparing with it is how the form
    // notices that a user has typed the computed value again, which counts as no edit at all.
    const int64_t computed = f->codes.calc[2];
    f->setTrayPart(2, 55555);
    QVERIFY(f->codes.edited[2]);
    QCOMPARE(f->shownCode().mid(18, 5), QStringLiteral("55555"));
    f->setTrayPart(2, computed);
    QVERIFY(!f->codes.edited[2]);
    QCOMPARE(f->shownCode().mid(18, 5), QStringLiteral("%1").arg(computed, 5, 10, QLatin1Char('0')));
    // a typed part saves with the edit marker
    f->setTrayPart(0, 606002317);
    QVERIFY(f->ok());
    const mcont_label saved = b.tag("T", "000011");
    QCOMPARE(saved.RESERVED, QStringLiteral("E"));
    QVERIFY(saved.LABELBARCODECHAR24.startsWith("606002317"));
}

void TestTagForm::palletCodeFromTheService()
{
    Bench b;
    b.fx.ctx.imb.PRINTIMCB = 1;
    auto f = b.open(TagFormModel::Insert);
    TagFormModel::Hooks h = b.hooks();
    // Unlike the Bench's hook, this one sends a finished code for a pallet request, IMCL, which
    // the form has to take over unchanged. The tray request, IMTL, still gets a bare serial.
    h.assignSerial = [&b](const ImbRequestItem &r) {
        b.asked.push_back(r);
        ImbResponseItem a;
        a.IMBUID = 4321;
        if (r.IMBTYPE == "IMCL")
            a.LABELBARCODECHAR24 = "99M123456000000004321";
        return std::vector<ImbResponseItem>{a};
    };
    f->setHooks(h);
    // As long as the tag is a tray, this draws a tray serial; the change to P then sends a second
    // request, of type IMCL.
    f->acceptZipCode("606");
    f->setContainerType("P");
    QVERIFY(f->palletMode());
    QCOMPARE(b.asked.back().IMBTYPE, QStringLiteral("IMCL"));
    QCOMPARE(f->shownCode(), QStringLiteral("99M123456000000004321"));
    // The twelve places of the serial, 000000004321, are shown with dashes for the leading zeros.
    // UNIQUECONTAINERID gets the number without them.
    QCOMPARE(f->codes.humanReadable2, QStringLiteral("99  M  123456  --------4321"));
    QVERIFY(f->mcl.LABELBARCODECHAR10.isEmpty()); // put aside while a pallet
    QVERIFY(f->ok());
    const mcont_label saved = b.tag("P", "000011");
    QCOMPARE(saved.LABELBARCODECHAR24, QStringLiteral("99M123456000000004321"));
    QCOMPARE(saved.UNIQUECONTAINERID, QStringLiteral("4321"));
    f->close();
    // If anything was given back, it began with the tray serial that was of no more use once the
    // tag had become a pallet.
    QVERIFY(b.released.empty() || b.released.front().IMBTYPE == "IMTL");
}

void TestTagForm::countersGiveTheirNumbersOnlyToSavedTags_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

// When the service gives no answer, the form takes the number on offer in IMTBSERIAL. It only
// shows that number until the tag is saved: a save moves the counter on, a cancel leaves the same
// number for the next tag.
void TestTagForm::countersGiveTheirNumbersOnlyToSavedTags()
{
    QFETCH(bool, save);
    Bench b;
    AppContext &ctx = b.fx.ctx;
    ctx.glo.IMTBSERIAL = ctx.counters->OpenImtbCounter();
    QVERIFY(ctx.glo.IMTBSERIAL > 0);
    const int32_t offered = ctx.glo.IMTBSERIAL;
    auto f = b.open(TagFormModel::Insert);
    TagFormModel::Hooks h = b.hooks();
    h.assignSerial = [](const ImbRequestItem &) { return std::vector<ImbResponseItem>{}; }; // no service
    f->setHooks(h);
    f->acceptZipCode("606");
    QCOMPARE(f->mcl.IMTBUID, offered);
    QCOMPARE(f->shownCode().mid(18, 5), QStringLiteral("%1").arg(offered, 5, 10, QLatin1Char('0')));
    if (save) {
        QVERIFY(f->ok());
        QCOMPARE(b.tag("T", "000011").IMTBUID, offered);
        QVERIFY(ctx.glo.IMTBSERIAL != offered);
    } else {
        f->cancel();
        QCOMPARE(ctx.glo.IMTBSERIAL, offered);
    }
}

void TestTagForm::previousTagSeedsTheNext()
{
    Bench b;
    b.fx.ctx.glo.CONTINUOUS_INSERT = 1;
    b.fx.ctx.tco.DISPLAY_PREV_LABEL = 1;
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    f->setMailer("OTHER MAILER");
    QVERIFY(f->ok());
    // The saved tag's entries come back for the next one, but the container ID is always new;
    // otherwise the second save, for which nothing is typed, would be a duplicate.
    QCOMPARE(f->mcl.ZIPCODE, QStringLiteral("606"));
    QCOMPARE(f->mcl.MAILER, QStringLiteral("OTHER MAILER"));
    QVERIFY(f->destinationPrint.contains("CHICAGO"));
    QCOMPARE(f->mcl.CONTAINERID, QStringLiteral("000012"));
    QVERIFY(f->ok());
    // Ten from the job, the two saved ones and the row reserved for the third. The cancel removes
    // the last of these.
    QCOMPARE(b.job->MCL().count(), int64_t(13)); // two saved, one primed
    f->cancel();
    QCOMPARE(b.job->MCL().count(), int64_t(12));

    // and from one form to the next, through the caller's history
    TagHistory history;
    b.fx.ctx.glo.CONTINUOUS_INSERT = 0;
    {
        TagFormModel g(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
        g.setHooks(b.hooks());
        g.setHistory(&history);
        QVERIFY(g.open({}));
        g.acceptZipCode("100");
        QVERIFY(g.ok());
        g.close();
    }
    TagFormModel h(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    h.setHooks(b.hooks());
    h.setHistory(&history);
    QVERIFY(h.open({}));
    QCOMPARE(h.mcl.ZIPCODE, QStringLiteral("100"));
    // The history still holds the tag with ZIP code 100, but the setting decides whether a form
    // uses it.
    b.fx.ctx.tco.DISPLAY_PREV_LABEL = 0;
    TagFormModel k(b.fx.ctx, *b.job, b.tlg, TagFormModel::Insert);
    k.setHooks(b.hooks());
    k.setHistory(&history);
    QVERIFY(k.open({}));
    QVERIFY(k.mcl.ZIPCODE.isEmpty());
}

void TestTagForm::palletSerialText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("serial");
    // With an answer from the service, only the number behind the letters counts, and dashes fill
    // it up on the left: 1234 in twelve places is eight dashes and four digits. Without an answer
    // the text itself is kept, cut to its last characters: nine of ABCDP0001234 are DP0001234.
    QTest::newRow("answered, 12") << "ABCDP0001234" << 12 << true << "--------1234";
    QTest::newRow("answered, 9") << "ABCDP0001234" << 9 << true << "-----1234";
    QTest::newRow("no answer, 12") << "ABCDP0001234" << 12 << false << "ABCDP0001234";
    QTest::newRow("no answer, 9") << "ABCDP0001234" << 9 << false << "DP0001234";
    QTest::newRow("short pallet number") << "P0000042" << 12 << true << "----------42";
    QTest::newRow("a serial") << "000000012345" << 12 << true << "-------12345";
}

void TestTagForm::palletSerialText()
{
    QFETCH(QString, number);
    QFETCH(int, length);
    QFETCH(bool, answered);
    QFETCH(QString, serial);
    QCOMPARE(FormPalletSerialText(number, length, answered), serial);
}

void TestTagForm::barcode10Length_data()
{
    QTest::addColumn<bool>("intelligentMail");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("taken");
    // The tray code takes its first eight digits from this barcode and the ninth from a closing
    // pair or from ZEBRA, so nine characters fit neither way. A plain tray has no such code and
    // takes them.
    QTest::newRow("9 characters, tray mode") << true << "606002310" << false;
    QTest::newRow("8 characters") << true << "60600231" << true;
    QTest::newRow("10 characters") << true << "6060023101" << true;
    QTest::newRow("9 characters, plain tray") << false << "606002310" << true;
}

void TestTagForm::barcode10Length()
{
    QFETCH(bool, intelligentMail);
    QFETCH(QString, code);
    QFETCH(bool, taken);
    Bench b;
    b.fx.ctx.imb.PRINTIMTB = intelligentMail ? 1 : 0;
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    QCOMPARE(f->acceptBarcode10(code), taken);
    QCOMPARE(b.messagesWith("10-Digit Barcode must be 8 or 10 characters long only."), taken ? 0 : 1);
    if (taken && intelligentMail)
        QCOMPARE(f->shownCode().left(8), code.left(8));
}

void TestTagForm::failingListsShowOnceAndLeaveTheFormUsable()
{
    Bench b;
    // This object is declared before the form, so it outlives the form that reaches it through the
    // context.
    LabelingLists broken({QStringLiteral("/nonexistent"), {}});
    broken.initialize(TYPGQNLLINIT{}, 1);
    b.fx.ctx.lists = &broken;
    auto f = b.open(TagFormModel::Insert);
    QVERIFY(f);
    QVERIFY(f->errorLine.startsWith(QString::number(broken.lastErrNo()) + " "));
    QVERIFY(f->classes.empty());
    // Each entry asks the lists again, and each time they fail. The user may see at most one
    // message for all of that; the standing error is in errorLine, which begins with the error
    // number.
    f->acceptZipCode("606");
    f->acceptZipCode("607");
    f->acceptZipCode("608");
    QVERIFY(b.fx.messages.shown().size() <= 1);
    f->setContainerId("000099");
    // Without lists there are no label lines, yet a tag with an ID of its own can still be saved.
    QVERIFY(f->ok());
    QCOMPARE(b.job->MCL().count(), int64_t(11));
}

// The same sorting has two names: letters show it as Manual, flats as Nonautomated. A tag saved
// with the other word is put right when the form opens, and a word that is neither stays as it is.
void TestTagForm::presortWordFollowsClassAndType_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sortation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first class letters") << "First Class" << "Letters" << "Nonautomated" << "Manual";
    QTest::newRow("standard letters") << "Standard" << "Letters" << "Nonautomated" << "Manual";
    QTest::newRow("manual flats") << "First Class" << "Flats" << "Manual" << "Nonautomated";
    QTest::newRow("other") << "First Class" << "Flats" << "Presorted" << "Presorted";
}

void TestTagForm::presortWordFollowsClassAndType()
{
    QFETCH(QString, cls);
    QFETCH(QString, type);
    QFETCH(QString, sortation);
    QFETCH(QString, shown);
    Bench b;
    b.fx.ctx.lists = nullptr; // the word alone, not the lists' choice
    mcont_label tag = b.tag("T", "000001");
    tag.CLS = cls;
    tag.TYPE = type;
    tag.SORTATION = sortation;
    tag.LABELBARCODECHAR10 = "6060023101";
    // The altered tag is also written to the table, so the stored row and the record given to the
    // form say the same.
    b.job->MCL().updateRow(allRowsWithIds(b.job->MCL()).front().first, tag);
    auto f = b.open(TagFormModel::Change, tag);
    QCOMPARE(f->mcl.SORTATION, shown);
}

void TestTagForm::controlRulesFollowThePreparation()
{
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    f->mcl.SUBTYPE = "Carrier Route";
    // The test writes SUBTYPE straight into the record, which runs no rules. Setting the route
    // type makes the form work them out again; an empty type becomes C for a carrier route and is
    // cleared, together with the route number, for a preparation that has no routes.
    f->setRouteType(QString());
    QVERIFY(f->routeVisible());
    QCOMPARE(f->mcl.ROUTETYPE, QStringLiteral("C"));
    QVERIFY(f->routeNumberVisible());
    f->setRouteNumber("12");
    f->mcl.SUBTYPE = "5-Digit";
    f->setRouteType(QString());
    QVERIFY(!f->routeVisible());
    QVERIFY(f->mcl.ROUTETYPE.isEmpty());
    QVERIFY(f->mcl.ROUTENUMBER.isEmpty());
    // enclosed mail only for the drop shipments
    f->mcl.SORTATION = "Priority Drop Shipment";
    f->setRouteType(QString());
    QVERIFY(f->enclosedMailVisible());
    QVERIFY(!f->mailCodeDesc.isEmpty());
    QVERIFY(f->mcl.ENCLOSEDMAILCODE != 0);
    f->mcl.SORTATION = "Automated";
    f->setRouteType(QString());
    QCOMPARE(f->mcl.ENCLOSEDMAILCODE, uint8_t(0));
    QVERIFY(f->mailCodeDesc.isEmpty());
}

// The first row meets all the conditions and each further row breaks one of them: a ZIPTAG with a
// scheme, one that says off, another mail type, another preparation.
void TestTagForm::zipTagShowsOnlyForIrregularAdc_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("subtype");
    QTest::addColumn<QString>("zipTag");
    QTest::addColumn<bool>("shown");
    QTest::newRow("irregular ADC") << "Irregular" << "ADC" << "" << true;
    QTest::newRow("a scheme") << "Irregular" << "ADC" << "SCHEME 12" << false;
    QTest::newRow("off") << "Irregular" << "ADC" << "Zone off" << false;
    QTest::newRow("flats") << "Flats" << "ADC" << "" << false;
    QTest::newRow("3-digit") << "Irregular" << "3-Digit" << "" << false;
}

void TestTagForm::zipTagShowsOnlyForIrregularAdc()
{
    QFETCH(QString, type);
    QFETCH(QString, subtype);
    QFETCH(QString, zipTag);
    QFETCH(bool, shown);
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    f->mcl.CLS = "Standard";
    f->mcl.TYPE = type;
    f->mcl.SORTATION = "Nonautomated";
    f->mcl.SUBTYPE = subtype;
    f->mcl.ZIPTAG = zipTag;
    // zipTagVisible works from the record at the time of the call, so the fields can be set
    // directly without telling the form.
    QCOMPARE(f->zipTagVisible(), shown);
}

void TestTagForm::shortDestinationCodeWaitsForItsDigits()
{
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    // DIGITS of the lists' entry is the length a destination code must have. 60 is still short of
    // 3, so the form neither looks up nor complains; 606 is complete and fills the lines.
    QCOMPARE(f->cins.front().DIGITS, uint8_t(3));
    f->acceptZipCode("60");
    QVERIFY(f->destinationPrint.isEmpty());
    f->acceptZipCode("606");
    QVERIFY(f->destinationPrint.contains("CHICAGO"));
}

void TestTagForm::unknownDestinationOpensTheZipListingOnce()
{
    Bench b;
    b.fx.ctx.tco.DEF_PREPARATION = "5-Digit";
    auto f = b.open(TagFormModel::Insert);
    QCOMPARE(f->mcl.SUBTYPE, QStringLiteral("5-Digit"));
    QCOMPARE(f->destinationPrompt(), QStringLiteral("&Destination 5D Zip:"));
    // The hook reads answer by reference when it is called. While it is empty, the hook behaves
    // like a user who cancels the listing; set to a ZIP, like one who picks it.
    QString answer, startedAt;
    int picks = 0;
    TagFormModel::Hooks h = b.hooks();
    h.selectZip = [&](TYPQQNCININFO &, const QString &mailingZip, bool) {
        ++picks;
        startedAt = mailingZip;
        return answer;
    };
    f->setHooks(h);
    // cancelled: the lines stay empty, and nothing asks again
    f->acceptZipCode("60699");
    QCOMPARE(picks, 1);
    // The listing starts at the mailing ZIP from the settings, not at the unknown code that was
    // typed.
    QCOMPARE(startedAt, QStringLiteral("60601"));
    QVERIFY(f->destinationPrint.isEmpty());
    // picked: the lines come from the ZIP chosen
    answer = "60611";
    f->acceptZipCode("60698");
    QCOMPARE(picks, 2);
    // The picked ZIP replaces the typed 60698 in the tag, so the record and its lines belong
    // together.
    QCOMPARE(f->mcl.ZIPCODE, QStringLiteral("60611"));
    QVERIFY(f->destinationPrint.contains("CHICAGO"));
    QCOMPARE(b.fx.messages.shown().size(), size_t(0));
}

void TestTagForm::originLookupFillsTheOriginLine()
{
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    TagFormModel::Hooks h = b.hooks();
    h.selectZip = [](TYPQQNCININFO &row, const QString &, bool writeBack) {
        // Any request other than one for a city with write-back gets an empty answer, so the
        // checks below hold only if the form asks in just this way. The form builds its origin
        // line from the fields written into row.
        if (row.LLCSZRECORDTYPE != "CITY" || !writeBack)
            return QString();
        row.CITY = "CHICAGO";
        row.STATEID = "IL";
        row.ZIPCODE = "60602";
        return QStringLiteral("60602");
    };
    f->setHooks(h);
    f->originLookupButton();
    QCOMPARE(f->mcl.ORIGIN_ZIP, QStringLiteral("60602"));
    QCOMPARE(f->originPrint, QStringLiteral("CHICAGO IL 60602"));
    QCOMPARE(f->mcl.ORIGINPRINT, QStringLiteral("CHICAGO IL 60602"));
}

void TestTagForm::palletForThreeDigitConditionNIsRefused()
{
    Bench b;
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    if (f->cins.empty())
        QSKIP("no entry");
    // The entry is altered in place, since what counts is the condition of the form's current
    // entry at the moment the type is chosen. The refused pallet ends as type O, not as the tray
    // it was before.
    f->cins.front().CONDITION = "N";
    f->setContainerType("P");
    QCOMPARE(f->mcl.CONTAINERTYPE, QStringLiteral("O"));
    QCOMPARE(b.messagesWith("Container Type cannot be Pallet"), 1);
    QCOMPARE(b.fx.messages.shown().back().title, QStringLiteral("Pallets not allowed..."));
}

void TestTagForm::motherPalletContentsFollowTheKey()
{
    Bench b;
    const mcont_label mother = b.tag("M", "000010", "0002");
    auto f = b.open(TagFormModel::Change, mother);
    QVERIFY(f->palletTabVisible());
    // The contents are set by position: 0 is the field SACKS1, 8 is OTHER. They are kept in a row
    // of their own, with the same key as the tag.
    f->setPalletContents(0, 4);
    f->setPalletContents(8, 2);
    QVERIFY(f->ok());
    tagcontainer tcn;
    tcn.JOBID = JobFixture::jobId;
    tcn.SEGMENTID = "0002";
    tcn.CONTAINERTYPE = "M";
    tcn.CONTAINERID = "000010";
    QVERIFY(b.job->TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn));
    QCOMPARE(tcn.SACKS1, 4);
    QCOMPARE(tcn.OTHER, 2);
    // a new container ID moves the row
    auto g = b.open(TagFormModel::Change, b.tag("M", "000010", "0002"));
    QCOMPARE(g->palletContents[0], 4);
    g->setContainerId("000020");
    QVERIFY(g->ok());
    // fetch takes its key from the record passed in, so this still looks for 000010. The row has
    // to move along with the tag, or the contents would stay under an ID that no mother pallet
    // has.
    QVERIFY(!b.job->TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn));
    tcn.CONTAINERID = "000020";
    QVERIFY(b.job->TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn));
    // a type other than mother pallet removes it
    auto h = b.open(TagFormModel::Change, b.tag("M", "000020", "0002"));
    h->setContainerType("P");
    QVERIFY(h->ok());
    QCOMPARE(b.job->TCN().count(), int64_t(0));
}

void TestTagForm::previewDrawsWhatPrints_data()
{
    QTest::addColumn<bool>("intelligentMail");
    QTest::addColumn<QString>("symbology");
    QTest::newRow("plain tray") << false << "Code25Interleaved";
    QTest::newRow("intelligent mail tray") << true << "Code128";
}

void TestTagForm::previewDrawsWhatPrints()
{
    QFETCH(bool, intelligentMail);
    QFETCH(QString, symbology);
    Bench b;
    AppContext &ctx = b.fx.ctx;
    ctx.imb.PRINTIMTB = intelligentMail ? 1 : 0;
    // The printer resolution in the settings and the one passed to RenderTagPreview are both 300.
    ctx.tco.LTRAYPRINTERRESOLUTION = 300;
    ctx.tco.RIMTL_XDIM = 15;
    // Drawing a barcode needs the service. The Bench holds it, so it stays up until the test ends.
    b.barcodes = b.fx.startBarcodes();
    auto f = b.open(TagFormModel::Insert);
    f->acceptZipCode("606");
    const TagPreview p = RenderTagPreview(*f, 300);
    QCOMPARE(p.spec.symbology, symbology);
    QVERIFY(p.barcodeDrawn);
    QVERIFY(!p.image.isNull());
    const QString file = b.fx.dataFolder() + "preview.png";
    QVERIFY(p.image.save(file));
    const QStringList read = decodeBarcodeImage(file);
    // The decoder is an outside tool. If it reads nothing the test is skipped, but a code it does
    // read has to be the one the form shows.
    if (read.isEmpty())
        QSKIP("zbarimg read nothing");
    QVERIFY2(read.contains(f->shownCode()), qPrintable(read.join(",") + " / " + f->shownCode()));
}

void TestTagForm::printedTagDecodesToTheCodeShown()
{
    Bench b;
    AppContext &ctx = b.fx.ctx;
    b.fx.trayPrintSettings();
    b.barcodes = b.fx.startBarcodes();
    const QString pdf = b.fx.dataFolder() + "form.pdf";
    b.fx.devices.setPath(pdf);

    auto f = std::make_unique<TagFormModel>(ctx, *b.job, b.tlg, TagFormModel::Insert);
    TagFormModel::Hooks h = b.hooks();
    // An empty hook makes the form use the program's printing, which writes to the PDF path set
    // above. Bench::open() is not used because it would put the Bench's printTag in place.
    h.printTag = {}; // the program's printing
    f->setHooks(h);
    QVERIFY(f->open({}));
    f->acceptZipCode("606");
    const QString shown = f->shownCode();
    QCOMPARE(shown.size(), 24);
    QVERIFY(f->ok(true));
    f->close();
    QVERIFY(QFile::exists(pdf));
    const QStringList codes = PdfBarcodes(pdf);
    if (codes.isEmpty())
        QSKIP("no barcode read back");
    QVERIFY2(codes.contains(shown), qPrintable(codes.join(",") + " / " + shown));
    const mcont_label saved = b.tag("T", "000011");
    // Printing sets TAG to 2, where a tag that is only marked has 1. Saving and printing both
    // write to the segment, but the tag may raise the total only once, from 6 to 7.
    QCOMPARE(saved.TAG, uint8_t(2));
    QCOMPARE(saved.LABELBARCODECHAR24, shown);
    // counted once as a tag, once as printed
    QCOMPARE(b.segment("0001").TOTAL_PCS, 7);
    QCOMPARE(b.segment("0001").PCS_MAILED, 2);
}

void TestTagForm::mailListsShowNdcAndKeepOrder()
{
    Bench b;
    std::vector<QRESULTMAILSORT> sorts;
    // No row has this position, so the check further down shows that the filler has set it.
    int selected = -2;
    QVERIFY(FillMailSortList(*b.lists, sorts, "Automated", "Letters", "First Class", false, 0, &selected) > 0);
    for (size_t i = 1; i < sorts.size(); ++i)
        QVERIFY(text::compareKey(sorts[i - 1].SORTATION, sorts[i].SORTATION) <= 0);
    QCOMPARE(sorts[size_t(selected)].SORTATION, QStringLiteral("Automated"));
    // a value not listed selects the first row
    FillMailSortList(*b.lists, sorts, "Nothing", "Letters", "First Class", false, 0, &selected);
    QCOMPARE(selected, 0);
    // every preparation that the lists write with BMC shows NDC
    std::vector<QRESULTMAILSUBTYPE> subs;
    int n = 0;
    // Goes down the lists the way the form does: each class gives its types, each type its
    // sortations, each sortation its preparations. Each choice narrows the next list.
    for (const char *cls : {"Standard", "Periodicals", "Package Services"}) {
        std::vector<QRESULTMAILTYPE> types;
        FillMailTypeList(*b.lists, types, QString(), cls, true);
        for (const QRESULTMAILTYPE &t : types) {
            std::vector<QRESULTMAILSORT> ss;
            FillMailSortList(*b.lists, ss, QString(), t.TYPE, cls, true, 1);
            for (const QRESULTMAILSORT &s : ss) {
                QVERIFY(!s.SORTATION.contains("BMC"));
                FillMailSubTypeList(*b.lists, subs, QString(), s.SORTATION, t.TYPE, cls, true, 1);
                for (const QRESULTMAILSUBTYPE &u : subs) {
                    QVERIFY(!u.SUBTYPE.contains("BMC"));
                    n += u.SUBTYPE.contains("NDC") ? 1 : 0;
                }
            }
        }
    }
    // The checks for BMC would also pass on empty lists; this one makes sure that preparations
    // were read and that some were renamed.
    QVERIFY(n > 0);
}

void TestTagForm::classListKeepsRowsWhenListsFail()
{
    Bench b;
    std::vector<QRESULTMAILCLASS> classes;
    QVERIFY(FillMailClassList(*b.lists, classes, "First Class", false) > 0);
    const size_t rows = classes.size();
    LabelingLists broken({QStringLiteral("/nonexistent"), {}});
    broken.initialize(TYPGQNLLINIT{}, 1);
    // The two fillers treat a failure differently. The class list keeps the rows it had and
    // returns their number, whereas the type list below is emptied, returns 0 and sets the
    // selection to -1.
    QCOMPARE(FillMailClassList(broken, classes, "First Class", false), int32_t(rows));
    std::vector<QRESULTMAILTYPE> types{{"X", "Y", 1}};
    int selected = 5;
    QCOMPARE(FillMailTypeList(broken, types, "X", "Y", false, &selected), 0);
    QVERIFY(types.empty());
    QCOMPARE(selected, -1);
}

void TestTagForm::zipListingRules()
{
    Bench b;
    TYPQQNCININFO row;
    row.LLCSZRECORDTYPE = "CITY";
    row.STATEID = "IL";
    row.ZIPKEY = "60611";
    const TYPQQNCININFO before = row;
    // The last argument is the write-back: with false, the listing leaves the caller's row alone
    // and select() only returns the ZIP. The row's own ZIPKEY decides which line is current at the
    // start.
    ZipListing z(b.lists.get(), &b.fx.messages, row, "60601", false);
    z.open();
    QVERIFY(!z.postOfficeList());
    QVERIFY(!z.states().empty());
    QCOMPARE(z.selectedState(), QStringLiteral("IL"));
    QVERIFY(!z.zips().empty());
    QCOMPARE(z.zips()[size_t(z.current())].ZIPKEY, QStringLiteral("60611"));
    // one row per record type and ZIP key, in that order
    for (size_t i = 1; i < z.zips().size(); ++i)
        QVERIFY(text::compareKey(z.zips()[i - 1].ZIPKEY, z.zips()[i].ZIPKEY) < 0);
    // the locator starts at the row's ZIP; a sixth digit is lost
    QCOMPARE(z.locator(), QStringLiteral("60611"));
    for (int i = 0; i < 5; ++i)
        z.backspace();
    // Six digits go into a locator of five: 60602 stays and the last 0 is dropped.
    for (QChar d : QStringLiteral("606020"))
        z.typeDigit(d);
    QCOMPARE(z.locator(), QStringLiteral("60602"));
    // Backspace on nothing leaves nothing
    for (int i = 0; i < 7; ++i)
        z.backspace();
    QCOMPARE(z.locator(), QString());
    z.typeDigit('6');
    z.typeDigit('0');
    z.typeDigit('6');
    z.typeDigit('0');
    z.typeDigit('2');
    // Typing has moved the current line from 60611 to the ZIP typed, and select() returns the line
    // it stands on.
    QCOMPARE(z.select(), QStringLiteral("60602"));
    // without write back the caller's row stays as it was
    QCOMPARE(row.CITY, before.CITY);
    ZipListing w(b.lists.get(), &b.fx.messages, row, "60601", true);
    w.open();
    // The first listing wrote nothing back, so row still holds 60611 and the second one starts
    // there again. This time select() also fills the caller's row, which gives it the city.
    QCOMPARE(w.select(), QStringLiteral("60611"));
    QCOMPARE(text::clip(row.CITY), QStringLiteral("CHICAGO"));
    QCOMPARE(b.fx.messages.shown().size(), size_t(0));
}

void TestTagForm::zipListingPostOfficeHasNoStates()
{
    Bench b;
    TYPQQNCININFO row;
    row.LLCSZRECORDTYPE = "L201A";
    ZipListing z(b.lists.get(), &b.fx.messages, row, "60601", false);
    QVERIFY(z.postOfficeList());
    QCOMPARE(z.tabCaption(), QStringLiteral("PO of Mailing Zip: 60601"));
    // Record types are compared with regard to case, so this spelling is no post office list.
    row.LLCSZRECORDTYPE = "L201a";
    ZipListing lower(b.lists.get(), &b.fx.messages, row, "60601", false);
    QVERIFY(!lower.postOfficeList());
    // no rows: one message naming the record type
    TYPQQNCININFO none;
    none.LLCSZRECORDTYPE = "NOSUCH";
    ZipListing empty(b.lists.get(), &b.fx.messages, none, "60601", false);
    empty.chooseState("IL");
    QVERIFY(empty.zips().empty());
    QCOMPARE(b.fx.messages.shown().size(), size_t(1));
    QCOMPARE(b.fx.messages.shown().front().title, QStringLiteral("Error No ZIPS found..."));
    QVERIFY(b.fx.messages.shown().front().text.contains("|RecordType: NOSUCH"));
    // With no line to stand on, select() returns an empty text, the same answer as a cancelled
    // listing.
    QCOMPARE(empty.select(), QString());
}

QTEST_MAIN(TestTagForm)
#include "test_tagform.moc"
