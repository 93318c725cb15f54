/*
 * Prepares tag labels as a queue, then prints the queue and marks its tags. PrepareRun picks the
 * kind of label, the printer and the media, reads the tags in slices, fills their contents and
 * codes, and on a page printer has the barcode images drawn meanwhile. The queue, the tags and the
 * images in LabelBatch share one index, which ties a printed row to the tag to mark.
 * PrintLabelBarcodes or DirectTagPrint then takes the batch, and RemoveLabelImages deletes the
 * image files, which must wait until printing has read them.
 */
#include "printing/batch/BatchLabels.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/settings/TagmediaSeed.h"
#include "core/support/BasicProcessType.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/Folders.h"
#include "platform/Parallel.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "printing/PageOutput.h"
#include "printing/PrintTagLabels.h"
#include "printing/RunTexts.h"
#include "printing/TagBarcodes.h"
#include "printing/TagContents.h"
#include "printing/act/ActLabels.h"
#include "printing/direct/DirectTagPrint.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Labels queued between two image requests; finish() asks for the rest.
constexpr int kImageBatch = 1000;
// the images of a run kept in memory for printing, at most
constexpr qsizetype kHeldImageBytes = qsizetype(64) << 20;

// An empty folder stays empty: a slash alone would point to the root.
QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString tagName(const mcont_label &mcl)
{
    return text::clip(mcl.DISPLAYCONTAINERID).isEmpty() ? text::clip(mcl.CONTAINERID) : text::clip(mcl.DISPLAYCONTAINERID);
}

// Marks the tag of queue row i printed; false (shown) when it cannot be written.
bool markQueued(PrintEnv &env, LabelBatch &labels, size_t i)
{
    QueuedTag &t = labels.tags[i];
    t.mcl.TAG = 2;
    // A tag without a stored row skips the write but still counts as marked.
    if (t.row > 0 && !env.job->MCL().updateRow(t.row, t.mcl)) {
        if (env.ctx->messages)
            env.ctx->messages->show(QStringLiteral("The printed tag %1 could not be marked printed.|%2")
                                        .arg(text::clip(t.mcl.CONTAINERID), env.job->lastError().text),
                                    QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    }
    ++labels.marked;
    // A single run hands the marked tag back to the buffer; a run over many moves the segment
    // counters instead.
    if (labels.options.BATCH == 0 && env.mcl)
        *env.mcl = t.mcl;
    if (labels.options.BATCH != 0)
        MoveSegmentCounters(env, t.mcl);
    return true;
}

// The resolution the image sizes are converted with. Sacks share the setting of the trays; an
// unset one counts as 600 for pallets and 203 for the others.
int32_t resolutionOf(const tagsetup &tco, int32_t kind)
{
    const int32_t r = kind == TagKindPallet ? tco.LPALPRINTERRESOLUTION : tco.LTRAYPRINTERRESOLUTION;
    return r > 0 ? r : (kind == TagKindPallet ? 600 : 203);
}

} // namespace

