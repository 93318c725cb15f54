#pragma once
// The printable lines of one container tag, built at print time from the tag,
// its container summary, the job header and the settings. Plain functions:
// nothing here opens a file.
#include "core/containers/ContainerTypes.h"
#include "core/dictionary/JobTables.h"
#include "platform/Text.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct tagsetup;


// How one tag is printed; decided once per run.
struct TagStyle {
    int32_t kind = TagKindNone; // 1 tray, 2 sack, 3 pallet
    bool pagePrinter = true;
    bool imTray = false;      // tray or sack with the 24-digit code on a page printer
    bool imPallet = false;    // pallet with the "99M" code on a page printer
    bool twoInchSack = false; // sack stock 2 inches high
    bool placard4x7 = false;  // Intelligent Mail pallet on a 4x7 placard
};

// A prompt and count of a mother pallet's contents.
struct SummaryLine {
    QString prompt;
    int32_t count = 0;
};

// The working group of one tag (the LOC: lines).
struct TagLines {
    QString DESTINATIONPRINT;   // 30
    QString CONTENTPRINT;       // 30
    QString ORIGINPRINT;        // 40
    QString EXTRANEOUSPRINT;    // 50
    QString DESTZIP;            // 5
    QString ZIPTAG;             // 3
    QString ACT;                // 3
    QString CRRTPRINT;          // 4
    QString LABELBARCODECHAR24; // 24
    QString LABELBARCODECHAR10; // 10
    QString HUMANREADABLESTRL24;// 30
    QString HUMANREADABLESTR2;  // pallet text, 27
    QString MAILER;             // 45
    QString MAILERID;           // 10

    // Pallet placard values; empty or 0 when not printed.
    QString jobNumber;
    int32_t pieces = 0;
    QString palletNo;
    QString grossWeightLine;
    QString inHomeLine;
    std::vector<SummaryLine> summary;

    int32_t copies = 1;
};

// What one tag's lines are built from. The tag record is changed in place
// (presort wording, content line, copies), as it is saved when marked printed.
struct TagLineInput {
    mcont_label *mcl = nullptr;
    const mcont_summary *mdc = nullptr;      // may be null
    const mheader *mdh = nullptr;            // may be null
    const msegment *mds = nullptr;           // the tag's segment when found (imported jobs)
    const tagcontainer *tcn = nullptr;       // pallet contents when found
    const tagsetup *tco = nullptr;
    bool actOnLabel = false;                 // GLO:ACT_ON_LABEL
    uint8_t *gloCopies = nullptr;            // GLO:COPIES
};

// Builds every line but the barcode texts (TagBarcodes builds those).
TagLines BuildTagLines(const TagLineInput &in, const TagStyle &style);

void ApplyPresortWording(mcont_label &mcl);
QString OriginLineFor(const QString &origin, const TagStyle &style);
QString DestinationLineFor(const QString &destination, const QString &destZip, bool pallet);
QString ZipTagFor(const mcont_label &mcl, const TagStyle &style);
QString CarrierRouteFor(const mcont_label &mcl, const mcont_summary *mdc, const TagStyle &style);
QString ActFor(const mcont_label &mcl, const QString &char10, bool actOnLabel);
QString OriginMailerFor(const msegment *mds, const QString &settingsMailer);
QString GrossWeightLine(double weight);
QString InHomeLine(int32_t day);
std::vector<SummaryLine> MotherPalletSummary(const tagcontainer *tcn);
int32_t CopiesFor(mcont_label &mcl, uint8_t &gloCopies);
// Picture "n03" of a route number; non-numbers give "000".
QString RouteNumber3(const QString &route);
