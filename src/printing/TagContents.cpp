/*
 * Collects the records behind one tag, has BuildTagLines make its texts and then lets
 * AssignTagCodes add the codes, which build on those texts. The services passed along refer to
 * env, job and ctx, so they are meant for use within the call only.
 */
#include "printing/TagContents.h"

#include "core/AppContext.h"
#include "core/jobs/JobFile.h"
#include "platform/DayNumbers.h"
#include "printing/TagBarcodes.h"

bool FetchJobHeader(JobFile &job, mheader &mdh)
{
    auto c = job.MDH().inFileOrder();
    return c.next(mdh);
}

void CopyTagCodes(const mcont_label &from, mcont_label &to)
{
    to.LABELBARCODECHAR24 = from.LABELBARCODECHAR24;
    to.IMTBUID = from.IMTBUID;
    to.UNIQUECONTAINERID = from.UNIQUECONTAINERID;
}

TagLines FillTagContents(PrintEnv &env, int64_t row, mcont_label &mcl, const TagStyle &style, const mheader *mdh,
                         const mcont_summary *mdc)
{
    AppContext &ctx = *env.ctx;
    JobFile &job = *env.job;
    msegment mds;
    // Stays null unless the fetch succeeds, so BuildTagLines gets no half-filled record that holds
    // just the search key; tcnp follows the same rule.
    const msegment *mdsp = nullptr;
    if (env.tlg.IMPORTED != 0 && style.kind == TagKindPallet) {
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        if (job.MDS().fetch(msegment::JOB_ID_KEY, mds))
            mdsp = &mds;
    }
    tagcontainer tcn;
    const tagcontainer *tcnp = nullptr;
    if (style.kind == TagKindPallet && text::clip(mcl.CONTAINERTYPE) == QLatin1String("M")) {
        tcn.JOBID = mcl.JOBID;
        tcn.SEGMENTID = mcl.SEGMENTID;
        tcn.CONTAINERTYPE = mcl.CONTAINERTYPE;
        tcn.CONTAINERID = mcl.CONTAINERID;
        if (job.TCN().fetch(tagcontainer::CONTAINERID_KEY, tcn))
            tcnp = &tcn;
    }

    TagLineInput in;
    in.mcl = &mcl;
    in.mdc = mdc;
    in.mdh = mdh;
    in.mds = mdsp;
    in.tcn = tcnp;
    in.tco = &ctx.tco;
    in.actOnLabel = ctx.glo.ACT_ON_LABEL != 0;
    in.gloCopies = &ctx.glo.COPIES;
    TagLines loc = BuildTagLines(in, style);

    TagCodeSettings cs;
    cs.mailerId = ctx.tco.MAILERID;
    cs.overwriteTraySacks = ctx.imb.OVERWRITETRAYSACKSLABEL24 != 0;
    cs.overwritePallets = ctx.imb.OVERWRITEPALLETSWITHUCID != 0;
    TagCodeServices sv;
    sv.jobSysId = env.tlg.SYSID;
    sv.today = DayNumbers::today();
    sv.gloPalletNumber = &ctx.glo.PALLETNUMBER;
    sv.nextPalletNumber = env.nextPalletNumber;
    // Wraps a single request as a batch of one. The test matters: a lambda around an empty
    // function would look usable to askSerial and throw when called.
    if (env.assignSerials)
        sv.assignSerial = [&env](const ImbRequestItem &r) { return env.assignSerials({r}); };
    // Row 0 means the tag is not stored: the write does nothing, and the new codes live only in
    // mcl and the lines.
    sv.writeTag = [&job, row](const mcont_label &rec) {
        // only the codes (as CopyTagCodes)
        if (row > 0)
            job.MCL().updateFields(row, {QStringLiteral("LABELBARCODECHAR24"), QStringLiteral("IMTBUID"),
                                         QStringLiteral("UNIQUECONTAINERID")},
                                   {rec.LABELBARCODECHAR24, rec.IMTBUID, rec.UNIQUECONTAINERID});
    };
    AssignTagCodes(mcl, loc, style, cs, sv);
    return loc;
}