// Flattens the contents of a label into a queue row, which LinesFromRow turns back into lines for
// the image and for the page. Without a summary the piece, weight and date fields keep their
// defaults.
TagLabelQueueRow QueueRowFrom(const TagLines &loc, const mcont_label &mcl, const mcont_summary *mdc)
{
    TagLabelQueueRow r;
    r.COPIES = loc.copies;
    r.LABELBARCODECHAR24 = loc.LABELBARCODECHAR24;
    r.LABELBARCODECHAR10 = loc.LABELBARCODECHAR10;
    if (mdc) {
        r.PIECES = mdc->PIECES;
        r.TOTALWEIGHT = mdc->TOTAL_WEIGHT;
        r.CONTAINERGROSSWGT = mdc->CONTAINERGROSSWGT;
        r.INHOMEDATE = mdc->IN_HOME_DATE;
    }
    r.PALLETNO = mcl.DISPLAYCONTAINERID.left(6);
    r.CONTENTPRINT = loc.CONTENTPRINT;
    r.MAILER = loc.MAILER;
    r.MCLORIGINPRINT = mcl.ORIGINPRINT;
    r.ORIGINPRINT = loc.ORIGINPRINT;
    r.EXTRANEOUSPRINT = loc.EXTRANEOUSPRINT;
    r.DESTINATIONPRINT = loc.DESTINATIONPRINT;
    r.DESTZIP = loc.DESTZIP;
    r.HUMANREADABLESTR2 = loc.HUMANREADABLESTR2;
    r.HUMANREADABLESTRL24 = loc.HUMANREADABLESTRL24;
    r.MAILERID = loc.MAILERID;
    r.ACT = loc.ACT;
    r.CRRTPRINT = loc.CRRTPRINT;
    r.CONTAINERTYPE = mcl.CONTAINERTYPE.left(1);
    // Padded to six digits, so "42" becomes "000042". An ID that is not a number gives "000000".
    r.CONTAINERID = QStringLiteral("%1").arg(text::clip(mcl.CONTAINERID).toInt(), 6, 10, QLatin1Char('0'));
    // Stops at the shorter of the two, so summary lines beyond the row's array are left out.
    for (size_t i = 0; i < loc.summary.size() && i < r.MPRTRAYSSACKS.size(); ++i) {
        r.MPRTRAYSSACKSPROMPT[i] = loc.summary[i].prompt;
        r.MPRTRAYSSACKS[i] = loc.summary[i].count;
    }
    r.ZIPTAG = loc.ZIPTAG;
    r.ZEBRASTRIPINDICATOR = mcl.ZEBRA;
    return r;
}

TagLines LinesFromRow(const TagLabelQueueRow &row, const TagPrintOptions &options)
{
    TagLines loc;
    loc.DESTINATIONPRINT = row.DESTINATIONPRINT;
    loc.CONTENTPRINT = row.CONTENTPRINT;
    loc.ORIGINPRINT = row.ORIGINPRINT;
    loc.EXTRANEOUSPRINT = row.EXTRANEOUSPRINT;
    loc.DESTZIP = row.DESTZIP;
    loc.ZIPTAG = row.ZIPTAG;
    loc.ACT = row.ACT;
    loc.CRRTPRINT = row.CRRTPRINT;
    loc.LABELBARCODECHAR24 = row.LABELBARCODECHAR24;
    loc.LABELBARCODECHAR10 = row.LABELBARCODECHAR10;
    loc.HUMANREADABLESTRL24 = row.HUMANREADABLESTRL24;
    loc.HUMANREADABLESTR2 = row.HUMANREADABLESTR2;
    loc.MAILER = row.MAILER;
    loc.MAILERID = row.MAILERID;
    // The other kinds leave these lines unset, although the row carries some of the values.
    if (options.CONTAINERTYPE == TagKindPallet) {
        loc.jobNumber = text::clip(options.ORIGINALJOBNO);
        loc.pieces = row.PIECES;
        if (text::clip(row.PALLETNO) != QLatin1String("000000"))
            loc.palletNo = text::clip(row.PALLETNO);
        loc.grossWeightLine = GrossWeightLine(row.CONTAINERGROSSWGT);
        loc.inHomeLine = InHomeLine(row.INHOMEDATE);
        // Lines with a count of 0 are dropped and the rest close up: counts of 12, 0 and 5 give
        // two lines.
        if (text::clip(row.CONTAINERTYPE) == QLatin1String("M"))
            for (size_t i = 0; i < row.MPRTRAYSSACKS.size(); ++i)
                if (row.MPRTRAYSSACKS[i] != 0)
                    loc.summary.push_back({row.MPRTRAYSSACKSPROMPT[i], row.MPRTRAYSSACKS[i]});
    }
    loc.copies = row.COPIES;
    return loc;
}

PrepareRun::PrepareRun(PrintEnv &env, uint8_t batch, LabelBatch &labels) : env_(env), batch_(batch), labels_(labels) {}

PrepareRun::~PrepareRun()
{
    // Covers a run dropped before its end, so that its transaction and number blocks are closed.
    finish();
}

