#pragma once
// Builds Mail.Dat input files for tests: fixed-width records with text
// placed at given columns (counting from 1), written as text lines.
//
// How to use:
//     MailDatRecord r(411);
//     r.put(1, "JOB00001").put(9, "0001").put(73, "F");
//     r.put(76, 77, "ab");              // padded or cut to columns 76-77
//     writeMailDatFile(dir + "/JOB.SEG", {r.bytes()});
// The builders below make header and segment records of a version with
// the columns placed independently of the program's own maps.
#include <QByteArray>
#include <QList>
#include <QString>
#include <string_view>

class MailDatRecord {
public:
    explicit MailDatRecord(int length);
    // Text starting at column from, cut at the end of the record.
    MailDatRecord &put(int from, std::string_view text);
    MailDatRecord &put(int from, const QString &text); // Latin-1
    // Text left-aligned in columns from..to, blank-padded or cut.
    MailDatRecord &put(int from, int to, std::string_view text);
    MailDatRecord &put(int from, int to, const QString &text);
    // The record without its trailing blanks when trimmed (a short line).
    QByteArray bytes(bool trimmed = false) const;
    int length() const { return static_cast<int>(data_.size()); }
    char at(int column) const { return data_.at(column - 1); }

private:
    QByteArray data_;
};

enum class LineEnd { CRLF, LF };

// Writes the records one a line; false when the file cannot be written.
bool writeMailDatFile(const QString &path, const QList<QByteArray> &records, LineEnd end = LineEnd::CRLF);

// A header record (2000 bytes) of a version: job ID in 1-8, the code in 9-12
// and, where the version has one, the status "C" (column 17, or 382 for "00-1").
MailDatRecord mailDatHeaderRecord(std::string_view version, std::string_view jobId = "JOB00001",
                                  char status = 'C');
