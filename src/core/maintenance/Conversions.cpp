#include "core/maintenance/Conversions.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobSession.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/StorageTable.h"
#include "platform/Text.h"

namespace {

bool ask(AppContext &ctx, const QString &text, const QString &title)
{
    return ctx.messages->show(text, title, Msg::Icon::Exclamation, Msg::Yes | Msg::No, Msg::No) == Msg::Yes;
}

// The chosen job's tables, open; false (the failure shown) otherwise.
bool openChosenJob(AppContext &ctx, JobFile &job)
{
    taglog tlg;
    if (!ctx.dialogs || !ctx.dialogs->pickJob(ctx, tlg))
        return false;
    if (!job.SetJobTableNames(tlg))
        return false;
    ctx.glo.PENDINGCOMMAND = 0;
    if (job.OpenJobTables() == 0) {
        job.CloseJobTables();
        return false;
    }
    return true;
}

void runShown(AppContext &ctx, WorkPass &run, const QString &procedure)
{
    if (ctx.dialogs->runProgress(run, ConversionLook(procedure)) == SlicedRun::Failed)
        ShowJobFileFailure(*ctx.messages, run.failure());
}

bool numericId(const QString &id, int64_t &value)
{
    const QString t = id.trimmed();
    if (t.isEmpty() || !text::allDigits(t))
        return false;
    bool ok = false;
    value = t.toLongLong(&ok);
    return ok;
}

QString displayNumber(int64_t n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

} // namespace

QString ConvertedClass(const QString &cls)
{
    const QString c = text::clip(cls).toUpper();
    if (c == QLatin1String("STANDARD A"))
        return QStringLiteral("Standard");
    if (c == QLatin1String("STANDARD B"))
        return QStringLiteral("Package Services");
    return cls;
}

ProgressLook ConversionLook(const QString &procedure)
{
    ProgressLook look;
    look.title = QStringLiteral("Processing Records");
    look.objectName = procedure;
    return look;
}

QString ConversionPass::description() const
{
    return userText_.isEmpty() ? percentText() : percentText() + QLatin1Char('\n') + userText_;
}

RowConversionPass::~RowConversionPass()
{
    if (inTransaction_)
        file_->rollback();
}

bool RowConversionPass::beginRows(storage::TableCore &table, storage::DataFile &file, const QStringList &orderFields)
{
    file_ = &file;
    if (!table.rowIds(rows_, orderFields) || !file.begin()) {
        fail(table.lastError().summary());
        return false;
    }
    inTransaction_ = true;
    total_ = int64_t(rows_.size());
    return true;
}

bool RowConversionPass::nextRow(int64_t &row)
{
    if (next_ >= rows_.size())
        return false;
    row = rows_[next_++];
    ++counter_;
    return true;
}

void RowConversionPass::end(Status s)
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    // a cancel keeps what was converted; a failure nothing
    if (s == Failed)
        file_->rollback();
    else if (!file_->commit())
        fail(file_->lastError().summary());
}

// ---- class codes

ConvertClassRun::ConvertClassRun(JobFile &job)
    : RowConversionPass(QStringLiteral("Converting Class codes...")), job_(job)
{
}

bool ConvertClassRun::begin()
{
    return beginRows(job_.MCL(), *job_.dataFile(), {});
}

bool ConvertClassRun::step()
{
    int64_t row = 0;
    if (!nextRow(row))
        return false;
    auto &mcl = job_.MCL();
    mcont_label tag;
    if (!mcl.fetchRow(row, tag))
        return true;
    const QString cls = ConvertedClass(tag.CLS);
    if (cls == tag.CLS)
        return true;
    tag.CLS = cls;
    if (!mcl.updateRow(row, tag))
        fail(mcl.lastError().summary());
    else
        ++changed_;
    return true;
}

