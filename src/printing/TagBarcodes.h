#pragma once
// The codes a tag carries at print time: which barcode, the serial requests,
// the pallet number, the human-readable texts and the image request.
#include "core/services/ImbSerials.h"
#include "platform/KrdRecords.h"
#include "printing/TagLines.h"

#include <QString>
#include <functional>
#include <vector>

// The outside services the codes need; a test fills them with fakes.
struct TagCodeServices {
    // One serial request, answered by the serial assignment (its answer rows).
    std::function<std::vector<ImbResponseItem>(const ImbRequestItem &)> assignSerial;
    // The next pallet number after the one just taken (blank on failure).
    std::function<QString()> nextPalletNumber;
    // Writes the tag record.
    std::function<void(const mcont_label &)> writeTag;
    QString *gloPalletNumber = nullptr;   // GLO:PALLETNUMBER, the pallet number waiting
    int32_t jobSysId = 0;                 // TLG:SYSID
    int32_t today = 0;                    // day number
};

struct TagCodeSettings {
    int32_t mailerId = 0;          // TCO:MAILERID
    bool overwriteTraySacks = false; // IMB:OVERWRITETRAYSACKSLABEL24
    bool overwritePallets = false;   // IMB:OVERWRITEPALLETSWITHUCID
};

// Text under the 24-digit tray barcode.
QString HumanReadable24(const QString &code, int mailerIdLength);
// Pallet text of a kept "99M" code.
QString PalletTextOfCode(const QString &code);
// Serial text of an Intelligent Mail pallet, from its unique container ID.
QString PalletSerialText(const QString &uniqueContainerId, int serialLength);

// Fills the barcode texts of the lines and asks for serials and pallet
// numbers as the tag needs them; writes the tag when it changes it.
void AssignTagCodes(mcont_label &mcl, TagLines &loc, const TagStyle &style, const TagCodeSettings &settings,
                    const TagCodeServices &services);

// What the barcode image request carries for one tag.
struct TagImageSpec {
    QString symbology;     // "Code128", "Code25Interleaved", "Code39"
    QString data;
    QString codeSet;       // "B", "C" or blank
    bool checkCode = false;
    double height = 0;     // thousandths of an inch
    double resolution = 0; // dots per inch
    double xDim = 0;       // mils
};
TagImageSpec ImageSpecFor(const TagLines &loc, const TagStyle &style, const tagsetup &tco);

// The drawing settings of an image request (one image or a batch) for a spec.
template <typename Request>
void SetImageDrawing(Request &req, const TagImageSpec &spec, uint8_t writeRequestFile, const QString &folder)
{
    req.CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
    req.WRITEXMLTOFILE = writeRequestFile;
    req.DONOTCHECKFORCONNECTIONPROBLEMS = 0;
    req.ATTEMPTTORESTARTKRD = 0;
    req.BARCODESYMBOLOGY = spec.symbology;
    req.IMAGEPATH = folder;
    req.BARCODEIMAGETYPE = QStringLiteral("Gif");
    req.CODE128CODESET = spec.codeSet;
    req.USECHECKCODE = spec.checkCode ? 1 : 0;
    req.GRAPHICSUNIT = QStringLiteral("Inch1000s");
    req.BARCODEHEIGHT = spec.height;
    req.RESOLUTIONHEIGHT = spec.resolution;
    req.RESOLUTIONWIDTH = spec.resolution;
    req.DIMENSIONHEIGHT = spec.xDim;
    req.DIMENSIONWIDTH = spec.xDim;
}

// Image size in thousandths of an inch from its pixels.
int32_t ImageMils(double pixels, int32_t resolution);
