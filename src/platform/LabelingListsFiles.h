#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Reading of one plain-text list file: "#" starts a comment line, the first
// other line names the columns, every further line is one record with its
// fields separated by "|". Texts are decoded as Latin-1.
struct ListFileTable {
    QString fileName;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<int> lineNumbers;

    int column(const QString &name) const { return columns.indexOf(name); }
};

struct ListFileResult {
    bool ok = false;
    bool missing = false;   // the file is not there or cannot be read
    QString error;          // "file, line n: reason"
};

ListFileResult readListFile(const QString &path, const QStringList &expectedColumns,
                            ListFileTable &table);

// A destination line such as "ADC CHICAGO IL 606": city words, the 2-letter
// state and a 3- or 5-digit ZIP. False when the text is not of that form.
struct DestinationLine {
    QString city;
    QString state;
    QString zip;
};
bool parseDestinationLine(const QString &text, DestinationLine &out);
