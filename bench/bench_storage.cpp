// Appending container labels to a job file: the table layer against a bare
// prepared SQLite insert of the same rows, both in one transaction.
//   bench_storage [rows]
#include "core/dictionary/JobTables.h"
#include "platform/StorageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

mcont_label sample(int i)
{
    mcont_label m;
    m.JOBID = QStringLiteral("JOB00001");
    m.SEGMENTID = QString::number(i % 40).rightJustified(4, QLatin1Char('0'));
    m.CONTAINERTYPE = i % 7 ? QStringLiteral("T") : QStringLiteral("S");
    m.CONTAINERID = QString::number(i).rightJustified(6, QLatin1Char('0'));
    m.DISPLAYCONTAINERID = m.CONTAINERID;
    m.DESTLINE1 = QStringLiteral("SCF NORTH METRO GA 300");
    m.CONTENTS1 = QStringLiteral("STD FLTS 3D BC");
    m.CONTENTS2 = QStringLiteral("MIXED ADC");
    m.USERINFO = QStringLiteral("USER INFORMATION LINE");
    m.CONTBARCODE = QStringLiteral("300123456789");
    m.LABELBARCODECHAR24 = QStringLiteral("300123456789012345678901");
    m.ZIPCODE = QStringLiteral("30012");
    m.TAG = 1;
    m.COPIES = 1;
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    std::vector<mcont_label> data;
    data.reserve(rows);
    for (int i = 0; i < rows; ++i)
        data.push_back(sample(i));

    // Table layer.
    storage::DataFile file(dir.filePath(QStringLiteral("00000001.tps")));
    storage::Table<mcont_label> mcl(file, mcont_label::layout());
    if (!mcl.open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(mcl.lastError().summary()));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    {
        storage::Transaction tr(file);
        mcl.dropKeys();
        for (mcont_label &m : data) {
            m.SYSID = 0;
            if (!mcl.insert(m)) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(mcl.lastError().summary()));
                return 1;
            }
        }
        const qint64 appendMs = t.elapsed();
        if (!mcl.buildKeys() || !tr.commit()) {
            std::fprintf(stderr, "keys: %s\n", qPrintable(mcl.lastError().summary()));
            return 1;
        }
        const qint64 totalMs = t.elapsed();
        std::printf("table layer: %d rows appended in %lld ms (%.0f rows/s), with keys %lld ms (%.0f rows/s)\n",
                    rows, appendMs, rows * 1000.0 / std::max<qint64>(appendMs, 1), totalMs,
                    rows * 1000.0 / std::max<qint64>(totalMs, 1));
    }
    const qint64 oursMs = t.elapsed();

    // Bare SQLite: the same table shape, values prepared as UTF-8 beforehand.
    storage::DataFile bareFile(dir.filePath(QStringLiteral("bare.tps")));
    storage::TableCore shape(bareFile, mcont_label::layout().decl());
    shape.open();
    shape.dropKeys();
    const int n = int(mcont_label::layout().decl().fields.size());
    std::vector<std::vector<std::string>> text(rows);
    for (int i = 0; i < rows; ++i) {
        const mcont_label &m = data[i];
        for (const QString *s : {&m.JOBID, &m.SEGMENTID, &m.CONTAINERTYPE, &m.CONTAINERID, &m.DISPLAYCONTAINERID,
                                 &m.DESTLINE1, &m.CONTENTS1, &m.CONTENTS2, &m.USERINFO, &m.CONTBARCODE,
                                 &m.LABELBARCODECHAR24, &m.ZIPCODE})
            text[i].push_back(s->toStdString());
    }
    sqlite3 *db = bareFile.database() ? nullptr : nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("bare.tps")).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    bareFile.close();
    std::string sql = "INSERT INTO mcont_label VALUES (";
    for (int i = 0; i < n; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    t.restart();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const int textCols[] = {1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 45, 29};
    for (int i = 0; i < rows; ++i) {
        for (int c = 1; c <= n; ++c)
            sqlite3_bind_int(st, c, 0);
        for (int k = 0; k < 12; ++k)
            sqlite3_bind_text(st, textCols[k], text[i][k].data(), int(text[i][k].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 21, i + 1);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const qint64 bareMs = t.elapsed();
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("bare sqlite: %d rows in %lld ms (%.0f rows/s)\n", rows, bareMs,
                rows * 1000.0 / std::max<qint64>(bareMs, 1));
    std::printf("ratio (table layer with keys / bare append): %.2f\n", double(oursMs) / std::max<qint64>(bareMs, 1));
    return 0;
}