// Returns true when there are tags for step() to read. A single tag is queued right here, and the
// result is then false although nothing went wrong; failed_ tells the two apart.
bool PrepareRun::start()
{
    AppContext &ctx = *env_.ctx;
    started_ = true;
    // The caller's batch starts empty, so nothing of an earlier run is printed or marked again.
    labels_ = LabelBatch{};
    labels_.options.BATCH = batch_;
    env_.response = 2;
    env_.withoutBarcode.clear();
    int32_t kind = 0;
    if (multi())
        kind = ChooseRunKind(env_);
    else
        kind = env_.mcl ? LabelToPrint(env_.mcl->CONTAINERTYPE, QStringLiteral("0")) : 0;
    TagPrintOptions &o = labels_.options;
    o.CONTAINERTYPE = kind;
    // A single run without a tag has kind 0 and ends here, which is why the buffer can be read
    // further down without a test.
    if (kind < TagKindTray || kind > TagKindPallet || !env_.job || !env_.job->isOpen() || !env_.files) {
        failed_ = true;
        finish();
        return false;
    }
    if (ctx.glo.COPIES == 0)
        ctx.glo.COPIES = 1;
    const tagsetup &tco = ctx.tco;
    o.ISTWOINCHSACK = kind == TagKindSack && tco.BDIRECTPRINTISTWOINCHSACK ? 1 : 0;
    TagStyle &style = labels_.style;
    style.kind = kind;
    // Pallets have no direct printer type and take the page printer path.
    const uint8_t directType = kind == TagKindTray ? tco.TRAY_PRINTER_TYPE : kind == TagKindSack ? tco.SACK_PRINTER_TYPE : 0;
    if (directType != 0) {
        // A true result means that the setup failed.
        if (SetupDirectPrinter(ctx, *env_.files, o)) {
            failed_ = true;
            finish();
            return false;
        }
        style.pagePrinter = false;
        style.twoInchSack = o.ISTWOINCHSACK != 0;
    } else {
        const QString mediaName = kind == TagKindTray ? tco.TRAY_NAME : kind == TagKindSack ? tco.SACK_NAME : tco.PALLET_NAME;
        SeedTagmediaIfNew(env_.files->TME());
        tagmedia tme;
        // The name is the key of the fetch, cut to ten characters.
        tme.NAME = text::clip(mediaName).left(10);
        if (tme.NAME.isEmpty() || !env_.files->TME().fetch(tagmedia::NAME_KEY, tme)) {
            if (ctx.messages)
                ctx.messages->show(MissingMediaText(kind), QStringLiteral("Process Error"), Msg::Icon::Exclamation,
                                   Msg::Ok, Msg::Ok);
            failed_ = true;
            finish();
            return false;
        }
        o.TAGMEDIARECORD = tme;
        o.PRINTIMTBLABEL = (kind == TagKindTray || kind == TagKindSack) && ctx.imb.PRINTIMTB ? 1 : 0;
        o.PRINTIMCBLABEL = kind == TagKindPallet && ctx.imb.PRINTIMCB ? 1 : 0;
        o.DIRECTPRINTERINUSE = 0;
        style.pagePrinter = true;
        style.imTray = o.PRINTIMTBLABEL != 0;
        style.imPallet = o.PRINTIMCBLABEL != 0;
        style.twoInchSack = kind == TagKindSack && tme.ISTWOINCHSACK;
        // The 4x7 placard applies only when the pallet barcode is on as well.
        style.placard4x7 = style.imPallet && tco.BPP4X7;
        QString folder = BarcodeService::batchImageFolder();
        if (folder.isEmpty())
            folder = ctx.glo.DATAPATH;
        // The slash matters because image names are appended to this path as they are.
        o.IMAGEPATH = withSlash(folder);
    }
    haveHeader_ = FetchJobHeader(*env_.job, mdh_);
    if (haveHeader_)
        o.ORIGINALJOBNO = mdh_.ORIG_JOB_NO;

    if (multi()) {
        view_ = MarkedTagsOfKind(*env_.job, kind, tco.PRINTCIDORDER);
        // Ends before the number blocks are begun, so finish() has none to close.
        if (view_.empty()) {
            finish();
            return false;
        }
        if (env_.beginNumberBlocks)
            env_.beginNumberBlocks();
        // Tells finish() that a matching end is due.
        numberBlocks_ = true;
        // the codes of the whole scan land together, at its end
        runTx_ = std::make_unique<storage::Transaction>(*env_.job->dataFile());
        return true;
    }
    // The tag comes from the buffer, and the fetch only finds its row id. One that is not stored
    // keeps row 0 and is still queued.
    mcont_label mcl = *env_.mcl;
    mcont_label key;
    key.SYSID = mcl.SYSID;
    int64_t row = 0;
    if (env_.job->MCL().fetch(mcont_label::SYSID_KEY, key))
        row = env_.job->MCL().rowId();
    ++read_;
    storage::Transaction tx(*env_.job->dataFile());
    // the buffer gets the codes at once: they are stored already
    if (queueOne(row, mcl) && !labels_.tags.empty())
        CopyTagCodes(labels_.tags.back().mcl, *env_.mcl);
    tx.commit();
    env_.response = 1;
    finish();
    return false;
}

