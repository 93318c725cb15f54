#include "platform/UspsListFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <set>

namespace {

struct CsvRecord {
    int line = 0;
    QStringList cells;
};

// Splits the text into records; a quoted field may hold commas and doubled
// quotes. Returns the line of a quote not closed on its line, or 0.
int splitCsv(const QString &text, std::vector<CsvRecord> &out)
{
    CsvRecord rec;
    QString field;
    bool inQuotes = false;
    bool any = false;
    int line = 1;
    int quoteLine = 0;
    rec.line = 1;
    auto endField = [&] {
        rec.cells << field;
        field.clear();
    };
    auto endRecord = [&] {
        if (any || !field.isEmpty() || !rec.cells.isEmpty()) {
            endField();
            out.push_back(rec);
        }
        rec = CsvRecord{};
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == QLatin1Char('\n')) {
                return quoteLine; // the exports keep every field on its line
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            any = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            endField();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            rec.line = ++line;
        } else if (c == QLatin1Char('\r')) {
            // a line end when \n follows; dropped either way
        } else {
            field += c;
        }
    }
    if (inQuotes)
        return quoteLine;
    endRecord();
    return 0;
}

QString clean(const QString &cell)
{
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == QLatin1Char('\t'))
        ++i;
    return cell.mid(i);
}

QString kindOfTitle(const QString &title, const QString &listId, bool &scheme)
{
    const QString t = title.toUpper();
    scheme = false;
    if (t.contains(QLatin1String("NDC")))
        return QStringLiteral("NDC");
    if (t.contains(QLatin1String("AADC")))
        return QStringLiteral("AADC");
    if (t.contains(QLatin1String("ADC")))
        return QStringLiteral("ADC");
    if (t.contains(QLatin1String("SCF")))
        return QStringLiteral("SCF");
    const bool five = t.contains(QLatin1String("5-DIGIT")) || t.contains(QLatin1String("5 DIGIT"));
    if (t.contains(QLatin1String("SCHEME"))) {
        scheme = true;
        return five ? QStringLiteral("5DGS") : QStringLiteral("3DGS");
    }
    if (five) {
        scheme = true;
        return QStringLiteral("5DGS");
    }
    if (t.contains(QLatin1String("3-DIGIT")) || t.contains(QLatin1String("3 DIGIT")))
        return QStringLiteral("3DGS");
    static const std::pair<const char *, const char *> byList[] = {
        {"L001", "5DGS"}, {"L002", "3DGS"}, {"L004", "ADC"},
        {"L005", "SCF"},  {"L801", "AADC"}, {"L601", "NDC"},
    };
    for (const auto &[id, kind] : byList) {
        if (listId == QLatin1String(id)) {
            scheme = listId == QLatin1String("L001");
            return QString::fromLatin1(kind);
        }
    }
    return {};
}

QDate parseDate(const QString &v)
{
    QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("M/d/yyyy"));
    return d;
}

// "006", "006-009", "463-464, 530-532, 549": every ZIP in order.
bool parseZipCell(const QString &cell, QStringList &zips)
{
    static const QRegularExpression item(
        QStringLiteral("^(\\d{3}|\\d{5})(?:\\s*-\\s*(\\d{3}|\\d{5}))?$"));
    const QStringList parts = cell.split(QLatin1Char(','));
    for (const QString &raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        const QRegularExpressionMatch m = item.match(p);
        if (!m.hasMatch())
            return false;
        const QString lo = m.captured(1);
        const QString hi = m.hasCaptured(2) ? m.captured(2) : lo;
        if (hi.size() != lo.size() || hi.toInt() < lo.toInt())
            return false;
        for (int z = lo.toInt(); z <= hi.toInt(); ++z)
            zips << QString::number(z).rightJustified(lo.size(), QLatin1Char('0'));
    }
    return !zips.isEmpty();
}

bool parseDestination(const QString &value, UspsListEntry &e)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\S.*\\S|\\S)\\s+([A-Z]{2})\\s+(\\d{3}|\\d{5})\\s*$"));
    const QRegularExpressionMatch m = re.match(value);
    if (!m.hasMatch())
        return false;
    e.city = m.captured(1);
    e.state = m.captured(2);
    e.zip = m.captured(3);
    return true;
}

struct LabelColumn {
    int index = 0;
    QString title;
    QString kind;
    bool scheme = false;
};

} // namespace

int UspsListFile::dateGroup() const
{
    const QString first = recordTypes.isEmpty() ? QString() : recordTypes.front();
    if (first == QLatin1String("3DGS") || first == QLatin1String("5DGS"))
        return 1;
    if (first == QLatin1String("NDC"))
        return 3;
    return 2;
}

QString UspsListFile::displayName() const
{
    return listId.isEmpty() ? fileName : QStringLiteral("%1 (%2)").arg(listId, fileName);
}

UspsListResult readUspsListFile(const QString &path, UspsListFile &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        UspsListResult r;
        r.missing = true;
        r.error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return r;
    }
    return parseUspsList(QFileInfo(path).fileName(), file.readAll(), out);
}

