#include "printing/PrintDispatch.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/jobs/JobFile.h"
#include "platform/ProfileFile.h"
#include "core/support/Dialogs.h"
#include "platform/Text.h"
#include "printing/PrintTagLabels.h"
#include "printing/act/ActLabels.h"
#include "printing/batch/BatchLabels.h"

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
    if (NewTagPrintSetting(path) == QLatin1String("0")) {
        PrintTagLabels(env, batch);
        return;
    }
    LabelBatch labels;
    if (PreparePrintlabel(env, batch, labels)) {
        if (labels.options.DIRECTPRINTERINUSE)
            DirectTagPrint(env, labels);
        else
            PrintLabelBarcodes(env, labels);
    }
    RemoveLabelImages(labels);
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
        const bool onePrinter = text::clip(ctx.tco.ACT_PRINTER) == text::clip(ctx.tco.TRAY_PRINTER);
        const int c = ctx.dialogs->popup(QStringLiteral("Print Tray Tag|Print ACT Label|")
                                         + (onePrinter ? QStringLiteral("~Print Both|") : QStringLiteral("Print Both|"))
                                         + QStringLiteral("-|Cancel"));
        if (c == 1) {
            PrintContainerTags(env, 0);
        } else if (c == 2) {
            PrintACTLabels(env, 0);
        } else if (c == 3) {
            ctx.glo.PRINT_ACT = 1;
            PrintContainerTags(env, 0);
        }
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
