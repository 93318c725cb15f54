// The Mail.Dat import, headless, with the default settings and the job form
// confirmed:
//   bench_import --data-folder DIR PATH      (PATH: a header file or a zip)
// Prints, beside the import's own time:
//   parse_seconds  one pass of the column maps over every input file;
//   bare_seconds   the rows the import wrote, held in memory, inserted
//                  through prepared statements into tables without keys in
//                  one transaction on a no-mutex connection, in a file with
//                  the job file's page size;
//   store_seconds  that insert plus building the keys the import builds;
//   ratio          import over store;
//   import_cpu_seconds  the first import's user and system time;
// then ends with
//   containers=N seconds=S containers_per_second=R peak_rss_mb=M job_file=PATH
// (M: the process's peak resident memory by the end of the first import).
// With --runs N (3 unless given) the import, the bare insert and the store
// run N times in turn; a line before the two gives every run's seconds,
// and seconds, bare and store are the medians. The
// repeated imports' jobs are removed again; PATH's first job stays.
// A failed import exits with 1 and the program's message.
#include "common/HeadlessImport.h"

#include "core/dictionary/JobTables.h"
#include "core/jobs/JobSession.h"
#include "import/ContainerLabels.h"
#include "import/ContainerSummary.h"
#include "import/HeaderImport.h"
#include "import/MailDatReader.h"
#include "import/MailDatVersions.h"
#include "import/SegmentImport.h"
#include "platform/StorageFile.h"
#include "platform/StorageTable.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double elapsed(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// User and system time of the process so far: less swayed by a busy machine
// than the clock.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The input file beside the header with another extension, blank when none.
QString sibling(const QString &header, const char *ext)
{
    const QFileInfo fi(header);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.');
    for (const QString &e : {QString::fromLatin1(ext), QString::fromLatin1(ext).toLower()})
        if (QFileInfo::exists(base + e))
            return base + e;
    return {};
}

// One pass of the column maps over every input file; -1 when the input is
// not a header file.
double parsePass(const QString &header)
{
    if (!header.endsWith(QStringLiteral(".hdr"), Qt::CaseInsensitive))
        return -1;
    QElapsedTimer timer;
    timer.start();
    MailDatReader r;
    if (!r.open(header, 2000) || !r.next())
        return -1;
    const MailDatVersion v = mailDatVersionIndex(mdcol::cols(r.record(), 9, 12));
    const bool old = IsOldMailDatVersion(mdcol::cols(r.record(), 9, 12));
    long long sink = 0;
    auto pass = [&](const char *ext, int length, auto &&fn) {
        const QString path = ext ? sibling(header, ext) : header;
        MailDatReader in;
        if (path.isEmpty() || !in.open(path, length))
            return;
        while (in.next())
            fn(in.record());
    };
    pass(nullptr, 2000, [&](std::string_view rec) {
        mheader h;
        headerColumnMap().apply(v, rec, h);
        sink += h.JOB_ID.size();
    });
    pass("SEG", 411, [&](std::string_view rec) {
        msegment s;
        segmentColumnMap().apply(v, rec, s);
        sink += s.SEGMENT_ID.size();
    });
    pass("CSM", 852, [&](std::string_view rec) {
        mcont_summary m;
        containerSummaryMap().apply(v, rec, m);
        sink += m.CONTAINER_ID.size();
        if (!old) {
            mcont_label l;
            containerLabelCsmMap().apply(v, rec, l);
            sink += l.CONTAINERID.size();
        }
    });
    if (old)
        pass("CLR", 352, [&](std::string_view rec) {
            mcont_label l;
            containerLabelClrMap().apply(v, rec, l);
            sink += l.CONTAINERID.size();
        });
    const double seconds = elapsed(timer);
    return sink >= 0 ? seconds : -1;
}

// The rows of one job table, held as the stored values: per row and column
// a type byte, then 8 bytes of number or a 4-byte length and the text.
struct HeldTable {
    QString name;
    QString createSql;
    QStringList keptKeys;    // kept up during the load (numbering keys)
    QStringList builtKeys;   // built after it
    int columns = 0;
    long long rows = 0;
    std::string data;
};

template <class R>
void declaredKeys(const QString &table, HeldTable &t, storage::DataFile &file)
{
    storage::TableCore core(file, R::layout().decl(), table);
    const auto &keys = R::layout().decl().keys;
    for (int k = 0; k < int(keys.size()); ++k) {
        if (keys[k].deferred())
            continue;
        (keys[k].numbering() ? t.keptKeys : t.builtKeys) << core.indexSql(k);
    }
}

