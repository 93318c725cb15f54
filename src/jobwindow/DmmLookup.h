#pragma once
#include <QString>

class LabelingLists;
struct mcont_label;

// The DMM reference of a tag: the DMM field of the first content-identifier
// row the labeling lists give for it (asked again without the destination
// ZIP when the first answer is empty). Blank when there is no row; the
// lists' errors are not shown here.
QString DmmReference(LabelingLists &lists, const mcont_label &mcl);

// What the DMM command shows for a reference: "&DMM - M010.1" and
// "M010.1", or "&DMM" and nothing when there is none (blank, or the
// lists' "RUMORS" placeholder).
struct DmmCommandLook {
    QString itemText;
    QString buttonText;
    bool found = false;
};
DmmCommandLook dmmCommandLook(const QString &reference);
