#include "printing/PrintTagLabels.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "core/support/Dialogs.h"
#include "core/settings/TagmediaSeed.h"
#include "platform/DayNumbers.h"
#include "platform/Text.h"
#include "printing/RunTexts.h"
#include "printing/TagContents.h"
#include "printing/act/ActLabels.h"
#include "printing/direct/DirectTagPrint.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

namespace {

int compareNoCase(const QString &a, const QString &b)
{
    return QString::compare(text::clip(a), text::clip(b), Qt::CaseInsensitive);
}

} // namespace

bool FetchTagSummary(JobFile &job, const mcont_label &mcl, mcont_summary &mdc)
{
    mdc.JOB_ID = mcl.JOBID;
    mdc.SEGMENT_ID = mcl.SEGMENTID;
    mdc.CONTAINER_TYPE = mcl.CONTAINERTYPE;
    mdc.CONTAINER_ID = mcl.CONTAINERID;
    return job.MDC().fetch(mcont_summary::SEGMENT_KEY, mdc);
}

int32_t ChooseRunKind(PrintEnv &env)
{
    AppContext &ctx = *env.ctx;
    ctx.glo.PRINT_ACT = 0;
    const int k = ctx.dialogs->popup(QStringLiteral("Trays|Sacks|Pallets|-|Cancel"));
    if (k < 1 || k > 3)
        return 0;
    if (k == TagKindTray && ctx.tco.PRINT_ACT) {
        const bool onePrinter = text::clip(ctx.tco.ACT_PRINTER) == text::clip(ctx.tco.TRAY_PRINTER);
        const int c = ctx.dialogs->popup(QStringLiteral("Print Tray Tags|Print ACT Labels|")
                                         + (onePrinter ? QStringLiteral("~Print Both|") : QStringLiteral("Print Both|"))
                                         + QStringLiteral("-|Cancel"));
        if (c == 2) {
            PrintACTLabels(env, 1);
            return 0;
        }
        if (c == 3)
            ctx.glo.PRINT_ACT = 1;
        if (c == 4)
            return 0;   // "Print Tray Tags", or closed without a choice, prints the trays
    }
    return k;
}

std::vector<std::pair<int64_t, mcont_label>> MarkedTagsOfKind(JobFile &job, int32_t kind, uint8_t printOrder)
{
    struct Row {
        int64_t row;
        mcont_label mcl;
        QString motherPallet;
    };
    std::vector<Row> rows;
    auto cursor = job.MCL().where(QStringLiteral("TAG = ?"), {1});
    mcont_label mcl;
    while (cursor.next(mcl)) {
        if (LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0")) != kind)
            continue;
        Row r{cursor.rowId(), mcl, QString()};
        if (printOrder == 2) {
            mcont_summary mdc;
            if (FetchTagSummary(job, mcl, mdc))
                r.motherPallet = mdc.MOTHER_PALLET_ID;
        }
        rows.push_back(std::move(r));
    }
    auto byRow = [](const Row &a, const Row &b) { return a.row < b.row; };
    switch (printOrder) {
    case 0:
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            const int c = compareNoCase(a.mcl.DISPLAYCONTAINERID, b.mcl.DISPLAYCONTAINERID);
            return c != 0 ? c < 0 : byRow(a, b);
        });
        break;
    case 1:
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            const int c = compareNoCase(a.mcl.CONTAINERID, b.mcl.CONTAINERID);
            return c != 0 ? c < 0 : byRow(a, b);
        });
        break;
    case 2:
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            int c = compareNoCase(a.motherPallet, b.motherPallet);
            if (c == 0)
                c = compareNoCase(a.mcl.CONTAINERID, b.mcl.CONTAINERID);
            return c != 0 ? c < 0 : byRow(a, b);
        });
        break;
    default: break;
    }
    std::vector<std::pair<int64_t, mcont_label>> out;
    out.reserve(rows.size());
    for (Row &r : rows)
        out.emplace_back(r.row, std::move(r.mcl));
    return out;
}

OnePassRun::OnePassRun(PrintEnv &env, uint8_t batch) : env_(env), batch_(batch) {}

OnePassRun::~OnePassRun()
{
    finish();
}

