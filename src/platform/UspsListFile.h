#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// A labeling list in the form the USPS exports it: comma-separated, every
// field quoted and most values starting with a tab; a few lines of prose
// with an "Effective Date:" and a "Grace Date:" line; then a header row
// with a ZIP column and "Label To" columns, each of which may be followed
// by unnamed flag columns or footnote columns. Rows may be shorter or
// longer than the header. The ZIP cell holds a ZIP, a range ("006-009") or
// a comma list of both.
struct UspsListEntry {
    QString recordType; // 3DGS, 5DGS, SCF, ADC, AADC or NDC
    bool scheme = false; // a scheme's line: carries zipTag and wins over a plain line
    QString zipKey;      // a 3-digit prefix or a 5-digit ZIP
    QString city;        // as printed, trailing blanks dropped
    QString state;
    QString zip;         // the destination's ZIP
    QString zipTag;
    int line = 0;
};

struct UspsListFile {
    QString fileName;
    QString listId;      // "L002", from the file name or its prose; blank when neither names one
    QDate effective;
    QDate grace;
    QStringList recordTypes; // the lists this file gives, in column order
    std::vector<UspsListEntry> entries;

    // The list group of the dates (1: L001/L002, 2: L004/L005/L801, 3: L601).
    int dateGroup() const;
    QString displayName() const;
};

struct UspsListResult {
    bool ok = false;
    bool missing = false;
    QString error; // "file, line n: reason"
};

UspsListResult readUspsListFile(const QString &path, UspsListFile &out);
UspsListResult parseUspsList(const QString &fileName, const QByteArray &bytes, UspsListFile &out);
