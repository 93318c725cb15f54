#pragma once
#include "core/support/OutputDevices.h"

// Printers by name, through Qt Print Support.
class PrinterDevices : public OutputDevices {
public:
    std::unique_ptr<PrintTarget> open(const PrinterSetup &setup) override;
};
