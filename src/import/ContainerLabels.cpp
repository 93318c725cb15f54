/*
 * Turns the container label records of an import into tag rows of the job, and counts labels per
 * segment and per container type. mapLabel builds a tag from its record and from data that begin
 * prepares and that then stays fixed; takeLabel numbers, counts, looks up and writes the tags in
 * input order. Newer versions run mapLabel on the mapper's threads, while old versions run both in
 * turn on the stage's thread, because a label may need the container before it. The counts stay in
 * memory until finish has taken the last label and settled the writer, and only then reach their
 * tables.
 */
#include "import/ContainerLabels.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/containers/LabelLines.h"
#include "core/dictionary/GlobalTables.h"
#include "core/dictionary/JobTables.h"
#include "core/jobs/JobFile.h"
#include "core/services/LabelingListService.h"
#include "import/ChunkMapper.h"
#include "import/ColumnMap.h"
#include "import/ContainerSummary.h"
#include "import/ContainerTree.h"
#include "import/ImportTables.h"
#include "import/ImportWriter.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <QHash>

#include <unordered_map>
#include <vector>

namespace {

using V = MailDatVersion;


QString leftAligned(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// Keys compare as the tables' keys do: without case and trailing blanks.
QString keyPart(const QString &s) { return text::clip(s).toUpper(); }

// The ZIP at the end of a destination line: its trailing digits, at most five.
QString trailingZip(const QString &line)
{
    const QString c = text::clip(line);
    qsizetype i = c.size();
    // Stops at the fifth digit or at the first other character: "CHICAGO IL 606" gives "606", and
    // a line that ends in a letter gives an empty string.
    while (i > 0 && c.size() - i < 5 && c.at(i - 1).isDigit())
        --i;
    return c.mid(i);
}

// Where the label reader of a new version finds its zebra mark.
struct CsmZebra {
    int column = 0;   // 0: from the derived barcode
    char mark = 0;
};

// The column and the character of the mark both depend on the version. Column 0 tells readCsm to
// take the mark from the barcode it builds; versions not listed fall through to the last line.
CsmZebra csmZebra(MailDatVersion v)
{
    if (versionRange(V::V14_2, V::V26_1).contains(v))
        return {0, '1'};
    if (versionRange(V::V11_2, V::V14_1).contains(v))
        return {438, '1'};
    if (v == V::V11_1)
        return {423, '1'};
    if (v == V::V09_1)
        return {421, '1'};
    if (versionRange(V::V08_1, V::V08_2).contains(v))
        return {314, 'Z'};
    return {299, 'Z'};
}

bool hasCsmLabels(MailDatVersion v) { return versionRange(V::V05_1, V::V26_1).contains(v); }

class ContainerLabelsStage : public JobTableStage {
public:
    int number() const override { return 7; }
    MailDatFile input(const ImportState &state) const override
    {
        return IsOldMailDatVersion(state.version) ? MailDatFile::CLR : MailDatFile::CSM;
    }
    bool begin(ImportState &state) override;
    bool step(ImportState &state, std::string_view record) override;
    bool finish(ImportState &state) override;
    bool settle(ImportState &state) override
    {
        mapper_.discard();   // the run stopped, or finish took every label
        ImportWriter &writer = ImportWriter::of(state);
        if (writer.settle())
            return true;
        state.fail(writer.failure());
        return false;
    }

private:
    storage::TableCore &output(JobFile &job) const override { return job.MCL(); }
    // Holds the row id beside the record, so that finish can update the segment in place; touched
    // keeps segments without labels from being rewritten.
    struct Segment {
        int64_t row = 0;
        msegment rec;
        bool touched = false;
    };
    struct CinAnswer {
        QString zipTag;
        int zebra; // -1: left as it was
    };
    // A label as mapped from its record alone, before what depends on the
    // labels before it.
    struct Label {
        // The mapper reuses these items from chunk to chunk, so mapLabel has to set every member
        // again for each record.
        mcont_label mcl;
        int32_t pieces = 0;
        int segment = -1;   // into segments_
    };
    // The segment found last, per thread that maps.
    struct SegmentCache {
        QString job, segment;
        int index = -1;
        bool set = false;
    };
    // Both pointers are null for newer versions, whose labels are mapped without regard to their
    // order.
    struct Previous {   // the container of the label before (old versions)
        const QString *id, *type;
    };

    // Const because several threads run it at once: it may write only to the label, the cache and
    // its own thread's data.
    void mapLabel(std::string_view record, Label &label, SegmentCache &cache, const LabelLineEnv &env,
                  const Previous &previous) const;
    bool takeLabel(ImportState &state, Label &label);
    void readCsm(std::string_view record, mcont_label &mcl) const;
    void readClr(std::string_view record, mcont_label &mcl) const;
    int segmentFor(SegmentCache &cache, const QString &job, const QString &segment) const;
    void lookupCin(ImportState &state, mcont_label &mcl);
    QString actCode(ImportState &state, const QString &zip);
    const ContainerTreeEntry *motherPallet(const QString &job, const QString &containerId) const;

    // Read by the threads that map; unchanged from begin to finish.
    bool old_ = false;
    bool levelList_ = false;
    MailDatVersion version_ = MailDatVersion::Other;
    CsmZebra zebra_;
    taglog tlg_;
    tagsetup tco_;
    QString deliveryDay_;
    std::shared_ptr<ContainerTreeQueue> tree_;
    std::vector<msegment> segmentView_;   // the segments as read, not counted
    QHash<QString, size_t> segmentIndex_;

    // The stage's own thread.
    ChunkMapper<Label> mapper_;
    Label label_;   // an old version's label: mapped and taken in turn
    SegmentCache segmentCache_;
    std::vector<Segment> segments_;
    QString lastCountJob_, lastCountSegment_, lastCountType_;
    // size_t(-1) means that no label has been counted yet, so the lastCount texts aren't compared.
    size_t lastCount_ = size_t(-1);
    std::vector<tagsegment> tagCounts_;
    QHash<QString, size_t> tagCountIndex_;
    QHash<QString, CinAnswer> cinCache_;
    QString cinKey_;
    QHash<QString, QString> actCache_;
    ActLookupState actState_;
    // Stands in for the segment of a label that has none, so mapLabel can read its fields without
    // a test.
    msegment blankSegment_;
};

bool ContainerLabelsStage::begin(ImportState &state)
{
    // Waits for chunks still being mapped, since the lines below replace the data that mapLabel
    // reads.
    mapper_.discard();
    old_ = IsOldMailDatVersion(state.version);
    levelList_ = MatchesLevelList(state.version);
    version_ = state.versionIndex;
    zebra_ = csmZebra(state.versionIndex);
    // The settings are copied into the stage, so the mapping threads don't reach into the context
    // while the import runs.
    tco_ = state.ctx ? state.ctx->tco : tagsetup();
    deliveryDay_ = state.ctx ? state.ctx->glo.DELIVERYDAY : QString();
    tree_ = state.containerTree;
    // the job record as the user confirmed it in the job form
    if (state.tlg) {
        tlg_ = *state.tlg;
    } else {
        tlg_ = taglog();
        tlg_.IMPORTED = 1;
    }
    state.labelCount = 0;
    state.pieces = 0;
    state.previousContainerId.clear();
    state.previousContainerType.clear();
    if (!sealSummaryIndex(state))   // sealed by the summary stage unless it was left out
        return false;

    // The job's segments, the first of each key in key order.
    segments_.clear();
    segmentView_.clear();
    segmentIndex_.clear();
    segmentCache_ = SegmentCache();
    lastCount_ = size_t(-1);
    if (state.job) {
        auto cursor = state.job->MDS().inFileOrder();
        Segment s;
        while (cursor.next(s.rec)) {
            s.row = cursor.rowId();
            const QString key = keyPart(s.rec.JOB_ID) + QLatin1Char('|') + keyPart(s.rec.SEGMENT_ID);
            // A later segment with the same key is ignored. segments_ and segmentView_ grow
            // together, so one index serves both.
            if (!segmentIndex_.contains(key)) {
                segmentIndex_.insert(key, segments_.size());
                segments_.push_back(s);
                // This second copy isn't changed by the counting in takeLabel, which lets other
                // threads read it without a lock.
                segmentView_.push_back(s.rec);
            }
        }
        // The loop ends in the same way at the end of the table and on a read error; only this
        // test tells them apart.
        if (cursor.failed()) {
            state.fail(QStringLiteral("Error reading the segments of the job: ") + state.job->MDS().lastError().text);
            return false;
        }
    }
    tagCounts_.clear();
    tagCountIndex_.clear();
    cinCache_.clear();
    actCache_.clear();
    actState_ = ActLookupState();
    // the summary's keys, built on the writer's thread while the first labels
    // are mapped; the labels waiting meanwhile share a budget with the
    // summary index, so a million containers stay under 200 MB
    if (state.summaryKeysPending && state.job) {
        state.summaryKeysPending = false;
        ImportWriter &writer = ImportWriter::of(state);
        const size_t index = state.containerTree ? state.containerTree->summaries.heldBytes() : 0;
        constexpr size_t kBudget = size_t(64) << 20, kLeast = size_t(4) << 20;
        // An index of 20 MiB leaves 44 MiB for waiting labels; from 60 MiB upward the floor of 4
        // MiB applies, so the writer still gets some room.
        writer.setRunAhead(index + kLeast < kBudget ? kBudget - index : kLeast);
        if (!writer.post([&state](const storage::StoredRow &) { return buildKeysFailure(state, state.job->MDC()); })) {
            state.fail(writer.failure());
            return false;
        }
    }
    if (!old_)
        mapper_.start([this](const RecordChunk &chunk, std::vector<Label> &labels) {
            // Each chunk has a cache of its own, so no two threads write to the same one.
            SegmentCache cache;
            const LabelLineEnv env{tco_, tlg_, deliveryDay_};
            for (size_t i = 0; i < chunk.size(); ++i)
                mapLabel(chunk.record(i), labels[i], cache, env, Previous{nullptr, nullptr});
        });
    return true;
}

// Neighbouring labels mostly share a segment, so the last answer is kept, including -1 for a
// segment that isn't there. The quick test compares the texts as they stand; a difference in case
// only costs a look-up and leads to the same index.
int ContainerLabelsStage::segmentFor(SegmentCache &cache, const QString &job, const QString &segment) const
{
    if (cache.set && job == cache.job && segment == cache.segment)
        return cache.index;
    cache.job = job;
    cache.segment = segment;
    cache.set = true;
    const QString key = keyPart(job) + QLatin1Char('|') + keyPart(segment);
    auto it = segmentIndex_.constFind(key);
    cache.index = it == segmentIndex_.constEnd() ? -1 : int(*it);
    return cache.index;
}

// Null means either that the tree has no such container or that it isn't a mother pallet; callers
// treat both alike.
const ContainerTreeEntry *ContainerLabelsStage::motherPallet(const QString &job, const QString &containerId) const
{
    if (!tree_)
        return nullptr;
    const ContainerTreeEntry *e = tree_->find(job, containerId);
    return e && e->ISMOTHERPALLET == 1 ? e : nullptr;
}

void ContainerLabelsStage::readCsm(std::string_view record, mcont_label &mcl) const
{
    const MailDatVersion v = version_;
    if (!hasCsmLabels(v))
        return; // a new code outside the list: nothing from the record
    // From V11_1 on the sack test sees columns 13 and 14 together, before that column 13 alone.
    // The type stored below is still a single letter.
    const bool twoTypeColumns = versionRange(V::V11_1, V::V26_1).contains(v);
    const std::string_view typeCols = mdcol::cols(record, 13, twoTypeColumns ? 14 : 13);
    const bool sack = IsSackType(QString::fromLatin1(typeCols.data(), qsizetype(typeCols.size())));
    // The map has to run before the mother pallet test, which needs the JOBID and CONTAINERID it
    // fills. A mother pallet becomes "M" even when its columns say sack.
    containerLabelCsmMap().apply(v, record, mcl);
    if (motherPallet(mcl.JOBID, mcl.CONTAINERID))
        mcl.CONTAINERTYPE = QStringLiteral("M");
    else
        mcl.CONTAINERTYPE = sack ? QStringLiteral("S") : mdcol::text(mdcol::cols(record, 13, 13));

    if (zebra_.column == 0) {
        // the 10-character barcode made from the 24-digit one
        const QString bc24 = mcl.LABELBARCODECHAR24;
        if (!text::isBlank(bc24)) {
            // The ninth character moves to the tenth place behind a '0': "123456781" becomes
            // "1234567801", which also sets ZEBRA. Padding to nine makes sure that at(8) exists
            // for a short barcode. With a blank source, the barcode fields and ZEBRA keep what the
            // map left.
            const QString padded = bc24.leftJustified(9, QLatin1Char(' '));
            mcl.LABELBARCODECHAR10 = padded.left(8) + QLatin1Char('0') + padded.at(8);
            mcl.CONTBARCODE = mcl.LABELBARCODECHAR10;
            mcl.ZEBRA = mcl.LABELBARCODECHAR10.size() >= 10 && mcl.LABELBARCODECHAR10.at(9) == QLatin1Char('1');
        }
    } else {
        mcl.ZEBRA = mdcol::col(record, zebra_.column) == zebra_.mark ? 1 : 0;
    }
}

void ContainerLabelsStage::readClr(std::string_view record, mcont_label &mcl) const
{
    const MailDatVersion v = version_;
    containerLabelClrMap().apply(v, record, mcl);
    // The mark is a 'B' in all CLR versions, but its column moves; 201 holds for those not named
    // below.
    int zebraColumn = 201;
    if (v == V::V02_1 || v == V::V02_2)
        zebraColumn = 195;
    else if (v == V::V00_1)
        zebraColumn = 185;
    mcl.ZEBRA = mdcol::col(record, zebraColumn) == 'B' ? 1 : 0;

    if (v == V::V00_1 || v == V::V02_1 || v == V::V02_2) {
        // segment and type from the container's first summary record
        const ContainerSummaryEntry *s = tree_ ? tree_->summaries.findByContainer(mcl.JOBID, mcl.CONTAINERID) : nullptr;
        // Replaces whatever the map put there, and has to happen here because mapLabel looks up
        // the segment right after this method. Without a summary both segment and type end up
        // empty.
        mcl.SEGMENTID = s ? s->SEGMENT_ID() : QString();
        if (motherPallet(mcl.JOBID, mcl.CONTAINERID))
            mcl.CONTAINERTYPE = QStringLiteral("M");
        else
            mcl.CONTAINERTYPE = s ? s->CONTAINER_TYPE() : QString();
    }
}

void ContainerLabelsStage::lookupCin(ImportState &state, mcont_label &mcl)
{
    LabelingLists *lists = state.ctx ? state.ctx->lists : nullptr;
    QString &key = cinKey_;
    key.truncate(0);   // keeps its capacity
    for (const QString *part : {&mcl.CLS, &mcl.TYPE, &mcl.SORTATION, &mcl.SUBTYPE, &mcl.ORIGIN_ZIP, &mcl.ZIPCODE}) {
        key += *part;
        key += QLatin1Char('|');
    }
    // Only pallet or not goes into the key, so container types on the same side share one cached
    // answer.
    key += IsPalletType(mcl.CONTAINERTYPE) ? QLatin1Char('P') : QLatin1Char('-');
    auto it = cinCache_.constFind(key);
    if (it == cinCache_.constEnd()) {
        // the lookup reads only these fields and writes only the ZIP tag and zebra mark
        mcont_label probe;
        probe.CLS = mcl.CLS;
        probe.TYPE = mcl.TYPE;
        probe.SORTATION = mcl.SORTATION;
        probe.SUBTYPE = mcl.SUBTYPE;
        probe.CONTAINERTYPE = mcl.CONTAINERTYPE;
        probe.ZIPCODE = mcl.ZIPCODE;
        probe.ORIGIN_ZIP = mcl.ORIGIN_ZIP;
        probe.ZEBRA = 2;
        LookupContainerCIN(probe, lists);
        // The mark is otherwise 0 or 1, so a probe that still holds 2 shows that the look-up
        // didn't set it. It is cached as -1, and the label then keeps the mark read from its
        // record.
        it = cinCache_.insert(key, CinAnswer{probe.ZIPTAG, probe.ZEBRA == 2 ? -1 : int(probe.ZEBRA)});
    }
    mcl.ZIPTAG = it->zipTag;
    if (it->zebra >= 0)
        mcl.ZEBRA = uint8_t(it->zebra);
}

QString ContainerLabelsStage::actCode(ImportState &state, const QString &zip)
{
    if (!state.ctx)
        return {};
    // The answer is kept per three-digit prefix, so 60607 and 60614 cost one look-up between them.
    const QString zip3 = zip.left(3);
    auto it = actCache_.constFind(zip3);
    if (it == actCache_.constEnd())
        it = actCache_.insert(zip3, LookupActCode(*state.ctx, zip3, &actState_));
    return *it;
}

// Works in order of dependence: the record's columns, then the segment, then the summary found
// with that segment, and last the printed lines made from all three. Whatever needs a count, a
// message or a write is left to takeLabel.
void ContainerLabelsStage::mapLabel(std::string_view record, Label &label, SegmentCache &cache,
                                    const LabelLineEnv &env, const Previous &previous) const
{
    mcont_label &mcl = label.mcl;
    // The record still holds an earlier label; a field without a column in this version would
    // otherwise show that label's value.
    mcont_label::layout().clearKeeping(mcl);
    if (old_)
        readClr(record, mcl);
    else
        readCsm(record, mcl);
    label.segment = segmentFor(cache, mcl.JOBID, mcl.SEGMENTID);
    const msegment &mds = label.segment >= 0 ? segmentView_[size_t(label.segment)] : blankSegment_;

    // the container's summary record, looked up from a cleared record
    QString sumType = mcl.CONTAINERTYPE;
    QString sumId = mcl.CONTAINERID;
    // "M" may have been set by readClr and needn't be the type the summary is filed under, so the
    // search type is worked out again. If neither branch finds a better one, the label's own type
    // and id are used.
    if (old_ && mcl.CONTAINERTYPE == QLatin1String("M")) {
        if (levelList_) {
            // looked up as stage 4 stored it: a pallet with children as "M"
            if (const ContainerTreeEntry *e = motherPallet(mcl.JOBID, mcl.CONTAINERID)) {
                const QString treeType = e->CONTAINERTYPE.toString();
                sumType = IsPalletType(treeType) ? QStringLiteral("M") : treeType;
            }
        } else if (previous.id && previous.type) {
            // The id is replaced too, so ZIP and pieces come from the container of the label
            // before. On the first label both are empty, as begin cleared them.
            sumType = *previous.type;
            sumId = *previous.id;
        }
    }
    thread_local mcont_summary mdc;   // filled anew for every label, its texts' buffers kept
    mcont_summary::layout().clearKeeping(mdc);
    // When nothing is found, mdc stays cleared, so the ENTRY_POINT reads further down give empty
    // text and not the previous label's.
    const ContainerSummaryEntry *sum = tree_ ? tree_->summaries.find(mcl.JOBID, mcl.SEGMENTID, sumType, sumId) : nullptr;
    if (sum) {
        sum->toRecord(mdc);
        mcl.ZIPCODE = mdc.CONTAINER_DEST_ZIP.left(5);
        mcl.DESTZIP = mcl.ZIPCODE;
        label.pieces = mdc.PIECES;
        mcl.DISPLAYCONTAINERID = (!old_ || levelList_) ? mdc.DISPLAYCONTAINERID : mcl.CONTAINERID;
        // Other container types keep the unique id that the record gave them, if any.
        if (IsPalletType(mdc.CONTAINER_TYPE))
            mcl.UNIQUECONTAINERID = mdc.UNIQUE_CONTAINER_ID;
    } else {
        // no pieces carried over from the tag before
        label.pieces = 0;
        if (!text::isBlank(mcl.DESTLINE1)) {
            mcl.DISPLAYCONTAINERID = mcl.CONTAINERID;
            if (!text::isBlank(mcl.DESTLINE2)) {
                // With a second destination line the ZIP is expected at its start: "  60607-1234"
                // gives "60607". Otherwise it is taken from the end of the first line.
                mcl.ZIPCODE = leftAligned(mcl.DESTLINE2).left(5);
                mcl.DESTZIP = mcl.ZIPCODE;
            } else {
                mcl.DESTZIP = trailingZip(mcl.DESTLINE1);
                mcl.ZIPCODE = mcl.DESTZIP;
            }
        }
    }

    if (text::isBlank(mcl.DESTINATIONPRINT))
        mcl.DESTINATIONPRINT = mcl.DESTLINE1;
    if (!old_)
        mcl.CONTENTS1 = BMCtoNDC(mcl.CONTENTS1).left(30);
    mcl.CONTENTPRINT = mcl.CONTENTS1;

    const tagsetup &tco = tco_;
    if (!old_) {
        const QString vfZip = text::clip(mds.VERIFICATIONFACILITYZIP);
        // The verification facility's ZIP goes before the summary's entry point; the clipped copy
        // serves to see whether there is one.
        mcl.ORIGIN_ZIP = (!vfZip.isEmpty() ? mds.VERIFICATIONFACILITYZIP : mdc.ENTRY_POINT).left(5);
        if (!text::isBlank(mcl.ENTRYPNTLINE)) {
            mcl.ORIGINPRINT = mcl.ENTRYPNTLINE;
        } else if (!text::isBlank(mds.VERIFICATIONFACILITY)) {
            const QString facility = text::clip(mds.VERIFICATIONFACILITY);
            QString origin = facility + QLatin1Char(' ') + vfZip.left(5);
            // Facility CHICAGO with ZIP 606071234 gives "CHICAGO 60607-1234". A name of 30
            // characters or more gets the five digits only.
            if (vfZip.size() == 9 && facility.size() < 30)
                origin += QLatin1Char('-') + vfZip.mid(5, 4);
            mcl.ORIGINPRINT = origin;
        } else {
            mcl.ORIGINPRINT = tco.ORIGIN_CITY;
        }
    } else {
        mcl.ORIGINPRINT = !text::isBlank(mcl.ENTRYPNTLINE) ? mcl.ENTRYPNTLINE : tco.ORIGIN_CITY;
        mcl.ORIGIN_ZIP = mdc.ENTRY_POINT.left(5);
    }

    mcl.BARCODEPRINT = mcl.CONTBARCODE.left(10);
    mcl.MAILER = tco.MAILER;
    // Takes both the segment and the summary record, so it has to follow the two look-ups above.
    SetLabelClassTexts(mcl, mds, mdc);
    if (tco.EXTRANEOUSOVERRIDE)
        mcl.EXTRANEOUSPRINT = mcl.USERINFO;
    else
        BuildExtraneousLine(mcl, label.pieces, 0, env);
}

// Runs on the stage's own thread, one label at a time in input order, which the numbering and the
// shared counts rely on. Returning false makes the mapper stop taking labels.
bool ContainerLabelsStage::takeLabel(ImportState &state, Label &label)
{
    mcont_label &mcl = label.mcl;
    ++state.labelCount;
    mcl.SYSID = state.labelCount;
    state.pieces = label.pieces;

    // segment counter
    if (label.segment >= 0) {
        Segment &seg = segments_[size_t(label.segment)];
        // Goes up by one for each label, whatever its number of pieces. Only segments_ may change
        // here, as the mapping threads can be reading segmentView_.
        ++seg.rec.TOTAL_PCS;
        seg.touched = true;
    }

    // tags per segment and type
    if (lastCount_ != size_t(-1) && mcl.JOBID == lastCountJob_ && mcl.SEGMENTID == lastCountSegment_
        && mcl.CONTAINERTYPE == lastCountType_) {
        // A run of labels with the same job, segment and type is counted without building a key.
        ++tagCounts_[lastCount_].COUNT;
    } else {
        const QString key = keyPart(mcl.JOBID) + QLatin1Char('|') + keyPart(mcl.SEGMENTID) + QLatin1Char('|')
                            + keyPart(mcl.CONTAINERTYPE);
        auto it = tagCountIndex_.constFind(key);
        if (it == tagCountIndex_.constEnd()) {
            tagsegment tse;
            tse.JOBID = mcl.JOBID;
            tse.SEGMENTID = mcl.SEGMENTID;
            tse.CONTAINERTYPE = mcl.CONTAINERTYPE;
            tse.COUNT = 1;
            lastCount_ = tagCounts_.size();
            tagCountIndex_.insert(key, lastCount_);
            tagCounts_.push_back(tse);
        } else {
            lastCount_ = *it;
            ++tagCounts_[lastCount_].COUNT;
        }
        // Kept as the label has them, not as key parts, because the test above compares them
        // directly.
        lastCountJob_ = mcl.JOBID;
        lastCountSegment_ = mcl.SEGMENTID;
        lastCountType_ = mcl.CONTAINERTYPE;
    }

    // the labeling lists answer here: a failing look-up shows a message
    lookupCin(state, mcl);
    mcl.ACT = actCode(state, mcl.ZIPCODE);

    // An old version's next label reads these in mapLabel, so they must be set before step
    // returns.
    state.previousContainerId = mcl.CONTAINERID;
    state.previousContainerType = mcl.CONTAINERTYPE;

    // Without a job the labels are still counted and looked up, but nothing is stored.
    if (!state.job)
        return true;
    // the stored form is made here: the writer's thread only binds it
    ImportWriter &writer = ImportWriter::of(state);
    state.job->MCL().encode(mcl, writer.nextRow());
    // Captures the state but not the label, whose slot is reused soon after this method returns;
    // the encoded row carries the values. An empty string reports success to the writer.
    auto write = [&state](const storage::StoredRow &row) {
        return state.job->MCL().insertStored(row) ? QString() : tableWriteFailure(state, state.job->MCL());
    };
    if (writer.post(std::move(write)))
        return true;
    state.fail(writer.failure());
    return false;
}

bool ContainerLabelsStage::step(ImportState &state, std::string_view record)
{
    if (old_) {
        // each label may depend on the container of the one before
        const LabelLineEnv env{tco_, tlg_, deliveryDay_};
        mapLabel(record, label_, segmentCache_, env,
                 Previous{&state.previousContainerId, &state.previousContainerType});
        return takeLabel(state, label_);
    }
    // The record may be taken only in a later step, once its chunk is full and mapped, so a
    // failure can surface some records after the one that caused it.
    mapper_.add(record);
    return mapper_.take([this, &state](Label &label) { return takeLabel(state, label); });
}

bool ContainerLabelsStage::finish(ImportState &state)
{
    // For an old version nothing was added to the mapper, so this returns true at once.
    if (!mapper_.flush([this, &state](Label &label) { return takeLabel(state, label); }))
        return false;
    if (!state.job)
        return true;
    // A label row that failed to write is reported here, before any segment or tag count is
    // stored.
    if (!settle(state))
        return false;
    // Records are written back by row id, with the counts that takeLabel added.
    for (const Segment &s : segments_)
        if (s.touched && !updateRecord(state, state.job->MDS(), s.row, s.rec))
            return false;
    for (tagsegment &tse : tagCounts_)
        if (!appendRecord(state, state.job->TSE(), tse))
            return false;
    // the tree, the summary index and the rows are done with: their memory
    // goes back before the label keys are sorted
    mapper_.release();
    // The stage and the import state both hold the tree, so letting go of just one would keep its
    // memory. The mapper goes first because its threads read the tree.
    state.containerTree.reset();
    tree_.reset();
    ImportWriter &writer = ImportWriter::of(state);
    writer.setRunAhead(0);
    writer.releaseRows();
    return true;
}

} // namespace

std::unique_ptr<ImportStage> makeContainerLabelsStage() { return std::make_unique<ContainerLabelsStage>(); }
