#include "jobwindow/tagform/TagPreview.h"

#include "core/AppContext.h"
#include "core/containers/ContainerTypes.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "jobwindow/tagform/TagFormModel.h"
#include "platform/Text.h"
#include "printing/PrintEnv.h"
#include "printing/PrintTagLabels.h"
#include "printing/TagRenderer.h"

#include <QFile>
#include <QPainter>

TagPreview RenderTagPreview(TagFormModel &form, int dpi)
{
    TagPreview out;
    AppContext &ctx = form.context();
    JobFile &job = form.jobFile();
    mcont_label mcl = form.mcl;
    const int32_t kind = LabelToPrint(mcl.CONTAINERTYPE, QStringLiteral("0"));
    if (kind < TagKindTray || kind > TagKindPallet)
        return out;

    TagStyle style;
    style.kind = kind;
    style.pagePrinter = true;
    style.imTray = (kind == TagKindTray || kind == TagKindSack) && ctx.imb.PRINTIMTB;
    style.imPallet = kind == TagKindPallet && ctx.imb.PRINTIMCB;
    style.placard4x7 = style.imPallet && ctx.tco.BPP4X7;
    TagSheet sheet;
    if (ctx.files) {
        tagmedia tme;
        const QString name = kind == TagKindTray ? ctx.tco.TRAY_NAME
                             : kind == TagKindSack ? ctx.tco.SACK_NAME
                                                   : ctx.tco.PALLET_NAME;
        tme.NAME = text::clip(name).left(10);
        if (!tme.NAME.isEmpty() && ctx.files->TME().fetch(tagmedia::NAME_KEY, tme)) {
            style.twoInchSack = kind == TagKindSack && tme.ISTWOINCHSACK;
            sheet = SheetFor(tme, style);
        }
    }

    mcont_summary mdc;
    const bool haveMdc = FetchTagSummary(job, mcl, mdc);
    msegment mds;
    bool haveMds = false;
    if (form.imported() && kind == TagKindPallet) {
        mds.JOB_ID = mcl.JOBID;
        mds.SEGMENT_ID = mcl.SEGMENTID;
        haveMds = job.MDS().fetch(msegment::JOB_ID_KEY, mds);
    }
    tagcontainer tcn;
    form.putPalletContents(tcn);
    mheader mdh;
    auto hc = job.MDH().inFileOrder();
    const bool haveHeader = hc.next(mdh);

    // The codes as the form holds them; the print steps add nothing new.
    if (style.imTray || style.imPallet)
        mcl.LABELBARCODECHAR24 = form.codes.barcode24;
    uint8_t copies = ctx.glo.COPIES;
    TagLineInput in;
    in.mcl = &mcl;
    in.mdc = haveMdc ? &mdc : nullptr;
    in.mdh = haveHeader ? &mdh : nullptr;
    in.mds = haveMds ? &mds : nullptr;
    in.tcn = text::clip(mcl.CONTAINERTYPE) == QLatin1String("M") ? &tcn : nullptr;
    in.tco = &ctx.tco;
    in.actOnLabel = ctx.glo.ACT_ON_LABEL != 0;
    in.gloCopies = &copies;
    TagLines loc = BuildTagLines(in, style);
    TagCodeSettings cs;
    cs.mailerId = ctx.tco.MAILERID;
    AssignTagCodes(mcl, loc, style, cs, TagCodeServices{});

    out.spec = ImageSpecFor(loc, style, ctx.tco);
    TagImage image;
    if (!out.spec.data.isEmpty())
        out.barcodeDrawn = DrawTagImage(ctx, out.spec, ctx.glo.DATAPATH, image);
    if (!out.barcodeDrawn)
        image = TagImage{};
    out.layout = BuildTagLayout(loc, style, sheet, image, loc.ACT, ctx.glo.ACT_ON_LABEL != 0);

    const double scale = dpi / 1000.0;
    out.image = QImage(std::max(1, int(out.layout.width * scale)), std::max(1, int(out.layout.height * scale)),
                       QImage::Format_RGB32);
    out.image.setDotsPerMeterX(int(dpi / 0.0254));
    out.image.setDotsPerMeterY(int(dpi / 0.0254));
    out.image.fill(Qt::white);
    {
        QPainter painter(&out.image);
        painter.scale(scale, scale);
        PaintTagLayout(painter, out.layout, 0, 0);
    }
    if (image.valid())
        QFile::remove(image.file);
    return out;
}
