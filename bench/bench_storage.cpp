// Appending a job's containers to a job file: the table layer (cached
// statements, one transaction, keys dropped and built after) against a bare
// prepared SQLite insert of the same values converted beforehand.
//   bench_storage [containers]
// Each container is one mcont_summary and one mcont_label record.
#include "core/dictionary/JobTables.h"
#include "platform/StorageTable.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

// Builds the label record of container i from i alone, so runs with the same count store the same
// data. Segment, type and ID follow the same formulas as in summary(), which makes the two records
// a matching pair. For i = 85 the segment is "0005" (85 % 40), the type "T" (85 % 7 is 1) and the
// ID "000085"; i = 84 is a multiple of 7 and gets "S".
mcont_label label(int i)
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

// The summary half of container i; a change to its segment, type or ID formula must be made in
// label() too. Pieces run from 150 to 199: i = 85 gives 150 + 35 = 185.
mcont_summary summary(int i)
{
    mcont_summary s;
    s.JOB_ID = QStringLiteral("JOB00001");
    s.SEGMENT_ID = QString::number(i % 40).rightJustified(4, QLatin1Char('0'));
    s.CONTAINER_TYPE = i % 7 ? QStringLiteral("T") : QStringLiteral("S");
    s.CONTAINER_ID = QString::number(i).rightJustified(6, QLatin1Char('0'));
    s.DISPLAYCONTAINERID = s.CONTAINER_ID;
    s.CONTAINER_DEST_ZIP = QStringLiteral("30012");
    s.CONTAINER_LEVEL = QStringLiteral("T3");
    s.ENTRY_POINT = QStringLiteral("30301");
    s.PIECES = 150 + i % 50;
    s.TOTAL_WEIGHT = 31.5;
    s.IN_HOME_DATE = 80000;
    return s;
}

using Value = std::variant<std::string, int64_t, double>;

// The record's values as a bare insert binds them.
template <class R>
std::vector<Value> values(const storage::Layout<R> &layout, const R &rec)
{
    std::vector<Value> out;
    // The declared fields and layout.members() are parallel lists, so index i must name the same
    // column in both.
    const auto &fields = layout.decl().fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Each member pointer has its own type, so the visitor picks the conversion at compile
        // time: strings are fitted to the declared field width, doubles stay as they are, and the
        // remaining types are widened to int64_t.
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(rec.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    out.emplace_back(text::fit(rec.*m, fields[i].width).toString().toStdString());
                else if constexpr (std::is_same_v<T, double>)
                    out.emplace_back(rec.*m);
                else
                    out.emplace_back(int64_t(rec.*m));
            },
            layout.members()[i]);
    }
    return out;
}

