#pragma once
#include <QString>
#include <cstdint>

struct mcont_label;
struct mcont_summary;
struct msegment;

// Container type codes: trays "O" "T" "E" "F" "L", sacks "S" "1".."5" "V",
// pallets "P" "M" "Z". The Is... tests compare the whole code (trailing
// blanks ignored, case counts); ContainerTypeName and LabelToPrint look at
// the first character only.
QString ContainerTypeName(const QString &type);
uint8_t IsTrayType(const QString &type);
uint8_t IsSackType(const QString &type);
uint8_t IsPalletType(const QString &type);
uint8_t IsContainerTypeM(const QString &type);
uint8_t IsContainerTypeO(const QString &type);

// Tag kinds of LabelToPrint.
enum TagKind : uint8_t {
    TagKindNone = 0,
    TagKindTray = 1,
    TagKindSack = 2,
    TagKindPallet = 3,
    TagKindMotherPallet = 4, // only with option 1
    TagKindOneFootTray = 5,  // only with option 1
};
// option is a number as text: 1 asks for the finer kinds 4 and 5.
uint8_t LabelToPrint(const QString &containerType, const QString &option);

// MCL:SORTATION from the upgradeable-mailpiece flag of the container
// summary; always 0.
uint8_t SortationFromUpgradeable(mcont_label &mcl, const mcont_summary &mdc);

// Recomputes MDS:TAG from the segment's tagged, mailed and total counts.
void UpdateSegmentTagStatus(msegment &mds);
