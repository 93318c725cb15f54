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
#include <QMap>
#include <QVariant>
#include <QString>
#include <string_view>
#include <variant>

class MailDatRecord {
public:
    explicit MailDatRecord(int length);
    // Text starting at column from, cut at the end of the record.
    MailDatRecord &put(int from, std::string_view text);
    MailDatRecord &put(int from, const QString &text); // Latin-1
    MailDatRecord &put(int from, const char *text) { return put(from, std::string_view(text)); }
    // Text left-aligned in columns from..to, blank-padded or cut.
    MailDatRecord &put(int from, int to, std::string_view text);
    MailDatRecord &put(int from, int to, const QString &text);
    MailDatRecord &put(int from, int to, const char *text) { return put(from, to, std::string_view(text)); }
    // The record without its trailing blanks when trimmed (a short line).
    QByteArray bytes(bool trimmed = false) const;
    char at(int column) const { return data_.at(column - 1); }

private:
    QByteArray data_;
};

enum class LineEnd { CRLF, LF };

// Writes the records one a line; false when the file cannot be written.
bool writeMailDatFile(const QString &path, const QList<QByteArray> &records, LineEnd end = LineEnd::CRLF);

// Where one field of a record kind lies for a version, as the test suite
// reads the record layouts on its own.
struct MailDatField {
    enum Kind { Text, Date, Time, Count };
    QString name; // the field of the record struct ("JOB_ID")
    int from;
    int to;
    Kind kind = Text;
};

// Header (2000 bytes) and segment (411 bytes) fields of a version; a code
// outside the list gives the fields of "any other code".
QList<MailDatField> mailDatHeaderLayout(const QString &version);
QList<MailDatField> mailDatSegmentLayout(const QString &version);

// A record with the values placed at their fields' columns for the version
// (fields the version lacks are left out), the rest filled with filler.
// The header also gets its version code and, where the version has one, the
// status character (column 17, or 382 for "00-1").
MailDatRecord mailDatHeaderRecord(const QString &version, const QMap<QString, QString> &values = {}, char status = 'C',
                                  char filler = ' ');
MailDatRecord mailDatSegmentRecord(const QString &version, const QMap<QString, QString> &values = {}, char filler = ' ');

// A field of a record read by its stored name, through the table layout.
template <class R>
QVariant recordField(const R &rec, const QString &name)
{
    const auto &layout = R::layout();
    const auto &fields = layout.decl().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        return std::visit([&](auto m) { return QVariant::fromValue(rec.*m); }, layout.members()[i]);
    }
    return QVariant();
}