// Fills, numbers and queues one tag. It works on a copy, since filling changes the tag in ways
// that are not to be saved. False means that the ACT label failed; this tag then stays out of the
// queue, while those before it remain.
bool PrepareRun::queueOne(int64_t row, const mcont_label &listed)
{
    AppContext &ctx = *env_.ctx;
    mcont_summary mdc;
    const bool haveSummary = FetchTagSummary(*env_.job, listed, mdc);
    mcont_label work = listed;
    TagLines loc;
    if (serials_.empty()) {
        loc = FillTagContents(env_, row, work, labels_.style, haveHeader_ ? &mdh_ : nullptr, haveSummary ? &mdc : nullptr);
    } else {
        // the serial fetched ahead for this tag
        PrintEnv local = env_;
        current_ = listed.SYSID;
        local.assignSerials = [this](const std::vector<ImbRequestItem> &rows) {
            // Answers a request for one serial from those fetched ahead and passes other requests
            // on to the service.
            auto it = serials_.find(current_);
            if (it == serials_.end() || rows.size() != 1)
                return env_.assignSerials ? env_.assignSerials(rows) : std::vector<ImbResponseItem>{};
            std::vector<ImbResponseItem> out{it->second};
            // Each serial is given out once; if the same tag asks again, the request goes to the
            // service.
            serials_.erase(it);
            return out;
        };
        loc = FillTagContents(local, row, work, labels_.style, haveHeader_ ? &mdh_ : nullptr, haveSummary ? &mdc : nullptr);
    }
    // Saved once printed: the presort wording and the codes; the content
    // line and the copies stay as they were.
    QueuedTag tag{row, listed};
    tag.mcl.SORTATION = work.SORTATION;
    CopyTagCodes(work, tag.mcl);
    // The label is built from the worked copy, while the tag to save comes from the listed one.
    TagLabelQueueRow label = QueueRowFrom(loc, work, haveSummary ? &mdc : nullptr);
    // The default goes on the label only; the stored tag keeps its 0.
    if (listed.COPIES == 0)
        label.COPIES = ctx.glo.COPIES;
    // "Print Both": the tray's ACT label goes out with it
    if (ctx.glo.PRINT_ACT == 1 && !text::clip(listed.ACT).isEmpty() && !PrintActLabelOf(env_, tag.mcl)) {
        failed_ = true;
        return false;
    }
    // Both are added together and after the last exit, so that row i and tag i belong to the same
    // label.
    labels_.queue.push_back(std::move(label));
    labels_.tags.push_back(std::move(tag));
    if (labels_.style.pagePrinter) {
        addImageRow(labels_.queue.size() - 1);
        // With 2500 labels this asks at 1000 and 2000, and finish() asks for the last 500.
        if (labels_.queue.size() % kImageBatch == 0)
            requestImages();
    }
    return true;
}

