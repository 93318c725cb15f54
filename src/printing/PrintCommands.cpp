#include "printing/PrintCommands.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintTagLabels.h"

taglog JobRecordOf(AppContext &ctx, const JobFile &job)
{
    taglog tlg;
    const QString name = job.fileName();
    if (!ctx.files || !JobFile::isJobFileName(name) || name.compare(QLatin1String("quicktag.tps"), Qt::CaseInsensitive) == 0)
        return tlg;
    bool ok = false;
    const int32_t sysid = name.left(8).toInt(&ok);
    if (!ok)
        return tlg;
    taglog key;
    key.SYSID = sysid;
    if (ctx.files->TLG().fetch(taglog::SYSID_KEY, key))
        tlg = key;
    return tlg;
}

uint8_t PrintCurrentTagOfJob(AppContext &ctx, JobFile &job, mcont_label &mcl)
{
    PrintEnv env;
    env.ctx = &ctx;
    env.job = &job;
    env.tlg = JobRecordOf(ctx, job);
    env.mcl = &mcl;
    mcont_summary mdc;
    if (job.isOpen() && FetchTagSummary(job, mcl, mdc))
        env.mdc = &mdc;
    UseProgramServices(env);
    return PrintCurrentTag(env);
}

void PrintMarkedTagsOfJob(AppContext &ctx, JobFile &job)
{
    PrintEnv env;
    env.ctx = &ctx;
    env.job = &job;
    env.tlg = JobRecordOf(ctx, job);
    UseProgramServices(env);
    PrintContainerTags(env, 1);
}