// Prepares an insert with one placeholder per declared field, such as "(?,?,?)" for three. No
// column names are given, so the values must be bound in the table's column order. SQLite leaves
// the statement null when preparing fails; the caller finalizes it.
sqlite3_stmt *bareInsert(sqlite3 *db, const storage::TableDecl &decl)
{
    std::string sql = "INSERT INTO " + decl.label.toStdString() + " VALUES (";
    for (size_t i = 0; i < decl.fields.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    return st;
}

// Binds one converted row, runs the insert and resets the statement for the next row. SQLite
// counts parameters from 1, hence c + 1. A reset keeps old bindings, but each column is bound
// again on the next call, so no value carries over.
void bindRow(sqlite3_stmt *st, const std::vector<Value> &row)
{
    for (size_t c = 0; c < row.size(); ++c) {
        const int p = int(c) + 1;
        if (const auto *s = std::get_if<std::string>(&row[c]))
            sqlite3_bind_text(st, p, s->data(), int(s->size()), SQLITE_TRANSIENT);
        else if (const auto *n = std::get_if<int64_t>(&row[c]))
            sqlite3_bind_int64(st, p, *n);
        else
            sqlite3_bind_double(st, p, std::get<double>(row[c]));
    }
    sqlite3_step(st);
    sqlite3_reset(st);
}

// Treats a time below 1 ms as 1 ms so that a tiny run does not divide by zero. For example, 100000
// containers in 2500 ms give 40000 a second.
double perSecond(int n, qint64 ms)
{
    return n * 1000.0 / double(std::max<qint64>(ms, 1));
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
        "usage: bench_storage [CONTAINERS]\n"
        "Appends CONTAINERS containers (default 100000) to a job file through the\n"
        "table layer and through a bare SQLite insert, and prints both rates.\n");
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Declared before the data file so that it is destroyed after it; the folder and both
    // databases are removed when main returns.
    QTemporaryDir dir;
    std::vector<mcont_label> labels;
    std::vector<mcont_summary> summaries;
    // The records are built before the timer starts, so making them costs neither side any time.
    labels.reserve(n);
    summaries.reserve(n);
    for (int i = 0; i < n; ++i) {
        labels.push_back(label(i));
        summaries.push_back(summary(i));
    }

    // Table layer.
    storage::DataFile file(dir.filePath(QStringLiteral("00000001.tps")));
    storage::Table<mcont_summary> mdc(file, mcont_summary::layout());
    storage::Table<mcont_label> mcl(file, mcont_label::layout());
    if (!mdc.open() || !mcl.open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(file.lastError().summary()));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    qint64 appendMs = 0;
    {
        storage::Transaction tr(file);
        // Without keys the inserts have no indexes to maintain; buildKeys makes them in one go
        // once the rows are in.
        mdc.dropKeys();
        mcl.dropKeys();
        for (int i = 0; i < n; ++i) {
            if (!mdc.insert(summaries[size_t(i)]) || !mcl.insert(labels[size_t(i)])) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(file.lastError().summary()));
                return 1;
            }
        }
        // Taken before the keys are built and the transaction commits. The bare time below does
        // include its COMMIT, which matters when the two are compared.
        appendMs = t.elapsed();
        if (!mdc.buildKeys() || !mcl.buildKeys() || !tr.commit()) {
            std::fprintf(stderr, "keys: %s\n", qPrintable(file.lastError().summary()));
            return 1;
        }
    }
    const qint64 oursMs = t.elapsed();

    // Bare SQLite on tables of the same shape, without keys.
    const QString barePath = dir.filePath(QStringLiteral("bare.tps"));
    {
        // The block ends the table layer's hold on this file before the raw connection opens the
        // same path.
        storage::DataFile shapeFile(barePath);
        storage::TableCore a(shapeFile, mcont_summary::layout().decl()), b(shapeFile, mcont_label::layout().decl());
        a.open();
        b.open();
        a.dropKeys();
        b.dropKeys();
    }
    // Converted ahead of the timed loop, so the bare run measures binding and inserting only.
    std::vector<std::vector<Value>> sv, lv;
    sv.reserve(n);
    lv.reserve(n);
    for (int i = 0; i < n; ++i) {
        sv.push_back(values(mcont_summary::layout(), summaries[size_t(i)]));
        lv.push_back(values(mcont_label::layout(), labels[size_t(i)]));
    }
    sqlite3 *db = nullptr;
    sqlite3_open(barePath.toUtf8().constData(), &db);
    // A database file can remember WAL mode from an earlier connection, so the rollback journal is
    // requested explicitly.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insS = bareInsert(db, mcont_summary::layout().decl());
    sqlite3_stmt *insL = bareInsert(db, mcont_label::layout().decl());
    t.restart();
    // One transaction around the whole loop; otherwise SQLite would commit after each insert and
    // the disk syncs would dominate the time.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < n; ++i) {
        bindRow(insS, sv[size_t(i)]);
        bindRow(insL, lv[size_t(i)]);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const qint64 bareMs = t.elapsed();
    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has some.
    sqlite3_finalize(insS);
    sqlite3_finalize(insL);
    sqlite3_close(db);

    std::printf("table layer: %d containers appended in %lld ms (%.0f containers/s); with keys %lld ms (%.0f/s)\n",
                n, appendMs, perSecond(n, appendMs), oursMs, perSecond(n, oursMs));
    std::printf("bare sqlite: %d containers in %lld ms (%.0f containers/s)\n", n, bareMs, perSecond(n, bareMs));
    // Ratios of elapsed time, so above 1 means the table layer was slower: 3000 ms against 2000 ms
    // prints 1.50.
    std::printf("append / bare: %.2f; with keys / bare: %.2f\n", double(appendMs) / double(std::max<qint64>(bareMs, 1)),
                double(oursMs) / double(std::max<qint64>(bareMs, 1)));
    return 0;
}
