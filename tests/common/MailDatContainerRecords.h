#pragma once
#include <QByteArray>
#include <QString>

// Test-side builders of Mail.Dat container summary (CSM) and container label
// (CLR) lines. The columns are written down here on their own, apart from
// the import's maps, so that a wrong map shows in the tests.

// The printed lines of a container's label, in either file.
struct LabelLineFields {
    QString destLine1, destLine2, contents1, contents2, entryLine, userInfo;
};

struct CsmFields : LabelLineFields {
    QString job = QStringLiteral("JOB00001");
    QString segment = QStringLiteral("0001");
    QString type;          // container type code as Mail.Dat gives it
    QString id;            // container ID
    QString display;       // display container ID
    QString destZip;
    QString level;         // Mail.Dat level
    QString entryPoint;
    QString parent;        // parent pallet ID (mother pallet of 98-x)
    QString parentZip;     // 98-x only
    QString parentLevel;   // 98-x only
    QString shipDate;      // YYYYMMDD
    QString uniqueId;
    long copies = 0;
    long pieces = 0;
    QString weight;        // digits as they stand in the file
    QString upgradeable;
    // Label part (new versions): the lines, and
    QString barcode24, barcode10;
    bool zebraMark = false; // the "Z" column of 05-x to 08-x
};

struct ClrFields : LabelLineFields {
    QString job = QStringLiteral("JOB00001");
    QString segment = QStringLiteral("0001"); // 98-x only
    QString type;                             // 98-x only
    QString id;
    QString barcode;
    bool zebraMark = false; // "B"
};

// Places text at a 1-based column of a blank line, growing it as needed.
void putColumns(QByteArray &line, int from, int width, const QString &text, bool rightAlign = false);

QByteArray csmRecord(const QString &version, const CsmFields &f);
QByteArray clrRecord(const QString &version, const ClrFields &f);

