#pragma once
#include <QString>
#include <cstdint>

struct msegment;

// The container words and counts the job window shows and keeps.
namespace ContainerWords {

// Tag kind of a type code: 1 tray, 2 sack, 3 pallet, 0 none; with fine set,
// 4 for a mother pallet ("M") and 5 for a 1' tray ("O").
uint8_t kindOf(const QString &containerType, bool fine = false);
// "Pallet", "Sack", "1' Tray", ...; blank for codes without a name.
QString typeName(const QString &containerType);
bool isPallet(const QString &containerType);
// The shown wording: the first "BMC" becomes "NDC".
QString ndcWording(const QString &text);
// MDS:TAG from the segment's three counts.
void updateStatus(msegment &mds);

} // namespace ContainerWords