bool holdRows(storage::DataFile &job, std::vector<HeldTable> &out, int *pageSize)
{
    sqlite3 *db = job.database()->getHandle();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) != SQLITE_OK)
        return false;
    *pageSize = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s,
                           nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(s) == SQLITE_ROW) {
        HeldTable t;
        t.name = storage::columnText(s, 0);
        t.createSql = storage::columnText(s, 1);
        out.push_back(t);
    }
    sqlite3_finalize(s);
    for (HeldTable &t : out) {
        if (t.name == QLatin1String("mcont_summary"))
            declaredKeys<mcont_summary>(t.name, t, job);
        else if (t.name == QLatin1String("mheader"))
            declaredKeys<mheader>(t.name, t, job);
        else if (t.name == QLatin1String("msegment"))
            declaredKeys<msegment>(t.name, t, job);
        else if (t.name == QLatin1String("mcont_label"))
            declaredKeys<mcont_label>(t.name, t, job);
        else if (t.name == QLatin1String("tagsegment"))
            declaredKeys<tagsegment>(t.name, t, job);
        else if (t.name == QLatin1String("tagcontainer"))
            declaredKeys<tagcontainer>(t.name, t, job);
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(t.name).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            return false;
        t.columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++t.rows;
            for (int c = 0; c < t.columns; ++c) {
                const int type = sqlite3_column_type(s, c);
                t.data += char(type);
                if (type == SQLITE_INTEGER) {
                    const int64_t v = sqlite3_column_int64(s, c);
                    t.data.append(reinterpret_cast<const char *>(&v), sizeof v);
                } else if (type == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(s, c);
                    t.data.append(reinterpret_cast<const char *>(&v), sizeof v);
                } else if (type == SQLITE_TEXT) {
                    const uint32_t n = uint32_t(sqlite3_column_bytes(s, c));
                    t.data.append(reinterpret_cast<const char *>(&n), sizeof n);
                    t.data.append(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), n);
                }
            }
        }
        sqlite3_finalize(s);
    }
    return true;
}

