/*
 * Prints ACT labels for one tag or for the job's marked tags, as pages laid out from the tag media
 * or as commands to a direct printer. A run goes through start(), step() in slices and finish();
 * for a single tag start() does it all and returns false. Both outputs share handle(), which
 * builds the label, and mark(), which counts it and updates the tag. A direct label is marked as
 * soon as it is sent, while page labels wait in pending_ until finish() has closed the document.
 */
#include "printing/act/ActLabels.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/settings/TagmediaSeed.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/Text.h"
#include "printing/RunTexts.h"
#include "printing/act/Code39.h"
#include "printing/direct/DirectTagPrint.h"

#include <algorithm>

namespace {

const QString kFace = QStringLiteral("Arial Narrow");

// Shows nothing when the context has no messages. Callers set failed_ themselves, so the outcome
// of a run does not hang on this box.
void showError(AppContext &ctx, const QString &text, const QString &title, Msg::Icon icon)
{
    if (ctx.messages)
        ctx.messages->show(text, title, icon, Msg::Ok, Msg::Ok);
}

LayoutItem actText(const char *name, const QString &value, int32_t x, int32_t y, double points)
{
    LayoutItem it;
    it.kind = LayoutItem::Text;
    it.name = QString::fromLatin1(name);
    it.text = value;
    it.x = x;
    it.y = y;
    it.points = points;
    it.face = kFace;
    it.bold = true;
    return it;
}

// Moves one from the tagged to the mailed count of the tag's segment, for a job whose IMPORTED is
// not 0. A segment that cannot be fetched is passed over without a message.
void moveCounters(PrintEnv &env, const mcont_label &mcl)
{
    if (env.tlg.IMPORTED == 0)
        return;
    msegment mds;
    mds.JOB_ID = mcl.JOBID;
    mds.SEGMENT_ID = mcl.SEGMENTID;
    if (!env.job->MDS().fetch(msegment::JOB_ID_KEY, mds))
        return;
    // A count already at 0 stays there; PCS_MAILED rises all the same.
    if (mds.PCS_TAGGED > 0)
        mds.PCS_TAGGED -= 1;
    mds.PCS_MAILED += 1;
    // Called once both counts have changed and before the write, so it sees the new numbers.
    UpdateSegmentTagStatus(mds);
    env.job->MDS().update(mds);
}

} // namespace

// The clipped name must match exactly, case included. An unknown class gives one space and not an
// empty text, which keeps the label code at eight characters.
QString ClassLetter(const QString &className)
{
    static const std::pair<const char *, const char *> letters[] = {
        {"First Class", "F"}, {"Standard", "A"}, {"Package Services", "B"},
        {"Periodicals", "2"}, {"News", "N"},     {"Priority", "P"},
    };
    const QString name = text::clip(className);
    for (const auto &[cls, letter] : letters)
        if (name == QLatin1String(cls))
            return QString::fromLatin1(letter);
    return QStringLiteral(" ");
}

QString RandomLabelChars(std::mt19937 &generator)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Both ends count: 0 to 35 are the 36 characters, and index 36, the closing zero of the array,
    // is never picked.
    std::uniform_int_distribution<int> pick(0, 35);
    QString out;
    for (int i = 0; i < 4; ++i)
        out += QLatin1Char(kChars[pick(generator)]);
    return out;
}

QString RandomLabelChars()
{
    // Seeded on the first call and kept, so later calls continue one sequence. The generator is
    // shared and changes with each draw: call this from one thread at a time.
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    return RandomLabelChars(generator);
}

// The padding fixes the place of each part: "AB" in class Standard with "X7Q2" gives "AB AX7Q2",
// three characters, one and four.
ActLabel ActLabelFor(const mcont_label &mcl, const QString &randomChars)
{
    ActLabel l;
    l.act = mcl.ACT.left(3).leftJustified(3, QLatin1Char(' '));
    l.classLetter = ClassLetter(mcl.CLS);
    l.labelCode = l.act + l.classLetter + randomChars.left(4);
    return l;
}

TagSheet ActSheetFor(const tagmedia &tme)
{
    TagStyle style;
    TagSheet s = SheetFor(tme, style);
    // The label's texts, barcode and box reach 4700 down and 2750 across.
    s.tagWidth = std::max<int32_t>(s.tagWidth, 2800);
    s.tagHeight = std::max<int32_t>(s.tagHeight, 4700);
    // The sheet is worked out from the grown tag, so the tag comes first: offsetX 100, bandX 50
    // and a tag of 2800 need a sheet at least 2950 wide. The footer follows from the final height.
    s.sheetWidth = std::max<int32_t>(s.sheetWidth, s.offsetX + s.bandX + s.tagWidth);
    s.sheetHeight = std::max<int32_t>(s.sheetHeight, s.offsetY + s.bandY + s.tagHeight);
    s.footerY = s.sheetHeight - 100;
    return s;
}

