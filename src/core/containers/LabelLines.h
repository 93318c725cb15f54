#pragma once
#include "platform/LabelingListsRecords.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

struct mcont_label;
struct mcont_summary;
struct msegment;
struct taglog;
struct tagsetup;

// What the label lines read besides the label itself: the settings, the
// job's taglog record, GLO:DELIVERYDAY and the clock (empty: the system
// clock), so that tests can fix the date and time.
struct LabelLineEnv {
    const tagsetup &tco;
    const taglog &tlg;
    QString deliveryDay;
    std::function<QDateTime()> now = {};
};

// The level texts of a container level code, one row per level letter, one
// column per container class. A starred cell also sets MCL:ROUTETYPE "C".
struct ContainerLevelRow {
    char letter;
    const char *mother;  // "M..."
    const char *sack;    // "S..."
    const char *tray;    // "T..."
    const char *pallet;  // "P..."
    bool sackRoute;
    bool trayRoute;
};
const ContainerLevelRow *containerLevelTable(int *count);

// Class, piece type, sortation and level texts of an imported label.
void SetLabelClassTexts(mcont_label &mcl, const msegment &mds, const mcont_summary &mdc);
// Destination and content lines, ZIP fields, zebra flag and barcode of the
// label from a labeling-list CIN entry; then the extraneous line.
void FillLabelLines(mcont_label &mcl, const TYPQQNCININFO &entry, uint8_t singleTag,
                    const LabelLineEnv &env);
// MCL:EXTRANEOUSPRINT from the Extraneous Line settings.
void BuildExtraneousLine(mcont_label &mcl, int32_t pieces, uint8_t singleTag,
                         const LabelLineEnv &env);

// The first "BMC" as "NDC" and back (case counts), cut to 40 characters.
QString BMCtoNDC(const QString &text);
QString NDCtoBMC(const QString &text);

// A count with comma thousands separators: 1250 -> "1,250".
QString formatPieces(int32_t pieces);