// The request of one set of drawing values (the rows it has no say in).
BarcodeBatchRequest PrepareRun::imageRequest(const TagImageSpec &spec) const
{
    BarcodeBatchRequest req{};
    SetImageDrawing(req, spec, env_.ctx->tco.WRITEOUTKRDXMLFILES, labels_.options.IMAGEPATH);
    return req;
}

// Queue row i joins the coming request of its drawing values; with the
// program's service its image is drawn from now on, while the queue fills.
void PrepareRun::addImageRow(size_t i)
{
    AppContext &ctx = *env_.ctx;
    const TagImageSpec spec = ImageSpecFor(LinesFromRow(labels_.queue[i], labels_.options), labels_.style, ctx.tco);
    // A label without barcode data joins no request.
    if (spec.data.isEmpty())
        return;
    // Labels of one request share the drawing values; a run that mixes
    // them sends one request for each.
    const ImageGroup::Drawing d{spec.symbology, spec.codeSet, spec.checkCode, spec.height, spec.resolution, spec.xDim};
    // Rows are grouped by their drawing values, so labels that alternate between two sets still
    // make two requests and not one for each change.
    auto g = std::find_if(groups_.begin(), groups_.end(), [&](const ImageGroup &x) { return x.drawing == d; });
    if (g == groups_.end()) {
        ImageGroup fresh;
        fresh.drawing = d;
        fresh.request = imageRequest(spec);
        // When the environment brings its own image function, no batch is opened and the request
        // is sent whole later.
        if (!env_.batchImages && ctx.barcodes)
            fresh.batch = ctx.barcodes->openImageBatch(fresh.request);
        groups_.push_back(std::move(fresh));
        // Taken anew, because adding to the vector can move its elements and leave the old
        // iterator invalid.
        g = groups_.end() - 1;
    }
    // Replies come back by the tag's system id: container IDs repeat
    // across segments and container types.
    BarcodeBatchRequestRow r;
    r.CONTAINERSYSID = labels_.tags[i].mcl.SYSID;
    r.BARCODEDATA = spec.data;
    g->request.REQUESTQ.push_back(r);
    // Kept in step with REQUESTQ: entry k of one belongs to entry k of the other when the replies
    // are matched.
    g->rows.push_back(i);
    if (g->batch)
        g->batch->add(r);
}

