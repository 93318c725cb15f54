/*
 * Checks and rebuilds the keys of data tables, one table at a time, for the rows chosen in the
 * work list. BuildFiles::begin turns those rows into a flat list of row and table pairs, and step
 * takes one pair per call, finds its file and table, runs ReindexTable and hands the outcome to
 * report. The tables of one job are adjacent in the list, so they share one open JobFile and one
 * kept copy, tracked by jobRow_, job_ and keptCopy_. ReindexTable needs its order: check, copy,
 * open, rebuild in a transaction, check again.
 */
#include "core/maintenance/Reindex.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/StorageTable.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Makes an SQL identifier: an inner double quote is doubled, so a"b becomes "a""b". Identifiers
// cannot be bound as parameters, so the names put into SQL text here go through this.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The stored definition of an index, blank when there is none.
QString storedIndexSql(storage::DataFile &file, const QString &index)
{
    sqlite3_stmt *s = file.statement(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"));
    if (!s)
        return QString();
    const QByteArray n = index.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The reset below does not clear
    // bindings, so the binding outlasts n.
    sqlite3_bind_text(s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    QString sql;
    if (sqlite3_step(s) == SQLITE_ROW)
        sql = storage::columnText(s, 0);
    // Without the reset the read would stay active, and SQLite refuses to drop an index while a
    // SELECT is still running on the connection.
    sqlite3_reset(s);
    return sql;
}

// Drops the declared keys that are stored in another form than declared,
// so that building the keys makes them again.
bool dropKeysNotAsDeclared(storage::DataFile &file, storage::TableCore &table)
{
    const auto &keys = table.decl().keys;
    for (int k = 0; k < int(keys.size()); ++k) {
        const QString name = table.indexName(keys[k]);
        const QString stored = storedIndexSql(file, name);
        QString declared = table.indexSql(k);
        // SQLite leaves IF NOT EXISTS out of the definition it stores, so it is taken out of the
        // declared text too; otherwise the two would never match. The comparison is by plain text,
        // so even a difference in spacing has the key made again.
        declared.replace(QStringLiteral(" IF NOT EXISTS "), QStringLiteral(" "));
        // A key with no stored definition has nothing to drop.
        if (stored.isEmpty() || stored == declared)
            continue;
        if (!file.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(name))))
            return false;
    }
    return true;
}

QString errorText(const storage::Error &e)
{
    return e.text.isEmpty() ? e.summary() : e.text;
}

} // namespace

QStringList IntegrityProblems(storage::DataFile &file, const QString &table)
{
    QStringList out;
    sqlite3_stmt *s = file.statement(QStringLiteral("PRAGMA integrity_check(%1)").arg(quoted(table)));
    if (!s)
        return {errorText(file.lastError())};
    for (;;) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const QString line = storage::columnText(s, 0);
            // A sound table gives the single row "ok", which is left out so that an empty list
            // means no problems.
            if (line != QLatin1String("ok"))
                out << line;
            continue;
        }
        // An error in the middle of the check is added after the problems already read, so a check
        // that broke off is never taken for a sound table.
        if (rc != SQLITE_DONE) {
            sqlite3 *db = sqlite3_db_handle(s);
            out << QString::fromUtf8(sqlite3_errmsg(db));
        }
        break;
    }
    sqlite3_reset(s);
    return out;
}

QString KeepDamagedCopy(const QString &path)
{
    QString copy = path + QStringLiteral(".damaged");
    // Looks for the first free name, since QFile::copy does not overwrite: with x.damaged and
    // x.damaged.2 present, n reaches 3 and the copy becomes x.damaged.3.
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = path + QStringLiteral(".damaged.%1").arg(n);
    return QFile::copy(path, copy) ? copy : QString();
}