// The held rows inserted into a fresh file with the job file's page size,
// in one transaction, then (with keys) the keys built as the import builds
// them; seconds, -1 on failure.
double insertHeld(const QString &path, const std::vector<HeldTable> &tables, int pageSize, bool keys,
                  QString *error)
{
    QFile::remove(path);
    double seconds = -1;
    {
        storage::DataFile file(path);
        if (!file.open(true)) {
            *error = file.lastError().summary();
            return -1;
        }
        sqlite3 *db = file.database()->getHandle();
        bool ok = pageSize <= 0 || file.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
        for (const HeldTable &t : tables) {
            ok = ok && file.exec(t.createSql);
            for (const QString &k : t.keptKeys)
                ok = ok && file.exec(k);
        }
        QElapsedTimer timer;
        timer.start();
        ok = ok && file.exec(QStringLiteral("BEGIN"));
        for (const HeldTable &t : tables) {
            if (!ok)
                break;
            std::string sql = "INSERT INTO \"" + t.name.toStdString() + "\" VALUES(";
            for (int c = 0; c < t.columns; ++c)
                sql += c ? ",?" : "?";
            sql += ")";
            sqlite3_stmt *insert = nullptr;
            ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
            const char *p = t.data.data();
            for (long long r = 0; ok && r < t.rows; ++r) {
                for (int c = 1; c <= t.columns; ++c) {
                    const int type = *p++;
                    if (type == SQLITE_INTEGER) {
                        int64_t v;
                        std::memcpy(&v, p, sizeof v);
                        p += sizeof v;
                        sqlite3_bind_int64(insert, c, v);
                    } else if (type == SQLITE_FLOAT) {
                        double v;
                        std::memcpy(&v, p, sizeof v);
                        p += sizeof v;
                        sqlite3_bind_double(insert, c, v);
                    } else if (type == SQLITE_TEXT) {
                        uint32_t n;
                        std::memcpy(&n, p, sizeof n);
                        p += sizeof n;
                        sqlite3_bind_text(insert, c, p, int(n), SQLITE_STATIC);
                        p += n;
                    } else {
                        sqlite3_bind_null(insert, c);
                    }
                }
                ok = sqlite3_step(insert) == SQLITE_DONE;
                sqlite3_reset(insert);
            }
            if (!ok && error->isEmpty())
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(insert);
        }
        if (ok && keys) {
            file.exec(QStringLiteral("PRAGMA threads=4"));
            for (const HeldTable &t : tables)
                for (const QString &k : t.builtKeys)
                    ok = ok && file.exec(k);
        }
        ok = ok && file.exec(QStringLiteral("COMMIT"));
        if (ok)
            seconds = elapsed(timer);
        else if (error->isEmpty())
            *error = file.lastError().summary();
    }
    QFile::remove(path);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // the job form is a window, confirmed without a screen
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Imports a Mail.Dat job headless and times it.");
    p.addHelpOption();
    p.addOption({"data-folder", "Data folder of the program (made when missing).", "DIR"});
    p.addOption({"runs", "Imports, bare inserts and stores timed in turn (default 3).", "N", "3"});
    p.addPositionalArgument("PATH", "Mail.Dat header file (.hdr) or zip.");
    p.process(app);
    const QStringList args = p.positionalArguments();
    bool runsOk = false;
    const int runs = p.value("runs").toInt(&runsOk);
    if (args.size() != 1 || p.value("data-folder").isEmpty() || !runsOk || runs < 1) {
        std::fprintf(stderr, "usage: bench_import --data-folder DIR [--runs N] PATH\n");
        return 2;
    }

    HeadlessImport run;
    if (!run.open(p.value("data-folder"))) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(run.error()));
        return 1;
    }
    double cpu = 0;
    auto timedImport = [&]() {
        QElapsedTimer timer;
        const double cpuBefore = cpuSeconds();
        timer.start();
        const bool ok = run.importPath(args.front());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        cpu = cpuSeconds() - cpuBefore;
        if (!ok) {
            const QString text = run.messageText();
            std::fprintf(stderr, "bench_import: the import failed%s%s\n", text.isEmpty() ? "" : ":\n",
                         qPrintable(text));
            return -1.0;
        }
        return seconds;
    };
    std::vector<double> imports{timedImport()};
    if (imports.front() < 0)
        return 1;
    const double firstCpu = cpu;
    const long long containers = run.containerCount();
    const QString jobFile = run.jobFilePath();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    const double parse = parsePass(args.front());
    std::vector<HeldTable> held;
    int pageSize = 0;
    QString bareError;
    {
        storage::DataFile job(jobFile);
        if (!job.open(false) || !holdRows(job, held, &pageSize)) {
            std::fprintf(stderr, "bench_import: reading the job file failed\n");
            return 1;
        }
    }
    long long bareRows = 0;
    for (const HeldTable &t : held)
        bareRows += t.rows;
    // The import and the inserts in turn, so that each figure's median
    // comes from the same stretch of time: this machine's speed swings by
    // a third within seconds.
    const QString barePath = run.ctx.glo.DATAPATH + QStringLiteral("bench_bare_insert.sqlite");
    std::vector<double> bares, stores;
    for (int r = 0; r < runs; ++r) {
        if (r > 0) {
            const double seconds = timedImport();
            if (seconds < 0)
                return 1;
            imports.push_back(seconds);
            RemoveJob(run.ctx, run.job());
        }
        bares.push_back(insertHeld(barePath, held, pageSize, false, &bareError));
        stores.push_back(bares.back() < 0 ? -1 : insertHeld(barePath, held, pageSize, true, &bareError));
        if (bares.back() < 0 || stores.back() < 0) {
            std::fprintf(stderr, "bench_import: bare insert failed: %s\n", qPrintable(bareError));
            return 1;
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto list = [](const std::vector<double> &v) {
        QStringList out;
        for (double x : v)
            out << QString::number(x, 'f', 3);
        return out.join(QLatin1Char(','));
    };
    std::printf("import_runs=%s bare_runs=%s store_runs=%s\n", qPrintable(list(imports)), qPrintable(list(bares)),
                qPrintable(list(stores)));
    const double seconds = median(imports), bare = median(bares), store = median(stores);
    std::printf("parse_seconds=%.3f bare_rows=%lld bare_seconds=%.3f store_seconds=%.3f ratio=%.2f "
                "import_cpu_seconds=%.3f\n",
                parse, bareRows, bare, store, store > 0 ? seconds / store : 0.0, firstCpu);
    std::printf("containers=%lld seconds=%.3f containers_per_second=%.0f peak_rss_mb=%.1f job_file=%s\n", containers,
                seconds, seconds > 0 ? double(containers) / seconds : 0.0, double(usage.ru_maxrss) / 1024.0,
                qPrintable(jobFile));
    return 0;
}