bool OnePassRun::start()
{
    AppContext &ctx = *env_.ctx;
    env_.response = 2;
    env_.withoutBarcode.clear();
    started_ = true;
    if (multi()) {
        kind_ = ChooseRunKind(env_);
    } else {
        kind_ = env_.mcl ? LabelToPrint(env_.mcl->CONTAINERTYPE, QStringLiteral("0")) : 0;
    }
    if (kind_ < TagKindTray || kind_ > TagKindPallet) {
        finish();
        return false;
    }
    if (!env_.job || !env_.job->isOpen()) {
        finish();
        return false;
    }
    if (ctx.glo.COPIES == 0)
        ctx.glo.COPIES = 1;

    // Printer and tag media.
    const tagsetup &tco = ctx.tco;
    const uint8_t directType = kind_ == TagKindTray ? tco.TRAY_PRINTER_TYPE : kind_ == TagKindSack ? tco.SACK_PRINTER_TYPE : 0;
    if (directType != 0) {
        // a direct tag printer: its command file and port stay open for the run
        direct_ = std::make_unique<DirectPrinter>(ctx);
        if (!env_.files || SetupDirectPrinter(ctx, *env_.files, kind_, *direct_)) {
            failed_ = true;
            finish();
            return false;
        }
        style_.kind = kind_;
        style_.pagePrinter = false;
        style_.twoInchSack = kind_ == TagKindSack && tco.BDIRECTPRINTISTWOINCHSACK;
    } else {
        const QString mediaName = kind_ == TagKindTray   ? tco.TRAY_NAME
                                  : kind_ == TagKindSack ? tco.SACK_NAME
                                                         : tco.PALLET_NAME;
        bool found = false;
        if (env_.files) {
            SeedTagmediaIfNew(env_.files->TME());
            tme_ = tagmedia{};
            tme_.NAME = text::clip(mediaName).left(10);
            found = !tme_.NAME.isEmpty() && env_.files->TME().fetch(tagmedia::NAME_KEY, tme_);
        }
        if (!found) {
            if (ctx.messages)
                ctx.messages->show(MissingMediaText(kind_), QStringLiteral("Process Error"), Msg::Icon::Exclamation,
                                   Msg::Ok, Msg::Ok);
            finish();
            return false;
        }
        style_.kind = kind_;
        style_.pagePrinter = true;
        style_.imTray = (kind_ == TagKindTray || kind_ == TagKindSack) && ctx.imb.PRINTIMTB;
        style_.imPallet = kind_ == TagKindPallet && ctx.imb.PRINTIMCB;
        style_.twoInchSack = kind_ == TagKindSack && tme_.ISTWOINCHSACK;
        style_.placard4x7 = style_.imPallet && tco.BPP4X7;
        sheet_ = SheetFor(tme_, style_);
    }
    imageFolder_ = ctx.glo.DATAPATH;

    mheader mdh;
    auto hc = env_.job->MDH().inFileOrder();
    haveHeader_ = hc.next(mdh);
    if (haveHeader_)
        mdh_ = mdh;

    if (multi()) {
        view_ = MarkedTagsOfKind(*env_.job, kind_, tco.PRINTCIDORDER);
        if (view_.empty()) {
            finish();
            return false;
        }
        if (env_.beginNumberBlocks)
            env_.beginNumberBlocks();
        numberBlocks_ = true;
    }
    if (direct_) {
        if (!multi())
            return startSingle();
        return true;
    }
    const QString printer = kind_ == TagKindTray ? tco.TRAY_PRINTER : kind_ == TagKindSack ? tco.SACK_PRINTER : tco.PALLET_PRINTER;
    // a blank setting prints to the printer chosen in Printer Setup
    setup_ = ctx.devices->setupFor(text::clip(printer));
    setup_.copies = 1; // copies are printed tag by tag
    target_ = ctx.devices->open(setup_);
    if (!target_ || !target_->device()) {
        failed_ = true;
        finish();
        return false;
    }
    title_ = TagRunTitle(kind_);
    target_->setTitle(title_);
    writer_ = std::make_unique<TagPageWriter>(target_->device());
    if (!multi())
        return startSingle();
    return true;
}