void ConvertTo001Class(AppContext &ctx)
{
    if (!ask(ctx, QStringLiteral("This process will replace Standard A/Standard B with Standard/Package Services.|"
                                 "Do you want to continue?"),
             QStringLiteral("Convert Class Codes")))
        return;
    JobFile job(ctx.glo.DATAPATH, *ctx.messages);
    if (!openChosenJob(ctx, job))
        return;
    ConvertClassRun run(job);
    runShown(ctx, run, QStringLiteral("ConvertTo001Class"));
    job.CloseJobTables();
}

// ---- container IDs

bool FindRenumberStart(JobFile &job, RenumberStart &start)
{
    start = RenumberStart();
    auto highest = [&start](int64_t, const QVariantList &v) {
        int64_t n = 0;
        if (numericId(v.value(0).toString(), n) && n > start.highest)
            start.highest = n;
    };
    bool ok = job.MCL().readFields({QStringLiteral("CONTAINERID")}, QString(), {},
                                   [&](int64_t row, const QVariantList &v) {
                                       ++start.tags;
                                       highest(row, v);
                                   });
    // New IDs must not meet a summary or pallet record that stays as it is.
    ok = ok && job.MDC().readFields({QStringLiteral("CONTAINER_ID")}, QString(), {}, highest);
    ok = ok && job.TCN().readFields({QStringLiteral("CONTAINERID")}, QString(), {}, highest);
    return ok;
}

RenumberRun::RenumberRun(AppContext &ctx, JobFile &job, const RenumberStart &start)
    : ConversionPass(QStringLiteral("Renumbering Container ID's...")), ctx_(ctx), job_(job), start_(start)
{
}

RenumberRun::~RenumberRun()
{
    if (inQty_)
        ctx_.files->MDQ().file().rollback();
    if (inJob_)
        job_.dataFile()->rollback();
}

bool RenumberRun::begin()
{
    auto &mcl = job_.MCL();
    if (!mcl.rowIds(rows_, {QStringLiteral("SYSID")})) {
        fail(mcl.lastError().summary());
        return false;
    }
    total_ = int64_t(rows_.size());
    nextId_ = start_.highest;
    nextDisplay_ = 0;
    if (!job_.dataFile()->begin()) {
        fail(job_.lastError().summary());
        return false;
    }
    inJob_ = true;
    auto &mdq = ctx_.files->MDQ();
    if (!mdq.open() || !mdq.file().begin()) {
        fail(mdq.lastError().summary());
        return false;
    }
    inQty_ = true;
    return true;
}

bool RenumberRun::step()
{
    if (next_ >= rows_.size())
        return false;
    const int64_t row = rows_[next_++];
    ++counter_;
    auto &mcl = job_.MCL();
    mcont_label tag;
    if (!mcl.fetchRow(row, tag))
        return true;
    ++nextId_;
    ++nextDisplay_;
    const QString oldId = tag.CONTAINERID;
    const QString newId = QString::number(nextId_);
    const QString display = displayNumber(nextDisplay_);
    tag.CONTAINERID = newId;
    tag.DISPLAYCONTAINERID = display;
    if (!mcl.updateRow(row, tag)) {
        fail(mcl.lastError().summary());
        return true;
    }

    mcont_summary mdc;
    mdc.JOB_ID = tag.JOBID;
    mdc.SEGMENT_ID = tag.SEGMENTID;
    mdc.CONTAINER_TYPE = tag.CONTAINERTYPE;
    mdc.CONTAINER_ID = oldId;
    if (job_.MDC().fetch(mcont_summary::SEGMENT_KEY, mdc)) {
        mdc.CONTAINER_ID = newId;
        mdc.DISPLAYCONTAINERID = display;
        if (!job_.MDC().update(mdc)) {
            fail(job_.MDC().lastError().summary());
            return true;
        }
    }

    tagcontainer tcn = TagContainerKey(tag);
    tcn.CONTAINERID = oldId;
    if (job_.TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn)) {
        tcn.CONTAINERID = newId;
        if (!job_.TCN().update(tcn)) {
            fail(job_.TCN().lastError().summary());
            return true;
        }
    }

    // The quantities are collected first: their key field is what changes.
    auto &mdq = ctx_.files->MDQ();
    mcont_qty from;
    from.JOB_ID = tag.JOBID;
    from.SEGMENT_ID = tag.SEGMENTID;
    from.CONTAINER_TYPE = tag.CONTAINERTYPE;
    from.CONTAINER_ID = oldId;
    std::vector<int64_t> qty;
    auto cursor = mdq.inKeyOrder(mcont_qty::CONTAINER_ID_KEY, &from, 4);
    mcont_qty q;
    while (cursor.next(q))
        qty.push_back(cursor.rowId());
    if (cursor.failed()) {
        fail(mdq.lastError().summary());
        return true;
    }
    for (int64_t r : qty)
        if (!mdq.updateFields(r, {QStringLiteral("CONTAINER_ID")}, {newId})) {
            fail(mdq.lastError().summary());
            return true;
        }
    return true;
}