UspsListResult parseUspsList(const QString &fileName, const QByteArray &bytes, UspsListFile &out)
{
    UspsListResult result;
    out = UspsListFile{};
    out.fileName = fileName;
    auto error = [&](int line, const QString &why) {
        result.error = line > 0 ? QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(why)
                                : QStringLiteral("%1: %2").arg(fileName, why);
        return result;
    };

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    std::vector<CsvRecord> records;
    if (const int open = splitCsv(text, records))
        return error(open, QStringLiteral("a quoted field is not closed"));

    static const QRegularExpression idRe(QStringLiteral("\\bL(\\d{3})\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fileIdRe(QStringLiteral("(?:^|[^A-Za-z0-9])L(\\d{3})(?![0-9])"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dateRe(QStringLiteral("\\b(Effective|Grace)\\s+Date\\s*:\\s*(\\S*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = fileIdRe.match(fileName); m.hasMatch())
        out.listId = QStringLiteral("L") + m.captured(1);

    size_t r = 0;
    int zipColumn = -1;
    std::vector<LabelColumn> columns;
    for (; r < records.size(); ++r) {
        const CsvRecord &rec = records[r];
        int zipAt = -1;
        std::vector<LabelColumn> labels;
        for (int c = 0; c < rec.cells.size(); ++c) {
            const QString t = clean(rec.cells[c]).trimmed().toUpper();
            if (t.contains(QLatin1String("LABEL")))
                labels.push_back({c, clean(rec.cells[c]).trimmed(), {}, false});
            else if (zipAt < 0 && t.contains(QLatin1String("ZIP")))
                zipAt = c;
        }
        if (zipAt >= 0 && !labels.empty()) {
            zipColumn = zipAt;
            columns = labels;
            break;
        }
        // prose: the list's name and its dates
        QStringList words;
        for (const QString &cell : rec.cells)
            words << clean(cell).trimmed();
        const QString prose = words.join(QLatin1Char(' '));
        if (out.listId.isEmpty())
            if (const QRegularExpressionMatch m = idRe.match(prose); m.hasMatch())
                out.listId = QStringLiteral("L") + m.captured(1);
        QRegularExpressionMatchIterator it = dateRe.globalMatch(prose);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QDate d = parseDate(m.captured(2));
            if (!d.isValid())
                return error(rec.line, QStringLiteral("\"%1\" is not a date of the form YYYY-MM-DD")
                                           .arg(m.captured(2)));
            (m.captured(1).toUpper() == QLatin1String("GRACE") ? out.grace : out.effective) = d;
        }
    }
    if (zipColumn < 0)
        return error(0, QStringLiteral("no header row with a ZIP column and \"Label To\" columns"));
    const int headerLine = records[r].line;
    for (LabelColumn &col : columns) {
        col.kind = kindOfTitle(col.title, out.listId, col.scheme);
        if (col.kind.isEmpty())
            return error(headerLine, QStringLiteral("the column \"%1\" names no list this program reads")
                                         .arg(col.title));
        if (!out.recordTypes.contains(col.kind))
            out.recordTypes << col.kind;
    }
    if (!out.effective.isValid())
        return error(headerLine, QStringLiteral("no \"Effective Date:\" line before the header"));
    if (!out.grace.isValid())
        return error(headerLine, QStringLiteral("no \"Grace Date:\" line before the header"));

    std::set<QString> schemeLines;
    for (++r; r < records.size(); ++r) {
        const CsvRecord &rec = records[r];
        auto cell = [&](int c) { return c < rec.cells.size() ? clean(rec.cells[c]) : QString(); };
        bool hasValue = false;
        for (const LabelColumn &col : columns)
            hasValue = hasValue || !cell(col.index).trimmed().isEmpty();
        const QString zipCell = cell(zipColumn).trimmed();
        QStringList zips;
        if (!parseZipCell(zipCell, zips)) {
            if (!hasValue)
                continue; // prose or footnotes after the table
            return error(rec.line, QStringLiteral("\"%1\" is not a ZIP, a ZIP range or a list of them")
                                       .arg(zipCell));
        }
        for (const LabelColumn &col : columns) {
            const QString value = cell(col.index);
            if (value.trimmed().isEmpty())
                continue;
            UspsListEntry e;
            if (!parseDestination(value, e))
                return error(rec.line, QStringLiteral("\"%1\" in the column \"%2\" is not a destination "
                                                      "line ending in a 3- or 5-digit ZIP")
                                           .arg(value, col.title));
            if (e.city.size() > 30)
                return error(rec.line, QStringLiteral("the city of \"%1\" is longer than 30 characters")
                                           .arg(value));
            if (col.scheme && col.kind == QLatin1String("3DGS")) {
                // A 3-digit/scheme line is a scheme's where it differs from
                // the 3-digit line of some prefix; decided after the table.
                bool same = false;
                for (const LabelColumn &plain : columns)
                    if (!plain.scheme && plain.kind == col.kind)
                        same = same || cell(plain.index).simplified() == value.simplified();
                if (!same)
                    schemeLines.insert(value.simplified());
            }
            e.recordType = col.kind;
            e.scheme = col.scheme;
            if (e.scheme)
                e.zipTag = QStringLiteral("S SCHEME %1-%2")
                               .arg(out.listId.isEmpty() ? QStringLiteral("L") : out.listId, e.zip);
            e.line = rec.line;
            for (const QString &z : zips) {
                e.zipKey = z;
                out.entries.push_back(e);
            }
        }
    }
    // The plain prefixes of the 3-digit/scheme column carry no scheme.
    std::vector<UspsListEntry> kept;
    for (UspsListEntry &e : out.entries) {
        const QString line = QStringLiteral("%1 %2 %3").arg(e.city, e.state, e.zip).simplified();
        if (e.scheme && e.recordType == QLatin1String("3DGS") && !schemeLines.count(line))
            continue;
        kept.push_back(std::move(e));
    }
    out.entries = std::move(kept);
    result.ok = true;
    return result;
}
