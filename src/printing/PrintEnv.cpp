#include "printing/PrintEnv.h"

#include "core/AppContext.h"
#include "core/jobs/Counters.h"
#include "core/services/ImbSerials.h"
#include "platform/BarcodeService.h"

#include <memory>


bool DrawTagImage(AppContext &ctx, const TagImageSpec &spec, const QString &folder, TagImage &out)
{
    out = TagImage{};
    if (!ctx.barcodes)
        return false;
    BarcodeRequest req{};
    BarcodeResponse resp{};
    SetImageDrawing(req, spec, ctx.tco.WRITEOUTKRDXMLFILES, folder);
    req.BARCODEDATA = spec.data;
    req.VERTICAL = 0;
    req.RATIO = 0;
    req.ALIGNMENT = 0;
    req.QUIETZONEHEIGHT = 0;
    req.QUIETZONEWIDTH = 0;
    req.CONVERTTOBW = 0;
    ctx.barcodes->BARCODE(req, resp, &out.image);
    if (resp.RESULT != 1 || out.image.isNull())
        return false;
    const int32_t res = static_cast<int32_t>(spec.resolution);
    out.width = ImageMils(resp.IMAGEWIDTH, res);
    out.height = ImageMils(resp.IMAGEHEIGHT, res);
    return true;
}

void UseProgramServices(PrintEnv &env)
{
    AppContext *ctx = env.ctx;
    env.files = ctx->files;
    env.nextPalletNumber = [ctx] { return ctx->counters->NextPalletNumber(); };
    env.assignSerials = [ctx, shown = std::make_shared<bool>(false)](const std::vector<ImbRequestItem> &rows) {
        // A run asks tag by tag: a service that fails says so once.
        std::vector<ImbResponseItem> answers;
        AssignIMbSerials(*ctx, rows, answers, shown.get());
        return answers;
    };
    env.drawImage = [ctx](const TagImageSpec &spec, const QString &folder, TagImage &out) {
        return DrawTagImage(*ctx, spec, folder, out);
    };
    // The pallet counter's block is left alone when someone else holds one.
    auto ownPallets = std::make_shared<bool>(false);
    env.beginNumberBlocks = [ctx, ownPallets] {
        if (ctx->barcodes && ctx->imb.PARTICIPATEINIMB)
            ctx->barcodes->beginSerialBlocks();
        *ownPallets = ctx->counters && !ctx->counters->holdsPalletBlock();
        if (*ownPallets)
            ctx->counters->BeginPalletBlock();
    };
    env.endNumberBlocks = [ctx, ownPallets] {
        if (ctx->barcodes)
            ctx->barcodes->endSerialBlocks();
        if (*ownPallets && ctx->counters)
            ctx->counters->EndPalletBlock();
        *ownPallets = false;
    };
}
