#include "core/jobs/JobSession.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

namespace {
const QString kSection = QStringLiteral("Crateline Setup");
const QString kLastFile = QStringLiteral("Last File");
} // namespace

void ShowJobFileFailure(Messages &messages, const QString &what)
{
    messages.show(QStringLiteral("The job file could not be read or written.|") + what,
                  QStringLiteral("Process Error...  "), Msg::Icon::Information, Msg::Ok, Msg::Ok);
}

bool RemoveJob(AppContext &ctx, const taglog &tlg, JobRemoval what)
{
    bool gone = true;
    auto &table = ctx.files->TLG();
    taglog stored;
    stored.SYSID = tlg.SYSID;
    if (table.fetch(taglog::SYSID_KEY, stored) && !table.remove()) {
        ShowJobFileFailure(*ctx.messages, table.lastError().summary());
        gone = false;
    }
    if (what == JobRemoval::RecordAndFile && !text::clip(tlg.FILENAME).isEmpty()
        && !JobFile::DeleteQueueFile(ctx.glo.DATAPATH, tlg.FILENAME, *ctx.messages))
        gone = false;
    return gone;
}

JobSession::JobSession(AppContext &ctx) : ctx_(ctx) {}

JobSession::~JobSession() = default;

bool JobSession::open(const taglog *current, const ImportJob &import)
{
    return choose(current, import) && openTables();
}

bool JobSession::choose(const taglog *current, const ImportJob &import)
{
    if (open_ || !ctx_.files)
        return false;
    switch (ctx_.glo.JOBMODE) {
    case 1:
        tlg_ = taglog();
        if (!ctx_.dialogs || !ctx_.dialogs->jobForm(ctx_, tlg_, FormRequest::Insert))
            return false;
        break;
    case 2:
        if (!ctx_.dialogs || !ctx_.dialogs->pickJob(ctx_, tlg_))
            return false;
        break;
    case 3:
        if (!import || !import(tlg_))
            return false;
        break;
    default:
        if (current)
            tlg_ = *current;
        break;
    }

    job_ = std::make_unique<JobFile>(ctx_.glo.DATAPATH, *ctx_.messages);
    if (!job_->SetJobTableNames(tlg_)) {
        job_.reset();
        return false;
    }
    // A file left by an earlier job of this number that cannot be removed
    // must not be opened as the new job: the new job is dropped instead.
    if (ctx_.glo.JOBMODE == 1 && !job_->CreateJobQueueFile()) {
        RemoveJob(ctx_, tlg_, JobRemoval::RecordOnly);
        job_.reset();
        return false;
    }
    return true;
}

bool JobSession::openTables()
{
    if (open_ || !job_)
        return false;
    if (job_->OpenJobTables() == 0) {
        job_->CloseJobTables();
        return false;
    }
    open_ = true;
    if (ctx_.glo.JOBMODE != 0) {
        taglog again;
        again.SYSID = tlg_.SYSID;
        if (ctx_.files->TLG().fetch(taglog::SYSID_KEY, again))
            tlg_ = again;
    }
    savedAtOpen_ = tlg_.SAVED == 1;
    return true;
}

void JobSession::abandon()
{
    if (!open_)
        return;
    open_ = false;
    job_->CloseJobTables();
}

void JobSession::close()
{
    if (!open_)
        return;
    open_ = false;
    const bool saved = tlg_.SAVED == 1;
    if (saved && !savedAtOpen_) {
        auto &table = ctx_.files->TLG();
        taglog stored;
        stored.SYSID = tlg_.SYSID;
        const bool found = table.fetch(taglog::SYSID_KEY, stored);
        stored = tlg_;
        if (!found || !table.update(stored))
            ShowJobFileFailure(*ctx_.messages, table.lastError().summary());
    }
    if (saved)
        ctx_.settingsFile().put(kSection, kLastFile, QStringLiteral("%1").arg(tlg_.SYSID, 8, 10, QLatin1Char('0')));
    job_->CloseJobTables();
    if (!saved)
        RemoveJob(ctx_, tlg_);
    ctx_.glo.JOBMODE = 0;
}
