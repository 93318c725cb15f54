#pragma once
// Column maps: how the fields of one Mail.Dat record kind land in a record
// struct, by version, as data read by one slicer.
//
// How to use: write one table per record kind, each row
//     {versions, &mheader::FIELD, from, to, Conv::...}
// with columns counting from 1, both ends included, e.g.
//     const ColumnMap<mheader> kHeaderMap{{
//         {allVersions(),              &mheader::JOB_ID,        1,   8, Conv::Text},
//         {versionRange(V14_2, V26_1), &mheader::DATE_PREPARED, 215, 222, Conv::Date},
//     }};
// then kHeaderMap.apply(versionIndex, record, rec) fills every field whose
// row holds that version, in the order of the rows. A field without a row
// for the version keeps what the cleared record has. problems(n) lists
// rows that do not fit a record of n bytes, a conversion that does not
// suit its field, or a field mapped twice for one version; a test runs it
// over every map.
//
// Conversions:
//   Text       the columns as they stand (Latin-1), trailing blanks clipped
//   FirstChar  the first non-blank character ("left-aligned, first character")
//   Digits     only the digits, as text (a ZIP+4 with a dash gives 9 digits)
//   Date       YYYYMMDD to a day number, 0 when not a date
//   Time       HH:MM (24 hours) to hundredths after midnight plus one, 0 when not a time
//   Number     a whole number, 0 when blank or not a number
//   Tenths     a whole number divided by 10 (REAL)
//   TenThousandths  a whole number divided by 10000 (REAL)
// The slicing helpers below are public for stage logic that reads single
// columns outside a map (status tests, level codes).
#include "import/MailDatVersions.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

enum class Conv : uint8_t { Text, FirstChar, Digits, Date, Time, Number, Tenths, TenThousandths };

constexpr VersionSet allVersions() { return VersionSet((1u << kMailDatVersionCount) - 1); }

namespace mdcol {

// Columns from..to (1-based, inclusive) of a record; clamped to the record.
inline std::string_view cols(std::string_view rec, int from, int to)
{
    if (from < 1)
        from = 1;
    if (to > static_cast<int>(rec.size()))
        to = static_cast<int>(rec.size());
    if (to < from)
        return {};
    return rec.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}
inline char col(std::string_view rec, int at)
{
    return at >= 1 && at <= static_cast<int>(rec.size()) ? rec[static_cast<size_t>(at - 1)] : ' ';
}
std::string_view leftAligned(std::string_view s); // without leading blanks
QString text(std::string_view s);       // Latin-1, trailing blanks clipped
void assignText(QString &out, std::string_view s);   // text(s) into out's own buffer when it has room
QString firstChar(std::string_view s);
QString digits(std::string_view s);
int32_t date(std::string_view s);
int32_t time(std::string_view s);
int64_t number(std::string_view s);
bool convertsToText(Conv c);

} // namespace mdcol

template <class Rec>
using FieldRef = std::variant<QString Rec::*, int32_t Rec::*, double Rec::*, uint8_t Rec::*,
                              int16_t Rec::*, uint16_t Rec::*, uint32_t Rec::*>;

template <class Rec>
struct ColumnRow {
    VersionSet versions;
    FieldRef<Rec> field;
    int from;
    int to;
    Conv conv;
    const char *name = nullptr; // optional, for problems()
};

template <class Rec>
class ColumnMap {
public:
    ColumnMap(std::initializer_list<ColumnRow<Rec>> rows) : rows_(rows)
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            for (int v = 0; v < kMailDatVersionCount; ++v)
                if (rows_[i].versions.contains(static_cast<MailDatVersion>(v)))
                    byVersion_[static_cast<size_t>(v)].push_back(static_cast<uint16_t>(i));
    }

    void apply(MailDatVersion v, std::string_view rec, Rec &out) const
    {
        for (uint16_t i : byVersion_[static_cast<size_t>(v)])
            applyRow(rows_[i], rec, out);
    }

    QStringList problems(int recordLength) const
    {
        QStringList out;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const auto &r = rows_[i];
            const QString who = r.name ? QString::fromLatin1(r.name) : QStringLiteral("row %1").arg(i + 1);
            if (r.from < 1 || r.to < r.from || r.to > recordLength)
                out << QStringLiteral("%1: columns %2-%3 outside 1-%4").arg(who).arg(r.from).arg(r.to).arg(recordLength);
            if (r.versions.empty())
                out << QStringLiteral("%1: no versions").arg(who);
            const bool textField = std::holds_alternative<QString Rec::*>(r.field);
            const bool realField = std::holds_alternative<double Rec::*>(r.field);
            if (textField != mdcol::convertsToText(r.conv))
                out << QStringLiteral("%1: conversion does not suit the field").arg(who);
            if ((r.conv == Conv::Tenths || r.conv == Conv::TenThousandths) && !realField)
                out << QStringLiteral("%1: a scaled number needs a REAL field").arg(who);
        }
        for (int v = 0; v < kMailDatVersionCount; ++v) {
            std::set<std::pair<size_t, const void *>> seen;
            for (uint16_t i : byVersion_[static_cast<size_t>(v)]) {
                const auto key = identity(rows_[i].field);
                if (!seen.insert(key).second)
                    out << QStringLiteral("row %1: field mapped twice for version %2")
                               .arg(i + 1)
                               .arg(QString::fromLatin1(mailDatVersionCode(static_cast<MailDatVersion>(v)).data(),
                                                        static_cast<int>(mailDatVersionCode(static_cast<MailDatVersion>(v)).size())));
            }
        }
        return out;
    }

private:
    static std::pair<size_t, const void *> identity(const FieldRef<Rec> &f)
    {
        // A distinct address per member of one probe object.
        static const Rec probe{};
        const void *addr = std::visit([](auto m) -> const void * { return &(probe.*m); }, f);
        return {f.index(), addr};
    }

    static void applyRow(const ColumnRow<Rec> &r, std::string_view rec, Rec &out)
    {
        const std::string_view s = mdcol::cols(rec, r.from, r.to);
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(out.*m)>;
                if constexpr (std::is_same_v<T, QString>) {
                    switch (r.conv) {
                    case Conv::FirstChar: out.*m = mdcol::firstChar(s); break;
                    case Conv::Digits: out.*m = mdcol::digits(s); break;
                    default: mdcol::assignText(out.*m, s); break;
                    }
                } else if constexpr (std::is_same_v<T, double>) {
                    const double n = static_cast<double>(mdcol::number(s));
                    out.*m = r.conv == Conv::Tenths ? n / 10.0 : r.conv == Conv::TenThousandths ? n / 10000.0 : n;
                } else {
                    switch (r.conv) {
                    case Conv::Date: out.*m = static_cast<T>(mdcol::date(s)); break;
                    case Conv::Time: out.*m = static_cast<T>(mdcol::time(s)); break;
                    default: out.*m = static_cast<T>(mdcol::number(s)); break;
                    }
                }
            },
            r.field);
    }

    std::vector<ColumnRow<Rec>> rows_;
    std::array<std::vector<uint16_t>, kMailDatVersionCount> byVersion_;
};
