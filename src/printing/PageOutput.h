#pragma once
// One document of tag bands on a page printer or PDF file (ctx.devices).
// Every failure is shown through ctx.messages once.
#include "core/support/OutputDevices.h"
#include "printing/TagLayout.h"
#include "printing/TagRenderer.h"

#include <memory>

struct AppContext;

class PageOutput {
public:
    explicit PageOutput(AppContext &ctx) : ctx_(ctx) {}
    ~PageOutput();

    // Opens the printer and the first sheet. False (shown) when it cannot.
    bool open(const PrinterSetup &setup, const QString &title, const TagSheet &sheet);
    // Places one band. False (shown) when the device failed.
    bool add(const TagLayout &layout);
    // Ends the document: true once every page is in the printer or file.
    bool close();
    bool isOpen() const { return writer_ != nullptr; }
    bool failed() const { return failed_; }
    void setTitle(const QString &title);

private:
    bool fail(const QString &why);
    AppContext &ctx_;
    std::unique_ptr<PrintTarget> target_;
    std::unique_ptr<TagPageWriter> writer_;
    bool failed_ = false;
};
