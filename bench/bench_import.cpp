// The Mail.Dat import, headless, with the default settings and the job form
// confirmed:
//   bench_import --data-folder DIR PATH      (PATH: a header file or a zip)
// Prints what a bare SQLite insert of the same rows takes in one
// transaction (the container summary and tag rows the import wrote, copied
// through prepared inserts into tables without keys) and the ratio, then
// ends with
//   containers=N seconds=S containers_per_second=R peak_rss_mb=M job_file=PATH
// (M: the process's peak resident memory, the bare insert included).
// A failed import exits with 1 and the program's message.
#include "common/HeadlessImport.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The same rows the import wrote (its container summary and tag rows),
// appended row by row through prepared inserts to plain tables without
// keys in a fresh file, in one transaction.
double bareInsert(const QString &path, const QString &jobFile, long long *rows, QString *error)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    auto exec = [&](const QString &sql) {
        char *msg = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK && error->isEmpty())
            *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        return rc == SQLITE_OK;
    };
    // the job file's columns name the program's key collation; plain byte
    // order is enough here, the copy reads no index
    sqlite3_create_collation(db, "KEYTEXT", SQLITE_UTF8, nullptr,
                             [](void *, int n1, const void *a, int n2, const void *b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
    QString quoted = jobFile;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    bool ok = exec(QStringLiteral("PRAGMA journal_mode=DELETE")) &&
              exec(QStringLiteral("ATTACH DATABASE '%1' AS job").arg(quoted)) &&
              exec(QStringLiteral("CREATE TABLE summary AS SELECT * FROM job.mcont_summary WHERE 0")) &&
              exec(QStringLiteral("CREATE TABLE label AS SELECT * FROM job.mcont_label WHERE 0"));
    // read the source once so that the copy does not wait for the disk
    ok = ok && exec(QStringLiteral("SELECT count(*), sum(length(CONTAINER_ID)) FROM job.mcont_summary")) &&
         exec(QStringLiteral("SELECT count(*), sum(length(CONTAINERID)) FROM job.mcont_label"));
    // row by row through a prepared insert, each value bound as a program binds its fields
    auto copy = [&](const char *from, const char *to) {
        sqlite3_stmt *select = nullptr;
        sqlite3_stmt *insert = nullptr;
        if (sqlite3_prepare_v2(db, (std::string("SELECT * FROM job.") + from).c_str(), -1, &select, nullptr) != SQLITE_OK)
            return false;
        const int columns = sqlite3_column_count(select);
        std::string sql = std::string("INSERT INTO ") + to + " VALUES(";
        for (int c = 0; c < columns; ++c)
            sql += c ? ",?" : "?";
        sql += ")";
        bool good = sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
        while (good && sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c));
            good = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        if (!good && error->isEmpty())
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
        return good;
    };
    QElapsedTimer timer;
    timer.start();
    ok = ok && exec(QStringLiteral("BEGIN")) && copy("mcont_summary", "summary") && copy("mcont_label", "label") &&
         exec(QStringLiteral("COMMIT"));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (ok) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM summary) + (SELECT count(*) FROM label)", -1, &st,
                           nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            *rows = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    QFile::remove(path);
    return ok ? seconds : -1;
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
    p.addPositionalArgument("PATH", "Mail.Dat header file (.hdr) or zip.");
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.size() != 1 || p.value("data-folder").isEmpty()) {
        std::fprintf(stderr, "usage: bench_import --data-folder DIR PATH\n");
        return 2;
    }

    HeadlessImport run;
    if (!run.open(p.value("data-folder"))) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(run.error()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const bool ok = run.importPath(args.front());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
        const QString text = run.messageText();
        std::fprintf(stderr, "bench_import: the import failed%s%s\n", text.isEmpty() ? "" : ":\n",
                     qPrintable(text));
        return 1;
    }
    const long long containers = run.containerCount();

    QString bareError;
    long long bareRows = 0;
    const double bare = bareInsert(run.ctx.glo.DATAPATH + QStringLiteral("bench_bare_insert.sqlite"),
                                   run.jobFilePath(), &bareRows, &bareError);
    if (bare < 0) {
        std::fprintf(stderr, "bench_import: bare insert failed: %s\n", qPrintable(bareError));
        return 1;
    }
    std::printf("bare_rows=%lld bare_seconds=%.3f import_to_bare_ratio=%.2f\n", bareRows, bare,
                bare > 0 ? seconds / bare : 0.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("containers=%lld seconds=%.3f containers_per_second=%.0f peak_rss_mb=%.1f job_file=%s\n", containers,
                seconds, seconds > 0 ? double(containers) / seconds : 0.0, double(usage.ru_maxrss) / 1024.0,
                qPrintable(run.jobFilePath()));
    return 0;
}
