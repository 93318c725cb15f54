#include "core/jobs/JobCommands.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobForm.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/Text.h"

namespace {

// The job picker in the given mode; JOBMODE is back to 0 once it returns.
bool pick(AppContext &ctx, uint8_t mode, taglog &tlg)
{
    ctx.glo.JOBMODE = mode;
    ctx.request.GlobalRequest = WindowRequest::SelectRecord;
    const bool chosen = ctx.dialogs->pickJob(ctx, tlg);
    ctx.glo.JOBMODE = 0;
    return chosen;
}

} // namespace

bool CopyPrintJob(AppContext &ctx, const JobCopyHooks &hooks)
{
    if (!ctx.files || !ctx.dialogs)
        return false;
    LoadSettings(ctx);
    taglog source;
    if (!pick(ctx, 1, source))
        return false;
    taglog again;
    again.SYSID = source.SYSID;
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, again)) {
        ShowJobFileFailure(*ctx.messages, ctx.files->TLG().lastError().summary());
        return false;
    }
    source = again;

    // The form keeps what the source filled and gives the copy its own
    // number, file name, date and time.
    taglog copy = source;
    ctx.request.GlobalRequest = WindowRequest::InsertRecord;
    if (!ctx.dialogs->jobForm(ctx, copy, FormRequest::Insert))
        return false;
    if (CopyJobFile(ctx, source, copy, hooks))
        return true;
    RemoveJob(ctx, copy, JobRemoval::RecordOnly);
    return false;
}

bool DeletePrintJob(AppContext &ctx)
{
    if (!ctx.files || !ctx.dialogs)
        return false;
    LoadSettings(ctx);
    taglog tlg;
    if (!pick(ctx, 3, tlg))
        return false;
    const QString question = QStringLiteral("Are you sure you want to delete the ") + text::clip(tlg.DESCRIPTION)
                             + QStringLiteral(" print job?");
    if (ctx.messages->show(question, QStringLiteral("Process Request"), Msg::Icon::Exclamation, Msg::Yes | Msg::No,
                           Msg::No)
        != Msg::Yes)
        return false;
    taglog stored;
    stored.SYSID = tlg.SYSID;
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, stored)) {
        ShowJobFileFailure(*ctx.messages, ctx.files->TLG().lastError().summary());
        return false;
    }
    return DeleteJob(ctx, stored);
}