// Collects the images of the rows queued since the last call and writes their names and sizes into
// the queue. A group that fails is traced and passed over; the run goes on, and those labels keep
// no valid image.
void PrepareRun::requestImages()
{
    AppContext &ctx = *env_.ctx;
    const size_t end = labels_.queue.size();
    // Makes a second call harmless when nothing was queued in between, as at the end of a run of
    // exactly 1000 labels.
    if (sent_ >= end)
        return;
    // Grown to the length of the queue, so each label has a place; one left null is printed from
    // its file.
    if (labels_.images.size() < end)
        labels_.images.resize(end);
    std::vector<ImageGroup> groups = std::move(groups_);
    // A vector moved from has no promised content, so it is emptied before new groups join.
    groups_.clear();
    for (ImageGroup &g : groups) {
        BarcodeBatchResponse resp{};
        std::vector<QImage> drawn;
        bool answered = false;
        // A batch has been drawing since its rows were added, so finishing it waits only for the
        // rest. The other two ways send the whole request now, and the environment's function
        // hands back no images in memory.
        if (g.batch)
            answered = g.batch->finish(resp, &drawn) != 0;
        else if (env_.batchImages)
            answered = env_.batchImages(g.request, resp);
        else if (ctx.barcodes)
            answered = ctx.barcodes->BARCODEBATCH(g.request, resp, &drawn) != 0;
        ++labels_.imageRequests;
        if (!answered || resp.RESULT != 1) {
            ctx.trace.Trace(QStringLiteral("vxtags.PreparePrintlabel JTS QNKRD:BarcodeBatch Request failed. Exception: ")
                            + text::clip(resp.EXCEPTION));
            continue;
        }
        // Replies are matched by system id and not by position, so they may come in another order
        // or leave rows out.
        std::map<int32_t, size_t> bySysId;
        for (size_t k = 0; k < g.rows.size(); ++k)
            bySysId.emplace(g.request.REQUESTQ[k].CONTAINERSYSID, g.rows[k]);
        for (size_t k = 0; k < resp.RESPONSEQ.size(); ++k) {
            const BarcodeBatchResponseRow &a = resp.RESPONSEQ[k];
            if (a.CONTAINERSYSID == 0)
                continue;
            auto it = bySysId.find(a.CONTAINERSYSID);
            if (it == bySysId.end())
                continue;
            TagLabelQueueRow::Image &img = labels_.queue[it->second].IMAGEGROUP;
            img.IMAGENAME = a.IMAGENAME;
            img.IMAGEHEIGHT = a.IMAGEHEIGHT;
            img.IMAGEWIDTH = a.IMAGEWIDTH;
            img.VALID = a.VALID;
            // held up to a bound; past it the file is read when printed
            if (k < drawn.size() && a.VALID && heldBytes_ + drawn[k].sizeInBytes() <= kHeldImageBytes) {
                // The total runs through all requests of the run. With 60,000,000 bytes held, an
                // image of 10,000,000 is left to its file, while a later one of 5,000,000 still
                // fits.
                heldBytes_ += drawn[k].sizeInBytes();
                labels_.images[it->second] = std::move(drawn[k]);
            }
        }
    }
    // Moves on past failed groups too; their rows are not asked for again.
    sent_ = end;
}

// Fetches the serials of a whole slice in one call by assigning the codes of each tag on trial and
// noting what would be asked. queueOne then gives them out one by one.
void PrepareRun::prefetchSerials(const std::vector<std::pair<int64_t, mcont_label>> &tags)
{
    serials_.clear();
    const TagStyle &style = labels_.style;
    // Applies to tray and sack labels whose tray barcode is on; other runs leave serials_ empty,
    // and their tags ask for themselves.
    if (!env_.assignSerials || !(style.imTray && (style.kind == TagKindTray || style.kind == TagKindSack)))
        return;
    AppContext &ctx = *env_.ctx;
    TagCodeSettings cs;
    cs.mailerId = ctx.tco.MAILERID;
    cs.overwriteTraySacks = ctx.imb.OVERWRITETRAYSACKSLABEL24 != 0;
    cs.overwritePallets = ctx.imb.OVERWRITEPALLETSWITHUCID != 0;
    // The codes of each tag worked out on a copy: the serial requests
    // they would send.
    std::vector<ImbRequestItem> requests;
    std::vector<int32_t> owners;
    for (const auto &[row, listed] : tags) {
        mcont_label copy = listed;
        TagLineInput in;
        in.mcl = &copy;
        in.tco = &ctx.tco;
        TagLines loc = BuildTagLines(in, style);
        TagCodeServices sv;
        sv.jobSysId = env_.tlg.SYSID;
        // Notes the request and its tag at the same index and answers with nothing, so the trial
        // uses up no serial.
        sv.assignSerial = [&](const ImbRequestItem &r) {
            requests.push_back(r);
            owners.push_back(listed.SYSID);
            return std::vector<ImbResponseItem>{};
        };
        // Writing does nothing here: the trial must leave the stored tags as they are.
        sv.writeTag = [](const mcont_label &) {};
        AssignTagCodes(copy, loc, style, cs, sv);
    }
    if (requests.empty())
        return;
    const std::vector<ImbResponseItem> answers = env_.assignSerials(requests);
    // Answers come in request order; rows the service passed over have none.
    size_t r = 0;
    for (const ImbResponseItem &a : answers) {
        // Both lists are walked once. For requests 1, 2, 3 and answers 1, 3 the second answer
        // skips request 2 and lands on 3; tag 2 then asks the service itself when it is queued.
        while (r < requests.size() && requests[r].CONTAINERID != a.CONTAINERID)
            ++r;
        if (r == requests.size())
            break;
        serials_[owners[r++]] = a;
    }
}