TagLayout ActLabelLayout(const ActLabel &label, const TagSheet &sheet)
{
    TagLayout l;
    l.width = sheet.tagWidth;
    l.height = sheet.tagHeight;
    l.items.push_back(actText("ACT", text::clip(label.act), 927, 167, 48));
    l.items.push_back(actText("LABELCODE", label.labelCode, 1167, 833, 12));
    l.items.push_back(actText("CLASSLETTER", text::clip(label.classLetter), 1365, 979, 18));
    // A symbol takes 3 x 40 + 6 x 15 + 40 = 250, so eight characters and the two stars run from
    // 250 to 2750, the last gap included.
    for (const QRect &r : Code39Boxes(250, 1250, label.labelCode))
        l.items.push_back(LayoutItem::bar("CODE39", r.x(), r.y(), r.width(), r.height()));
    const int32_t edge = 15;
    // Four bars form a square of 1000. The lower and right ones start 15 early, at 4610 and 1985,
    // so that the outer edges land on 4625 and 2000.
    l.items.push_back(LayoutItem::bar("BOX", 1000, 3625, 1000, edge));
    l.items.push_back(LayoutItem::bar("BOX", 1000, 4625 - edge, 1000, edge));
    l.items.push_back(LayoutItem::bar("BOX", 1000, 3625, edge, 1000));
    l.items.push_back(LayoutItem::bar("BOX", 2000 - edge, 3625, edge, 1000));
    l.items.push_back(actText("AFFIX", QStringLiteral("AFFIX"), 1302, 3875, 12));
    l.items.push_back(actText("LABEL", QStringLiteral("LABEL"), 1271, 4156, 12));
    // Clipping can leave a text empty, such as the letter of an unknown class. The test of the
    // kind keeps the bars.
    l.items.erase(std::remove_if(l.items.begin(), l.items.end(),
                                 [](const LayoutItem &it) { return it.kind == LayoutItem::Text && it.text.isEmpty(); }),
                  l.items.end());
    return l;
}

ActRun::ActRun(PrintEnv &env, uint8_t allMarked, bool markTags) : env_(env), all_(allMarked), markTags_(markTags) {}

ActRun::~ActRun()
{
    finish();
}

bool ActRun::start()
{
    AppContext &ctx = *env_.ctx;
    // Set before the first exit: ending() returns it, and finish() closes and marks nothing for a
    // run that never started.
    started_ = true;
    if (markTags_)
        env_.response = 2;
    if (!env_.job || !env_.job->isOpen() || !env_.files || (!all_ && !env_.mcl)) {
        failed_ = true;
        finish();
        return false;
    }
    // Changes the program's own setting; handle() gives it to tags that have no copies of their
    // own.
    if (ctx.glo.COPIES == 0)
        ctx.glo.COPIES = 1;
    if (ctx.tco.ACT_PRINTER_TYPE == 0) {
        SeedTagmediaIfNew(env_.files->TME());
        tagmedia tme;
        tme.NAME = text::clip(ctx.tco.ACT_NAME).left(10);
        if (tme.NAME.isEmpty() || !env_.files->TME().fetch(tagmedia::NAME_KEY, tme)) {
            showError(ctx, QStringLiteral("A default ACT tag must be selected in Program Setup before you can print tags"),
                      QStringLiteral("Process Error"), Msg::Icon::None);
            failed_ = true;
            finish();
            return false;
        }
        sheet_ = ActSheetFor(tme);
        setup_ = ctx.devices ? ctx.devices->setupFor(text::clip(ctx.tco.ACT_PRINTER)) : PrinterSetup{};
        // handle() adds one page for each copy, so a higher count here would multiply them: 3
        // copies at 2 would come out as 6.
        setup_.copies = 1;
        setup_.orientation = tme.LANDSCAPE == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    } else {
        tagprinters tpr;
        tpr.PRINTERNUMBER = ctx.tco.ACT_PRINTER_TYPE;
        if (!env_.files->TPR().fetch(tagprinters::NUMBERKEY, tpr)) {
            showError(ctx,
                      QStringLiteral("A valid default act printer must be selected in Program Setup before you can "
                                     "print tags."),
                      QStringLiteral("Process Error"), Msg::Icon::Exclamation);
            failed_ = true;
            finish();
            return false;
        }
        direct_ = true;
        printer_ = std::make_unique<DirectPrinter>(ctx);
        TagRun run;
        if (!printer_->open(tpr, text::clip(tpr.FILEPREFIX) + QStringLiteral("act.txt"), run)) {
            failed_ = true;
            finish();
            return false;
        }
    }
    if (all_) {
        // The row ids are collected before anything prints, because marking changes TAG, the
        // column this query selects by.
        auto cursor = env_.job->MCL().where(QStringLiteral("TAG = ?"), {1});
        mcont_label mcl;
        while (cursor.next(mcl))
            view_.push_back(cursor.rowId());
        if (view_.empty()) {
            finish();
            return false;
        }
        return true;
    }
    // the tag in the buffer, at once
    mcont_label mcl = *env_.mcl;
    // Looks up the row id only; what prints and is saved is the buffer's tag. A tag not stored
    // keeps row 0, and mark() then writes no row.
    mcont_label key;
    key.SYSID = mcl.SYSID;
    int64_t row = 0;
    if (env_.job->MCL().fetch(mcont_label::SYSID_KEY, key))
        row = env_.job->MCL().rowId();
    ++read_;
    handle(row, mcl);
    finish();
    return false;
}

