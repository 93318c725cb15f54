#include "core/jobs/OpenLastJob.h"

#include "core/AppContext.h"
#include "core/jobs/JobSession.h"

void OpenLastJob(AppContext &ctx, const std::function<void(const taglog &)> &openWindow)
{
    taglog tlg;
    if (!JobSession::lastJob(ctx, tlg))
        return;
    ctx.glo.JOBMODE = 69;
    if (openWindow)
        openWindow(tlg);
}