bool PrepareRun::step(int count)
{
    if (finished_ || failed_ || cancelled_)
        return false;
    storage::Transaction tx(*env_.job->dataFile());
    // Read again: only a tag still marked and of the run's kind is queued.
    std::vector<std::pair<int64_t, mcont_label>> slice;
    for (int i = 0; i < count && next_ < view_.size(); ++i) {
        const int64_t row = view_[next_++].first;
        // Counts tags read, also those passed over below, so the number shown can exceed the
        // labels queued.
        ++read_;
        mcont_label mcl;
        if (!env_.job->MCL().fetchRow(row, mcl))
            continue;
        if (mcl.TAG != 1 || LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0")) != labels_.options.CONTAINERTYPE)
            continue;
        slice.emplace_back(row, mcl);
    }
    // Must come before the queueing loop, which uses up these serials.
    prefetchSerials(slice);
    for (auto &[row, mcl] : slice)
        if (!queueOne(row, mcl))
            break;
    // Serials left over do not carry on into the next slice.
    serials_.clear();
    // Reached after a failed tag too, so the codes of the tags before it are kept.
    tx.commit();
    more_ = !failed_ && next_ < view_.size();
    return more_;
}

SlicedRun::Status PrepareRun::runSlice(std::chrono::milliseconds budget)
{
    // 250 tags share one call for serials. The clock is read only between steps, so a slice can
    // run past its budget by the rest of a step.
    return runSteps(budget, 250);
}

// Closes the preparation once, whether it ran out, failed or was cancelled; what was queued until
// then stays in the batch.
void PrepareRun::finish()
{
    if (!ending())
        return;
    // Asks for the images of the last labels, which did not fill a whole request.
    if (labels_.style.pagePrinter && labels_.options.DIRECTPRINTERINUSE == 0)
        requestImages();
    if (runTx_) {
        // Commits after a failure or a cancel as well, so queued tags keep the codes they were
        // given.
        runTx_->commit();
        runTx_.reset();
    }
    if (numberBlocks_ && env_.endNumberBlocks)
        env_.endNumberBlocks();
    numberBlocks_ = false;
    if (multi()) {
        // The choice to print both holds for one run over the marked tags.
        env_.ctx->glo.PRINT_ACT = 0;
        if (!labels_.queue.empty() || read_ > 0)
            env_.response = 1;
    }
}

// The result is always 1; callers learn the outcome from env.response and the batch.
uint8_t PreparePrintlabel(PrintEnv &env, uint8_t batch, LabelBatch &labels)
{
    PrepareRun run(env, batch, labels);
    if (run.start())
        env.ctx->dialogs->runProgress(run, TagRunLook(QStringLiteral("Printing Labels"), QStringLiteral("PreparePrintlabel")));
    run.finish();
    return 1;
}

// Prints the queue as one document and marks its tags afterwards. If the document does not open, a
// page cannot be added or the closing fails, no tag is marked.
void PrintLabelBarcodes(PrintEnv &env, LabelBatch &labels)
{
    AppContext &ctx = *env.ctx;
    if (labels.queue.empty())
        return;
    const TagPrintOptions &o = labels.options;
    const int32_t kind = o.CONTAINERTYPE;
    const TagSheet sheet = SheetFor(o.TAGMEDIARECORD, labels.style);
    const QString printer = kind == TagKindTray ? ctx.tco.TRAY_PRINTER
                            : kind == TagKindSack ? ctx.tco.SACK_PRINTER
                                                  : ctx.tco.PALLET_PRINTER;
    PrinterSetup setup = ctx.devices ? ctx.devices->setupFor(text::clip(printer)) : PrinterSetup{};
    // Copies are added as pages of their own below, so the printer must not multiply them.
    setup.copies = 1;
    if (kind == TagKindTray && ctx.tco.LTRAYPRINTERRESOLUTION > 0)
        setup.resolution = ctx.tco.LTRAYPRINTERRESOLUTION;
    const QString title = o.BATCH ? TagRunTitle(kind)
                                  : QStringLiteral("Crateline Label CntrID: ") + text::clip(labels.queue.front().CONTAINERID);
    PageOutput page(ctx);
    if (!page.open(setup, title, sheet))
        return;

    std::unique_ptr<BasicProcessType> progress;
    if (ctx.messages) {
        progress = std::make_unique<BasicProcessType>(*ctx.messages, ctx.dialogs);
        progress->Init(QStringLiteral("Label Barcode Printing"), QStringLiteral("Processing Records"), true, 10,
                       static_cast<int>(labels.queue.size()));
    }
    const int32_t resolution = resolutionOf(ctx.tco, kind);
    size_t printed = 0;
    bool ok = true;
    for (size_t i = 0; i < labels.queue.size(); ++i) {
        // A 0 stops the loop but is no failure: the labels added so far are still printed and
        // marked.
        if (progress && progress->LoopStep(1) == 0)
            break;
        const TagLabelQueueRow &row = labels.queue[i];
        TagImage image;
        if (row.IMAGEGROUP.VALID && !row.IMAGEGROUP.IMAGENAME.isEmpty()) {
            const QString file = o.IMAGEPATH + row.IMAGEGROUP.IMAGENAME;
            // The file has to exist even when memory holds its image; without it the label is laid
            // out with no image.
            if (QFileInfo::exists(file)) {
                // the image the file holds, in memory when it was kept
                if (i < labels.images.size() && !labels.images[i].isNull())
                    image.image = labels.images[i];
                else
                    image.file = file;
                image.width = ImageMils(row.IMAGEGROUP.IMAGEWIDTH, resolution);
                image.height = ImageMils(row.IMAGEGROUP.IMAGEHEIGHT, resolution);
            }
        }
        const TagLayout layout =
            BuildTagLayout(LinesFromRow(row, o), labels.style, sheet, image, row.ACT, ctx.glo.ACT_ON_LABEL != 0);
        const int copies = std::max<int32_t>(1, row.COPIES);
        for (int c = 0; ok && c < copies; ++c)
            ok = page.add(layout);
        if (!ok)
            break;
        // Moves on only after the last copy, so a label with some copies missing is not counted.
        printed = i + 1;
    }
    if (progress)
        progress->Kill();
    // Only a complete document marks its tags.
    if (!page.close() || !ok)
        return;
    QStringList without;
    storage::Transaction tx(*env.job->dataFile());
    for (size_t i = 0; i < printed; ++i) {
        // The first failure ends the marking; the commit below keeps the tags marked before it.
        if (!markQueued(env, labels, i))
            break;
        if (!labels.queue[i].IMAGEGROUP.VALID)
            without << tagName(labels.tags[i].mcl);
    }
    tx.commit();
    // Set and shown after the commit, so no message box holds the transaction open.
    env.withoutBarcode = without;
    ShowTagsWithoutBarcode(ctx, without);
}

// Marks each queue row the printing reports back by its index. After the first tag that cannot be
// written the marking stops, so the error is shown once, while the printing itself is not stopped
// here.
void DirectTagPrint(PrintEnv &env, LabelBatch &labels)
{
    bool marking = true;
    DirectTagPrint(*env.ctx, labels.options, labels.queue, [&](size_t i) {
        if (marking)
            marking = markQueued(env, labels, i);
    });
}

// Deletes the image files of the batch in parallel; each turn reads its own row and changes
// nothing in the batch. A file that cannot be removed is passed over.
void RemoveLabelImages(const LabelBatch &labels)
{
    const QString folder = withSlash(labels.options.IMAGEPATH);
    ParallelFor(labels.queue.size(), [&](size_t i) {
        const QString name = text::clip(labels.queue[i].IMAGEGROUP.IMAGENAME);
        // Without a name the path would be the folder itself.
        if (!name.isEmpty())
            QFile::remove(folder + name);
    });
}
