#include "jobwindow/ListingFields.h"

#include "core/dictionary/JobTables.h"

#include <QRegularExpression>
#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

const char *const kFieldTable[][2] = {
    {"Job ID", "mcl:JobID"},
    {"Segment ID", "mcl:SegmentID"},
    {"Container ID", "mcl:ContainerID"},
    {"Display Container ID", "mcl:DisplayContainerID"},
    {"Dest Line 1", "mcl:DestLine1"},
    {"Dest Line 2", "mcl:DestLine2"},
    {"Contents 1", "mcl:Contents1"},
    {"Contents 2", "mcl:Contents2"},
    {"Entry Pnt Line", "mcl:EntryPntLine"},
    {"User Info", "mcl:UserInfo"},
    {"Cont Bar Code", "mcl:ContBarCode"},
    {"Alt Del 1", "mcl:AltDel1"},
    {"Alt Del 2", "mcl:AltDel2"},
    {"Alt Del 3", "mcl:AltDel3"},
    {"Alt Del 4", "mcl:AltDel4"},
    {"Alt Del 5", "mcl:AltDel5"},
    {"Reserved", "mcl:Reserved"},
    {"tag", "mcl:tag"},
    {"flag", "mcl:flag"},
    {"sysid", "mcl:sysid"},
    {"name", "mcl:name"},
    {"Class", "mcl:cls"},
    {"Type", "mcl:type"},
    {"Digits", "mcl:digits"},
    {"Enclosed Mail Code", "mcl:EnclosedMailCode"},
    {"zipcode", "mcl:zipcode"},
    {"routetype", "mcl:routetype"},
    {"routenumber", "mcl:routenumber"},
    {"contentprint", "mcl:contentprint"},
    {"originprint", "mcl:originprint"},
    {"barcodeprint", "mcl:barcodeprint"},
    {"extraneousprint", "mcl:extraneousprint"},
    {"zebra", "mcl:zebra"},
    {"origin zip", "mcl:origin_zip"},
    {"mailer", "mcl:mailer"},
    {"act", "mcl:act"},
    {"Zip Tag", "mcl:ZipTag"},
    {"Copies", "mcl:Copies"},
    {"Unique Container ID", "mcl:UniqueContainerID"},
    {"Label Barcode Char 24", "mcl:LabelBarcodeChar24"},
    {"Label Barcode Char 10", "mcl:LabelBarcodeChar10"},
    {"IMTBUID", "mcl:IMTBUID"},
    {"Zipcode", "mcl:destzip"},
    {"Destination", "mcl:destinationprint"},
    {"Presort Level", "mcl:sortation"},
    {"Preparation", "mcl:subtype"},
    {"Container", "mcl:ContainerType"},
};

QString fieldNameOf(const QString &expression)
{
    const QString e = expression.trimmed().toUpper();
    return e.startsWith(QLatin1String("MCL:")) ? e.mid(4) : QString();
}

} // namespace

const std::vector<ListingField> &listingFields()
{
    static const std::vector<ListingField> fields = [] {
        const storage::TableDecl &decl = mcont_label::layout().decl();
        std::vector<ListingField> out;
        for (const auto &row : kFieldTable) {
            ListingField f;
            f.description = QString::fromLatin1(row[0]);
            f.expression = QString::fromLatin1(row[1]).toUpper();
            f.field = decl.fieldIndex(fieldNameOf(f.expression));
            const storage::FieldDecl &d = decl.fields[size_t(f.field)];
            f.text = d.type == storage::FieldType::String;
            switch (d.type) {
            case storage::FieldType::String: f.picture = QStringLiteral("@s%1").arg(d.width); break;
            case storage::FieldType::Byte: f.picture = QStringLiteral("@n3"); break;
            case storage::FieldType::Short: f.picture = QStringLiteral("@n-7"); break;
            default: f.picture = QStringLiteral("@n-14"); break;
            }
            out.push_back(f);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const ListingField &a, const ListingField &b) { return a.expression < b.expression; });
        return out;
    }();
    return fields;
}

const ListingField *listingField(const QString &expression)
{
    const QString e = expression.trimmed().toUpper();
    for (const ListingField &f : listingFields())
        if (f.expression == e)
            return &f;
    return nullptr;
}

const QStringList &listingKeys()
{
    static const QStringList keys = {
        QStringLiteral("mcl:sysid"),
        QStringLiteral("UPPER(mcl:JobID),UPPER(mcl:SegmentID)"),
        QStringLiteral("UPPER(mcl:JobID),UPPER(mcl:SegmentID),UPPER(mcl:ContainerType),UPPER(mcl:ContainerID)"),
        QStringLiteral("mcl:tag"),
        QStringLiteral("UPPER(mcl:ContainerID)"),
        QStringLiteral("UPPER(mcl:JobID),UPPER(mcl:SegmentID),UPPER(mcl:ContainerType),UPPER(mcl:DisplayContainerID)"),
        QStringLiteral("UPPER(mcl:DisplayContainerID)"),
    };
    return keys;
}

bool isListingKey(const QString &expression)
{
    return listingKeys().contains(expression.trimmed(), Qt::CaseInsensitive);
}

QStringList orderFields(const QString &expression)
{
    const QString e = expression.trimmed();
    if (e.compare(QLatin1String("loc:container"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("CONTAINERTYPE")};
    QStringList out;
    static const QRegularExpression upper(QStringLiteral("^UPPER\\((.*)\\)$"), QRegularExpression::CaseInsensitiveOption);
    for (QString part : e.split(QLatin1Char(','))) {
        part = part.trimmed();
        const QRegularExpressionMatch m = upper.match(part);
        if (m.hasMatch())
            part = m.captured(1).trimmed();
        const ListingField *f = listingField(part);
        if (!f)
            return {};
        out << mcont_label::layout().decl().fields[size_t(f->field)].name;
    }
    return out;
}

QString fieldText(const mcont_label &mcl, int field)
{
    const auto &members = mcont_label::layout().members();
    if (field < 0 || field >= int(members.size()))
        return {};
    return std::visit(
        [&mcl](auto m) -> QString {
            const auto &v = mcl.*m;
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                return v;
            else
                return QString::number(v);
        },
        members[size_t(field)]);
}