// The tag of a single-tag print, handled at once.
bool OnePassRun::startSingle()
{
    // the buffer takes the tag's changes only when it is marked printed
    mcont_label mcl = *env_.mcl;
    mcont_label key;
    key.SYSID = mcl.SYSID;
    int64_t row = 0;
    if (env_.job->MCL().fetch(mcont_label::SYSID_KEY, key))
        row = env_.job->MCL().rowId();
    title_ = QStringLiteral("Crateline Label CntrID: ") + text::clip(mcl.CONTAINERID);
    if (target_)
        target_->setTitle(title_);
    ++read_;
    storage::Transaction tx(*env_.job->dataFile());
    handle(row, mcl);
    finish();
    commitSlice(tx);
    if (printed_ == 0)
        CopyTagCodes(mcl, *env_.mcl);
    return false;
}

bool OnePassRun::openOutput()
{
    if (writerBegun_)
        return writer_->isActive();
    writerBegun_ = true;
    AppContext &ctx = *env_.ctx;
    for (;;) {
        QString why;
        if (!target_->flush(&why)) {
            if (ctx.messages)
                ctx.messages->show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
            failed_ = true;
            return false;
        }
        if (writer_->begin(sheet_))
            return true;
        // Offer the printer dialog, where another printer or a PDF file can be chosen.
        const QString text = QStringLiteral("The printer %1 could not be opened.|Do you want to choose a printer "
                                            "or a PDF file to print to?")
                                 .arg(ctx.devices->describe(setup_));
        if (!ctx.messages
            || ctx.messages->show(text, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Yes | Msg::No,
                                  Msg::Yes)
                   != Msg::Yes
            || !ctx.devices->choosePrinter()) {
            failed_ = true;
            return false;
        }
        setup_ = ctx.devices->setupFor(QString());
        setup_.copies = 1;
        writer_.reset();
        target_ = ctx.devices->open(setup_);
        if (!target_ || !target_->device()) {
            failed_ = true;
            return false;
        }
        target_->setTitle(title_);
        writer_ = std::make_unique<TagPageWriter>(target_->device());
    }
}

// The pages handed over so far reached the printer or file.
bool OnePassRun::outputWritten()
{
    QString why;
    if (target_->flush(&why))
        return true;
    failed_ = true;
    if (env_.ctx->messages)
        env_.ctx->messages->show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    return false;
}

bool OnePassRun::handle(int64_t row, mcont_label &mcl)
{
    AppContext &ctx = *env_.ctx;
    JobFile &job = *env_.job;

    mcont_summary mdc;
    const mcont_summary *mdcp = nullptr;
    if (!multi() && env_.mdc) {
        mdcp = env_.mdc;
    } else {
        if (FetchTagSummary(job, mcl, mdc))
            mdcp = &mdc;
    }
    TagLines loc = FillTagContents(env_, row, mcl, style_, haveHeader_ ? &mdh_ : nullptr, mdcp);
    if (direct_)
        return sendDirect(row, mcl, loc);

    // The barcode image.
    TagImage image;
    const TagImageSpec spec = ImageSpecFor(loc, style_, ctx.tco);
    bool drawn = false;
    if (!spec.data.isEmpty() && env_.drawImage)
        drawn = env_.drawImage(spec, imageFolder_, image);
    if (!drawn)
        image = TagImage{};
    const TagLayout layout = BuildTagLayout(loc, style_, sheet_, image, loc.ACT, ctx.glo.ACT_ON_LABEL != 0);

    bool ok = openOutput();
    const int copies = std::max<int32_t>(1, loc.copies);
    const int perDocument = target_ ? target_->sheetsPerDocument() : 0;
    for (int c = 0; ok && c < copies; ++c) {
        if (perDocument > 0 && writer_->sheetFull() && writer_->sheets() >= perDocument)
            ok = nextDocument();
        bool pageSent = false;
        ok = ok && writer_->add(layout, &pageSent);
        if (ok && pageSent)
            ok = sheetOut();
    }
    if (!image.file.isEmpty())
        QFile::remove(image.file);
    if (ok && ctx.glo.PRINT_ACT == 1 && !text::clip(mcl.ACT).isEmpty())
        ok = PrintActLabelOf(env_, mcl);   // "Print Both"
    if (!ok) {
        failed_ = true;
        return false;
    }
    handledAny_ = true;
    pending_.push_back(Pending{row, mcl, !drawn});
    return true;
}

