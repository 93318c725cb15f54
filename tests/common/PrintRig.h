#pragma once
#include "common/JobFixture.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/OutputDevices.h"
#include "platform/BarcodeService.h"
#include "printing/PrintEnv.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The printers of a test: a PDF file unless the test makes another target.
class RigDevices : public OutputDevices {
public:
    std::function<std::unique_ptr<PrintTarget>()> make;
    std::unique_ptr<PrintTarget> open(const PrinterSetup &) override { return make(); }
};

// A job printed to a PDF file ("tags.pdf" in the data folder), with the
// program's barcode service drawing the images and a stand-in serial
// service handing out 24-digit codes.
//
//   PrintRig rig(true, trays(3));
//   rig.menus.answerPopup(1);       // Trays
//   PrintContainerTags(rig.env, 1);
struct PrintRig {
    explicit PrintRig(bool imported, const std::vector<JobFixture::Tag> &tags = JobFixture::smallJob());
    PrintRig(const PrintRig &) = delete;
    PrintRig &operator=(const PrintRig &) = delete;

    // Destination, origin and extra lines and a 10-digit code on every tag.
    void fillLines();
    std::map<QString, mcont_label> tags();
    msegment segment(const QString &id);
    mcont_label tag(const QString &containerId) { return tags()[containerId]; }

    JobFixture fx;
    taglog tlg;
    std::unique_ptr<GlobalFiles> files;
    std::unique_ptr<JobFile> job;
    std::unique_ptr<BarcodeService> barcodes;
    ScriptedDialogs &menus = fx.dialogs;
    RigDevices devices;
    PrintEnv env;
    QString pdf;
    int64_t serial = 1;
    int pallet = 1;
};

// Trays 000001 to count in segment 0001, all with the same mark.
std::vector<JobFixture::Tag> trays(int count, uint8_t mark = 1);
