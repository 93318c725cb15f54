#pragma once
// The label queue of the batch path and its print options: batch
// preparation fills both, the output (a page printer, or DirectTagPrint on
// a direct printer) reads them.
#include "core/dictionary/GlobalTables.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One label, in the order of the scan.
struct TagLabelQueueRow {
    QString DESTINATIONPRINT;     // 30
    QString CONTENTPRINT;         // 30
    QString MCLORIGINPRINT;       // 40, MCL:ORIGINPRINT unchanged
    QString ORIGINPRINT;          // 40
    QString EXTRANEOUSPRINT;      // 100
    QString DESTZIP;              // 5
    QString ZIPTAG;               // 3
    QString ACT;                  // 3
    int32_t COPIES = 0;
    QString MAILER;               // 45
    QString MAILERID;             // 10
    QString CRRTPRINT;            // 4
    QString LABELBARCODECHAR24;   // 24
    QString LABELBARCODECHAR10;   // 10
    QString HUMANREADABLESTRL24;  // 30
    QString HUMANREADABLESTR2;    // 30, the pallet text
    uint8_t ZEBRASTRIPINDICATOR = 0;
    QString CONTAINERTYPE;        // 1
    QString CONTAINERID;          // 6 digits with leading zeros
    std::array<QString, 9> MPRTRAYSSACKSPROMPT;   // 25 each
    std::array<int32_t, 9> MPRTRAYSSACKS{};
    int32_t PIECES = 0;
    QString PALLETNO;             // 6
    double TOTALWEIGHT = 0;
    double CONTAINERGROSSWGT = 0;
    int32_t INHOMEDATE = 0;
    struct Image {
        QString IMAGENAME;        // 256
        double IMAGEHEIGHT = 0;
        double IMAGEWIDTH = 0;
        uint8_t VALID = 0;
    } IMAGEGROUP;
};

using TagLabelQueue = std::vector<TagLabelQueueRow>;

// One run's options.
struct TagPrintOptions {
    int32_t CONTAINERTYPE = 0;        // 1 tray, 2 sack, 3 pallet, 0 none
    QString ORIGINALJOBNO;            // 25, page printers
    uint8_t BATCH = 0;                // 1 for a multi-tag run
    uint8_t ISTWOINCHSACK = 0;        // sacks with the tray elements (direct printers)
    uint8_t PRINTIMTBLABEL = 0;
    uint8_t PRINTIMCBLABEL = 0;
    uint8_t DIRECTPRINTERINUSE = 0;
    QString DIRECTPRINTERNAME;        // 260, the command file's name without folder
    tagprinters TAGPRINTERSRECORD;
    tagmedia TAGMEDIARECORD;
    QString IMAGEPATH;                // 516
};
