#pragma once
#include <cstdint>
#include <memory>

struct AppContext;
class BarcodeService;

// The program's barcode service over its data folder (ctx.glo.DATAPATH):
// the serial store "imbserials.db" and the kept request files in
// "krdrequests" there. The caller owns it and sets ctx.barcodes.
std::unique_ptr<BarcodeService> CreateBarcodeService(const AppContext &ctx);

// Checks that the barcode service answers: 0 when it does, and then its
// request files older than TCO:DELETEKRDXMLFILESOLDERTHANDAYS days are
// removed; 5 when it does not, with the warning "Warning qnKRD is not
// responding." unless quiet.
uint8_t ValidateKRDVersion(AppContext &ctx, uint8_t quiet);

// Main's first-open step (Main shows "Initializing KRD, please wait..."
// around it): ValidateKRDVersion with the warning. Always 0; start-up goes
// on whatever the check says.
uint8_t StartBarcodeService(AppContext &ctx);