bool ActRun::handle(int64_t row, mcont_label &mcl)
{
    AppContext &ctx = *env_.ctx;
    // The count filled in here is saved with the tag when it is marked.
    if (mcl.COPIES == 0)
        mcl.COPIES = ctx.glo.COPIES;
    const int copies = std::max<int>(1, mcl.COPIES);
    const ActLabel label = ActLabelFor(mcl, env_.labelChars ? env_.labelChars() : RandomLabelChars());
    // Counted before the output, so a label that fails leaves handled_ above printed_ and
    // complete() false.
    ++handled_;
    if (direct_) {
        ActValues v;
        v.act = label.act;
        v.labelCode = label.labelCode;
        v.classLetter = label.classLetter;
        if (!printer_->sendAct(v, copies)) {
            failed_ = true;
            return false;
        }
        labels_.push_back(label);
        Pending p{row, mcl};
        return mark(p);
    }
    // Opened with the first label, so a run whose tags were all unmarked meanwhile produces no
    // document.
    if (!page_) {
        page_ = std::make_unique<PageOutput>(ctx);
        const QString title = all_ ? QStringLiteral("Crateline ACT Labels")
                                   : QStringLiteral("Crateline ACT Label CntrID: ") + text::clip(mcl.CONTAINERID);
        if (!page_->open(setup_, title, sheet_)) {
            failed_ = true;
            return false;
        }
    }
    const TagLayout layout = ActLabelLayout(label, sheet_);
    for (int c = 0; c < copies; ++c) {
        if (!page_->add(layout)) {
            failed_ = true;
            return false;
        }
    }
    labels_.push_back(label);
    pending_.push_back(Pending{row, mcl});
    return true;
}

bool ActRun::mark(Pending &p)
{
    // Counted even when the caller does the marking, as complete() compares this with handled_.
    ++printed_;
    if (!markTags_)
        return true;
    p.mcl.TAG = 2;
    if (p.row > 0 && !env_.job->MCL().updateRow(p.row, p.mcl)) {
        showError(*env_.ctx,
                  QStringLiteral("The printed tag %1 could not be marked printed.|%2")
                      .arg(text::clip(p.mcl.CONTAINERID), env_.job->lastError().text),
                  QStringLiteral("Process Error"), Msg::Icon::Exclamation);
        failed_ = true;
        return false;
    }
    if (!all_ && env_.mcl)
        *env_.mcl = p.mcl;
    if (all_)
        moveCounters(env_, p.mcl);
    return true;
}

bool ActRun::step(int count)
{
    if (finished_ || failed_ || cancelled_)
        return false;
    storage::Transaction tx(*env_.job->dataFile());
    for (int i = 0; i < count && next_ < view_.size(); ++i) {
        const int64_t row = view_[next_++];
        ++read_;
        mcont_label mcl;
        // The tag is read again because it may have changed since start() listed it; one no longer
        // marked is passed over.
        if (!env_.job->MCL().fetchRow(row, mcl) || mcl.TAG != 1)
            continue;
        if (!handle(row, mcl))
            break;
    }
    // Commits after a failure too: direct labels sent before it stay marked.
    tx.commit();
    more_ = !failed_ && next_ < view_.size();
    return more_;
}

SlicedRun::Status ActRun::runSlice(std::chrono::milliseconds budget)
{
    // One tag a step, so the clock is looked at after each label.
    return runSteps(budget, 1);
}

// Works once; later calls, the destructor's among them, return at ending(). A cancelled run still
// closes its document and marks the labels in it.
void ActRun::finish()
{
    if (!ending())
        return;
    if (page_ && page_->isOpen()) {
        // the labels count once their pages are in the printer or file
        if (page_->close() && !pending_.empty()) {
            storage::Transaction tx(*env_.job->dataFile());
            for (Pending &p : pending_)
                if (!mark(p))
                    break;
            tx.commit();
        } else {
            failed_ = true;
        }
    }
    pending_.clear();
    page_.reset();
    if (printer_)
        printer_->close();
    // Response becomes 1 for a marking run over the marked tags that handled at least one and
    // neither failed nor was cancelled.
    if (markTags_ && all_ && !failed_ && !cancelled_ && handled_ > 0)
        env_.response = 1;
}

void PrintACTLabels(PrintEnv &env, uint8_t allMarked)
{
    ActRun run(env, allMarked);
    if (!run.start())
        return;
    env.ctx->dialogs->runProgress(run, TagRunLook(QStringLiteral("Printing ACT Labels"), QStringLiteral("PrintACTLabels")));
    run.finish();
}

bool PrintActLabelOf(PrintEnv &env, const mcont_label &mcl)
{
    // The run works on copies of the environment and the tag, so the caller's buffer and response
    // stay as they were. Both are declared before the run, which keeps a reference to them until
    // its destructor.
    PrintEnv one = env;
    mcont_label copy = mcl;
    one.mcl = &copy;
    ActRun run(one, 0, false);
    run.start();
    run.finish();
    return run.complete();
}