ReindexOutcome ReindexTable(storage::DataFile &file, storage::TableCore &table, QString &keptCopy)
{
    ReindexOutcome o;
    if (!file.open(false)) {
        o.error = errorText(file.lastError());
        o.errorCode = file.lastError().sqliteCode ? file.lastError().sqliteCode : int(file.lastError().code);
        return o;
    }
    o.fileOpened = true;
    // A table that does not exist yet has nothing to check; the open below comes later because it
    // may create or change it.
    if (file.tableExists(table.name())) {
        o.damage = IntegrityProblems(file, table.name());
        // keptCopy comes from the caller and survives between tables of the same file, so a second
        // damaged table does not copy a file that the first rebuild has already changed.
        if (!o.damage.isEmpty() && keptCopy.isEmpty())
            keptCopy = KeepDamagedCopy(file.path());
    }
    o.keptCopy = keptCopy;
    if (!table.open()) {
        const storage::Error &e = table.lastError();
        // a unique key that the rows break fails the key build, not the open
        o.opened = e.code == storage::ErrorCode::DuplicateKey;
        o.error = o.opened ? e.summary() : errorText(e);
        o.errorCode = e.sqliteCode ? e.sqliteCode : int(e.code);
        if (o.opened)
            o.remaining = IntegrityProblems(file, table.name());
        return o;
    }
    o.opened = true;
    storage::Transaction t(file);
    // Keys in another form must be dropped before buildKeys, which then makes them as declared.
    // All of it, with the REINDEX of each key, stands or falls with the one transaction.
    bool ok = t.ok() && dropKeysNotAsDeclared(file, table) && table.buildKeys();
    const auto &keys = table.decl().keys;
    for (int k = 0; k < int(keys.size()); ++k) {
        // a deferred key not built yet is in order: its first read builds it
        if (ok && keys[k].deferred() && !table.keyBuilt(k))
            continue;
        // After a failure ok stays false and no further REINDEX runs, so a later statement cannot
        // replace the error read below.
        ok = ok && file.exec(QStringLiteral("REINDEX %1").arg(quoted(table.indexName(keys[k]))));
    }
    ok = ok && t.commit();
    if (!ok) {
        // Copied before the rollback, which is itself a database call and could change the last
        // error.
        const storage::Error e = file.lastError();
        t.rollback();
        o.error = e.summary();
        o.errorCode = e.sqliteCode ? e.sqliteCode : int(e.code);
        o.remaining = IntegrityProblems(file, table.name());
        return o;
    }
    file.dropStatements();
    o.remaining = IntegrityProblems(file, table.name());
    o.rebuilt = o.remaining.isEmpty();
    return o;
}

BuildFiles::BuildFiles(AppContext &ctx) : ctx_(ctx) {}

// Defined here, where JobFile is a complete type, as the unique_ptr needs it to destroy the job;
// the header only declares the class.
BuildFiles::~BuildFiles() = default;

QString BuildFiles::description() const
{
    return line_.isEmpty() ? percentText() : line_ + QLatin1Char('\n') + percentText();
}

bool BuildFiles::begin()
{
    auto cursor = ctx_.files->TWO().inKeyOrder(tagwork::CTLNO_KEY);
    tagwork row;
    while (cursor.next(row)) {
        if (!row.TAG)
            continue;
        if (!row.QUEUE) {
            // For a system row the CTLNO, 1 or 2, is also the table number used in step.
            items_.push_back({row, row.CTLNO});
            continue;
        }
        taglog tlg;
        tlg.SYSID = row.SYSID;
        // A job that is no longer in the job list counts as not imported, so only table 3 is
        // queued for it; an imported one gets 3 to 7, five steps.
        const bool imported = ctx_.files->TLG().fetch(taglog::SYSID_KEY, tlg) && tlg.IMPORTED;
        for (int t = 3; t <= (imported ? 7 : 3); ++t)
            items_.push_back({row, t});
    }
    total_ = int64_t(items_.size());
    return true;
}