// The tag's command file played on the direct printer; it is marked
// printed only once all its lines went out.
bool OnePassRun::sendDirect(int64_t row, mcont_label &mcl, const TagLines &loc)
{
    if (!direct_->sendTag(OnePassTagValues(loc, mcl), std::max<int32_t>(1, loc.copies))
        || (env_.ctx->glo.PRINT_ACT == 1 && !text::clip(mcl.ACT).isEmpty() && !PrintActLabelOf(env_, mcl))) {
        failed_ = true;
        return false;
    }
    handledAny_ = true;
    Pending p{row, mcl, false};
    if (!markOne(p)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool OnePassRun::markOne(Pending &p)
{
    AppContext &ctx = *env_.ctx;
    p.mcl.TAG = 2;
    if (p.row > 0 && !env_.job->MCL().updateRow(p.row, p.mcl)) {
        if (ctx.messages)
            ctx.messages->show(QStringLiteral("The printed tag %1 could not be marked printed.|%2")
                                   .arg(text::clip(p.mcl.CONTAINERID), env_.job->lastError().text),
                               QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    }
    if (!multi() && env_.mcl)
        *env_.mcl = p.mcl;
    ++printed_;
    // named only once its page went out
    if (p.withoutBarcode)
        env_.withoutBarcode << (text::clip(p.mcl.DISPLAYCONTAINERID).isEmpty() ? text::clip(p.mcl.CONTAINERID)
                                                                             : text::clip(p.mcl.DISPLAYCONTAINERID));
    if (multi())
        MoveSegmentCounters(env_, p.mcl);
    return true;
}

void MoveSegmentCounters(PrintEnv &env, const mcont_label &mcl)
{
    if (env.tlg.IMPORTED == 0)
        return;
    msegment mds;
    mds.JOB_ID = mcl.JOBID;
    mds.SEGMENT_ID = mcl.SEGMENTID;
    if (!env.job->MDS().fetch(msegment::JOB_ID_KEY, mds))
        return;
    if (mds.PCS_TAGGED != 0)
        mds.PCS_TAGGED -= 1;
    mds.PCS_MAILED += 1;
    UpdateSegmentTagStatus(mds);
    env.job->MDS().update(mds);
}

void ShowTagsWithoutBarcode(AppContext &ctx, const QStringList &ids)
{
    if (ids.isEmpty() || !ctx.messages)
        return;
    const int shown = std::min<int>(ids.size(), 30);
    QString list = QStringList(ids.mid(0, shown)).join(QStringLiteral(", "));
    if (ids.size() > shown)
        list += QStringLiteral(" and %1 more").arg(ids.size() - shown);
    ctx.messages->show(QStringLiteral("These tags were printed without a barcode:|") + list, QStringLiteral("Warning..."),
                       Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
}

// The sheet filled so far went to the device.
bool OnePassRun::sheetOut()
{
    if (!outputWritten())
        return false;
    sent_.insert(sent_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    return true;
}

// Ends the document; true when it is complete, its sheets out.
bool OnePassRun::closeDocument()
{
    AppContext &ctx = *env_.ctx;
    const bool refused = failed_ && !writer_->error().isEmpty();
    if (!writer_->end()) {
        failed_ = true;
        if (ctx.messages && !writer_->error().isEmpty())
            ctx.messages->show(writer_->error(), QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok,
                               Msg::Ok);
        return false;
    }
    if (refused && ctx.messages)
        ctx.messages->show(writer_->error(), QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    QString why;
    if (!target_->endDocument(&why)) {
        // a write failure seen before was shown then
        if (!failed_ && ctx.messages)
            ctx.messages->show(why, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        failed_ = true;
        return false;
    }
    return true;
}

// A long run on a printer goes out as several jobs: the one that is full
// ends, its tags are marked, and the next begins.
bool OnePassRun::nextDocument()
{
    sent_.insert(sent_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (!closeDocument()) {
        sent_.clear();
        return false;
    }
    if (!markSent())
        return false;
    documentDone_ = true;
    writer_ = std::make_unique<TagPageWriter>(target_->device());
    writerBegun_ = false;
    return openOutput();
}

bool OnePassRun::markSent()
{
    for (Pending &p : sent_) {
        if (!markOne(p)) {
            sent_.clear();
            failed_ = true;
            return false;
        }
    }
    sent_.clear();
    return true;
}

bool OnePassRun::commitSlice(storage::Transaction &tx)
{
    if (tx.commit())
        return true;
    failed_ = true;
    if (env_.ctx->messages)
        env_.ctx->messages->show(QStringLiteral("The printed tags could not be marked printed.|%1")
                                     .arg(env_.job->lastError().summary()),
                                 QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    return false;
}

void OnePassRun::holdRun()
{
    if (!direct_ && multi() && !runTx_)
        runTx_ = std::make_unique<storage::Transaction>(*env_.job->dataFile());
}

// The slice's writes join the run's; the run's land once a document ended.
bool OnePassRun::endSlice(storage::Transaction &tx)
{
    if (!commitSlice(tx))
        return false;
    if (!documentDone_ || !runTx_)
        return true;
    documentDone_ = false;
    const bool ok = commitSlice(*runTx_);
    runTx_.reset();
    return ok;
}

bool OnePassRun::step(int count)
{
    if (finished_ || failed_ || cancelled_)
        return false;
    holdRun();
    // The writes of one slice land together.
    storage::Transaction tx(*env_.job->dataFile());
    const bool more = stepInside(count);
    more_ = endSlice(tx) && more;
    return more_;
}

SlicedRun::Status OnePassRun::runSlice(std::chrono::milliseconds budget)
{
    if (finished_ || failed_ || cancelled_)
        return status();
    const auto deadline = std::chrono::steady_clock::now() + budget;
    holdRun();
    storage::Transaction tx(*env_.job->dataFile());
    // The writes of one slice land together.
    bool more = true;
    do
        more = stepInside(1);
    while (more && !failed_ && !cancelled_ && std::chrono::steady_clock::now() < deadline);
    more_ = endSlice(tx) && more;
    return status();
}

bool OnePassRun::stepInside(int count)
{
    for (int i = 0; i < count; ++i) {
        if (next_ >= view_.size())
            return false;
        auto &[row, listed] = view_[next_++];
        ++read_;
        // Read the tag again: only a tag still marked and of the run's kind prints.
        mcont_label mcl;
        if (!env_.job->MCL().fetchRow(row, mcl))
            continue;
        if (mcl.TAG != 1 || LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0")) != kind_)
            continue;
        if (!handle(row, mcl))
            return false;
    }
    return next_ < view_.size();
}

void OnePassRun::finish()
{
    if (!ending())
        return;
    AppContext &ctx = *env_.ctx;
    if (writer_ && writerBegun_ && writer_->isActive()) {
        // the last sheet goes out with the end, unless the device failed
        if (!failed_)
            sent_.insert(sent_.end(), pending_.begin(), pending_.end());
        pending_.clear();
        if (closeDocument()) {
            storage::Transaction tx(*env_.job->dataFile());
            if (markSent())
                commitSlice(tx);
        }
    }
    // codes drawn for a document that failed are kept as well: their
    // serials are held
    if (runTx_) {
        commitSlice(*runTx_);
        runTx_.reset();
    }
    documentDone_ = false;
    pending_.clear();
    sent_.clear();
    writer_.reset();
    target_.reset();
    if (direct_)
        direct_->close();
    if (numberBlocks_ && env_.endNumberBlocks)
        env_.endNumberBlocks();
    numberBlocks_ = false;
    if (multi())
        ctx.glo.PRINT_ACT = 0;
    if (multi() && handledAny_ && !failed_)
        env_.response = 1;
    ShowTagsWithoutBarcode(ctx, env_.withoutBarcode);
}

void PrintTagLabels(PrintEnv &env, uint8_t batch)
{
    OnePassRun run(env, batch);
    if (!run.start())
        return;
    env.ctx->dialogs->runProgress(run, TagRunLook(QStringLiteral("Printing Labels"), QStringLiteral("PrintTagLabels")));
    run.finish();
}
