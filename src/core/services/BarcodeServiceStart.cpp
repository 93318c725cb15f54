#include "core/services/BarcodeServiceStart.h"

#include "core/AppContext.h"
#include "core/support/Messages.h"
#include "core/support/WaitCursor.h"
#include "platform/BarcodeService.h"

std::unique_ptr<BarcodeService> CreateBarcodeService(const AppContext &ctx)
{
    BarcodeService::Options o;
    o.dataFolder = AppendBackslash(ctx.glo.DATAPATH);
    return std::make_unique<BarcodeService>(o);
}

uint8_t ValidateKRDVersion(AppContext &ctx, uint8_t quiet)
{
    uint8_t result = 5;
    WaitCursor wait;
    KrdVersionRequest req;
    KrdVersionResponse resp;
    req.WRITEXMLTOFILE = ctx.tco.WRITEOUTKRDXMLFILES;
    req.DONOTCHECKFORCONNECTIONPROBLEMS = 1;
    if (ctx.barcodes && ctx.barcodes->KRDVERSIONVALIDATION(req, resp) != 0) {
        result = 0;
        ctx.barcodes->DELETEXMLFILES(ctx.tco.DELETEKRDXMLFILESOLDERTHANDAYS);
    } else {
        ctx.trace.DebugTrace(QStringLiteral("Barcode service check failed: ")
                             + (ctx.barcodes ? resp.EXCEPTION : QStringLiteral("no service")));
        if (!quiet && ctx.messages)
            ctx.messages->show(QStringLiteral("Warning qnKRD is not responding."),
                               QStringLiteral("Warning - Error communicating with qnKRD..."),
                               Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
    }
    return result;
}

uint8_t StartBarcodeService(AppContext &ctx)
{
    ValidateKRDVersion(ctx, 0);
    return 0;
}