bool BuildFiles::step()
{
    if (next_ >= items_.size())
        return false;
    const Item &item = items_[next_++];
    ++counter_;
    const QString line = QStringLiteral("Building ") + text::clip(item.row.DESC) + QStringLiteral(" keys...");
    // Table 3 is the first of each job, so two jobs in a row with the same description still give
    // two lines, while tables 4 to 7 add none.
    if (line != line_ || item.table == 3) {
        line_ = line;
        shown_ << line;
    }

    storage::DataFile *file = nullptr;
    storage::TableCore *table = nullptr;
    if (item.table <= 2) {
        job_.reset();
        jobRow_ = -1;
        keptCopy_.clear();
        table = item.table == 1 ? static_cast<storage::TableCore *>(&ctx_.files->TLG())
                                : static_cast<storage::TableCore *>(&ctx_.files->TME());
        file = &table->file();
    } else {
        // A new CTLNO means a new file: the former job is replaced and the kept copy forgotten, so
        // that this file can get its own.
        if (jobRow_ != item.row.CTLNO) {
            jobRow_ = item.row.CTLNO;
            keptCopy_.clear();
            job_ = std::make_unique<JobFile>(ctx_.glo.DATAPATH, *ctx_.messages);
            if (!job_->SetJobTableNames(item.row.FILENAME)) {
                // jobRow_ keeps this CTLNO, so the job's other tables find job_ empty and pass by
                // without trying again.
                job_.reset();
                return true;
            }
        }
        if (!job_)
            return true;
        switch (item.table) {
        case 3: table = &job_->MCL(); break;
        case 4: table = &job_->TSE(); break;
        case 5: table = &job_->MDS(); break;
        case 6: table = &job_->MDC(); break;
        default: table = &job_->MDH(); break;
        }
        file = job_->dataFile();
    }
    const ReindexOutcome o = ReindexTable(*file, *table, keptCopy_);
    report(item, file->path(), o);
    // counter_ moves with next_ to keep the percentage right: if an imported job fails at table 3,
    // the four items for 4 to 7 are skipped and counted.
    if (!o.fileOpened && item.table > 2) {
        // a job file that cannot be opened is reported once, not per table
        while (next_ < items_.size() && items_[next_].row.CTLNO == item.row.CTLNO) {
            ++next_;
            ++counter_;
        }
    }
    if (item.table > 2 && (next_ >= items_.size() || items_[next_].row.CTLNO != item.row.CTLNO)) {
        job_.reset();   // the job's file closes once its last table is done
        jobRow_ = -1;
    }
    return true;
}

void BuildFiles::report(const Item &item, const QString &path, const ReindexOutcome &o)
{
    if (o.error.isEmpty() && o.damage.isEmpty() && o.remaining.isEmpty())
        return;
    const QString desc = text::clip(item.row.DESC);
    const QString code = QStringLiteral("%1").arg(o.errorCode, 8);
    QString text;
    if (!o.opened) {
        // All four values go into one arg call, which replaces them in a single pass, so a percent
        // sign in a path or error text is not taken for a placeholder.
        text = QStringLiteral("Error opening file: %1 %2 %3|%4").arg(desc, code, o.error, path);
        // SQLite keeps the primary code in the low eight bits of an extended one: 779 & 0xff gives
        // 11, SQLITE_CORRUPT.
        const int primary = o.errorCode & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            text +=  QStringLiteral("|The file is damaged beyond repair; it was left as it is.");
    }
    else if (!o.error.isEmpty() || !o.remaining.isEmpty())
        text = QStringLiteral("Error building file: %1 %2 %3|%4")
                   .arg(desc, code, o.error.isEmpty() ? o.remaining.mid(0, 5).join(QLatin1Char('|')) : o.error, path);
    else
        text = QStringLiteral("The file %1 (%2) was damaged: %3|Its keys have been rebuilt.")
                   .arg(path, desc, o.damage.mid(0, 5).join(QLatin1Char('|')));
    if (!o.damage.isEmpty() || !o.remaining.isEmpty()) {
        if (!o.keptCopy.isEmpty())
            text += QStringLiteral("|A copy of the file as it was before the repair is kept as %1.").arg(o.keptCopy);
        else if (o.opened)
            text += QStringLiteral("|No copy of the damaged file could be kept.");
    }
    ctx_.messages->show(text, QStringLiteral("Process Error"), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
}

void BuildFiles::end(Status)
{
    // Closes the job's file also when the pass stops between two tables of a job.
    job_.reset();
}