void RenumberRun::end(Status s)
{
    storage::DataFile *jobFile = job_.dataFile();
    storage::DataFile &qtyFile = ctx_.files->MDQ().file();
    if (s != Done) {
        if (inQty_)
            qtyFile.rollback();
        if (inJob_)
            jobFile->rollback();
        inQty_ = inJob_ = false;
        return;
    }
    inJob_ = false;
    if (!jobFile->commit()) {
        fail(job_.lastError().summary());
        jobFile->rollback();
        qtyFile.rollback();
        inQty_ = false;
        return;
    }
    inQty_ = false;
    if (!qtyFile.commit()) {
        fail(qtyFile.lastError().summary());
        qtyFile.rollback();
    }
}

void RenumberCIDs(AppContext &ctx)
{
    if (!ask(ctx, QStringLiteral("This process will renumber ALL containerIDs.|Do you want to continue?"),
             QStringLiteral("Convert Class Codes")))
        return;
    JobFile job(ctx.glo.DATAPATH, *ctx.messages);
    if (!openChosenJob(ctx, job))
        return;
    RenumberStart start;
    if (!FindRenumberStart(job, start)) {
        ShowJobFileFailure(*ctx.messages, job.lastError().summary());
    } else if (!start.fits()) {
        ctx.messages->show(QStringLiteral("The container ID's of this job cannot be renumbered:|"
                                          "the highest ID is %1 and the job has %2 tags, so the new ID's "
                                          "would pass 999999.|Nothing was changed.")
                               .arg(start.highest)
                               .arg(start.tags),
                           QStringLiteral("Convert Class Codes"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    } else {
        RenumberRun run(ctx, job, start);
        runShown(ctx, run, QStringLiteral("RenumberCIDs"));
    }
    job.CloseJobTables();
}

// ---- job numbers

PopulateJobNumbersRun::PopulateJobNumbersRun(AppContext &ctx) : RowConversionPass(QString()), ctx_(ctx) {}

bool PopulateJobNumbersRun::begin()
{
    auto &tlg = ctx_.files->TLG();
    return beginRows(tlg, tlg.file(), {QStringLiteral("SYSID")});
}

bool PopulateJobNumbersRun::step()
{
    int64_t row = 0;
    if (!nextRow(row))
        return false;
    auto &table = ctx_.files->TLG();
    taglog tlg;
    if (!table.fetchRow(row, tlg))
        return true;
    if (!text::isBlank(tlg.JOBNUMBER) || text::isBlank(tlg.JOB_ID))
        return true;
    tlg.JOBNUMBER = tlg.JOB_ID;
    if (!table.updateRow(row, tlg))
        fail(table.lastError().summary());
    return true;
}

void PopulateTagLogJobNumbers(AppContext &ctx)
{
    if (!ask(ctx, QStringLiteral("This process will copy Job ID to all records that are missing Job Number "
                                 "information.|| Do you wish to continue?"),
             QStringLiteral("Populate missing Job Numbers...")))
        return;
    PopulateJobNumbersRun run(ctx);
    runShown(ctx, run, QStringLiteral("PopulateTagLogJobNumbers"));
}
