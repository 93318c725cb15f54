#include "platform/LabelingListsFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

ListFileResult readListFile(const QString &path, const QStringList &expectedColumns,
                            ListFileTable &table)
{
    ListFileResult result;
    table = ListFileTable{};
    table.fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.missing = true;
        result.error = QStringLiteral("%1: %2").arg(table.fileName, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    bool haveHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromLatin1(lines[i]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const int lineNo = int(i) + 1;
        QStringList fields = line.split(QLatin1Char('|'));
        for (QString &f : fields)
            f = f.trimmed();
        if (!haveHeader) {
            for (const QString &c : fields)
                table.columns << c.toUpper();
            for (const QString &want : expectedColumns) {
                if (!table.columns.contains(want)) {
                    result.error = QStringLiteral("%1, line %2: the column %3 is missing")
                                       .arg(table.fileName).arg(lineNo).arg(want);
                    return result;
                }
            }
            for (const QString &have : table.columns) {
                if (!expectedColumns.contains(have)) {
                    result.error = QStringLiteral("%1, line %2: unknown column \"%3\"")
                                       .arg(table.fileName).arg(lineNo).arg(have);
                    return result;
                }
            }
            haveHeader = true;
            continue;
        }
        if (fields.size() != table.columns.size()) {
            result.error = QStringLiteral("%1, line %2: %3 fields expected, %4 found")
                               .arg(table.fileName).arg(lineNo)
                               .arg(table.columns.size()).arg(fields.size());
            return result;
        }
        table.rows.push_back(fields);
        table.lineNumbers.push_back(lineNo);
    }
    if (!haveHeader) {
        result.error = QStringLiteral("%1: no column line").arg(table.fileName);
        return result;
    }
    result.ok = true;
    return result;
}

bool parseDestinationLine(const QString &text, DestinationLine &out)
{
    static const QRegularExpression re(
        QStringLiteral("^(.*\\S)\\s+([A-Z]{2})\\s+(\\d{3}|\\d{5})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    out.city = m.captured(1).simplified();
    out.state = m.captured(2);
    out.zip = m.captured(3);
    return true;
}
