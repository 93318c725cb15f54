#include "printing/PrintDispatch.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/jobs/JobFile.h"
#include "platform/ProfileFile.h"
#include "core/support/Dialogs.h"
#include "platform/Text.h"
#include "printing/PrintTagLabels.h"

namespace {
const QString kSection = QStringLiteral("Crateline Setup");
const QString kKey = QStringLiteral("NewTagPrint");
} // namespace

QString NewTagPrintSetting(const QString &settingsFile)
{
    QString value = ProfileFile::read(settingsFile, kSection, kKey, QString());
    if (value != QLatin1String("1") && value != QLatin1String("0")) {
        value = QStringLiteral("1");
        ProfileFile::write(settingsFile, kSection, kKey, value);
    }
    return value;
}

void PrintContainerTags(PrintEnv &env, uint8_t batch)
{
    const QString path = text::clip(env.ctx->glo.SETTINGSFILE);
    // Read (and mended) for every print; "1", the batch path, prints
    // through the one-pass path too.
    NewTagPrintSetting(path);
    PrintTagLabels(env, batch);
}

uint8_t PrintCurrentTag(PrintEnv &env)
{
    AppContext &ctx = *env.ctx;
    ctx.glo.PRINT_ACT = 0;
    if (!env.mcl)
        return 0;
    mcont_label &mcl = *env.mcl;
    const uint8_t before = mcl.TAG;

    bool segmentFound = false;
    if (env.tlg.IMPORTED && env.job && env.job->isOpen()) {
        msegment mds;
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        segmentFound = env.job->MDS().fetch(msegment::JOB_ID_KEY, mds);
    }

    if (IsTrayType(mcl.CONTAINERTYPE) && ctx.tco.PRINT_ACT && !text::clip(mcl.ACT).isEmpty()) {
        // ACT labels do not print yet: their items stay greyed.
        if (ctx.dialogs->popup(QStringLiteral("Print Tray Tag|~Print ACT Label|~Print Both|-|Cancel")) == 1)
            PrintContainerTags(env, 0);
    } else {
        PrintContainerTags(env, 0);
    }

    if (segmentFound && mcl.TAG == 2 && before != 2) {
        msegment mds;
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        if (env.job->MDS().fetch(msegment::JOB_ID_KEY, mds)) {
            if (before == 1 && mds.PCS_TAGGED > 0)
                mds.PCS_TAGGED -= 1;
            mds.PCS_MAILED += 1;
            UpdateSegmentTagStatus(mds);
            env.job->MDS().update(mds);
        }
    }
    ctx.glo.PRINT_ACT = 0;
    return mcl.TAG == 2 ? 1 : 0;
}
