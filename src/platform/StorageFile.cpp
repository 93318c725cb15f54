#include "platform/StorageFile.h"

#include "platform/Text.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace storage {

namespace {

// Memory statistics cost a global lock on every allocation; nothing reads them.
[[maybe_unused]] const int kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

int keyTextCollation(void *, int na, const void *a, int nb, const void *b)
{
    return text::compareKey(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

// A table name as the first parameter.
void bindName(sqlite3_stmt *s, const QString &table)
{
    const QByteArray n = table.toUtf8();
    sqlite3_bind_text(s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
}

ErrorCode codeFor(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
        return ErrorCode::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorCode::Locked;
    case SQLITE_CONSTRAINT:
        return ErrorCode::DuplicateKey;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return ErrorCode::AccessDenied;
    case SQLITE_CANTOPEN:
        return ErrorCode::FileNotFound;
    case SQLITE_FULL:
        return ErrorCode::DiskFull;
    case SQLITE_IOERR:
        return ErrorCode::Io;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_SCHEMA:
        return ErrorCode::BadStructure;
    default:
        return ErrorCode::Other;
    }
}

} // namespace

QString Error::summary() const
{
    QString s = text;
    if (!table.isEmpty())
        s += QStringLiteral(" [%1]").arg(table);
    if (!file.isEmpty())
        s += QStringLiteral(" (%1)").arg(file);
    if (code == ErrorCode::DuplicateKey && !keyDescription.isEmpty())
        s += QStringLiteral(" key %1: %2").arg(keyDescription, keyValues.join(QStringLiteral(", ")));
    return s;
}

DataFile::DataFile(const QString &path) : path_(path) {}

DataFile::~DataFile()
{
    close();
}

bool DataFile::open(bool create)
{
    if (db_)
        return true;
    clearError();
    if (!create && !QFileInfo::exists(path_)) {
        error_.code = ErrorCode::FileNotFound;
        error_.file = path_;
        error_.text = QStringLiteral("File not found");
        return false;
    }
    try {
        // One connection per thread: no locking inside the library.
        int flags = SQLite::OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLite::OPEN_CREATE : 0);
        db_ = std::make_unique<SQLite::Database>(path_.toStdString(), flags, 10000);
        sqlite3 *h = db_->getHandle();
        sqlite3_create_collation_v2(h, "KEYTEXT", SQLITE_UTF8, nullptr, keyTextCollation, nullptr);
        db_->exec("PRAGMA foreign_keys=OFF");
        db_->exec("PRAGMA cache_size=-32768");
        // Reading the journal mode checks that the file is a database.
        db_->exec("PRAGMA journal_mode=DELETE");
        db_->exec("SELECT count(*) FROM sqlite_master");
    } catch (const SQLite::Exception &e) {
        const int rc = e.getErrorCode();
        db_.reset();
        takeError(rc, QString::fromUtf8(e.what()));
        if (error_.code == ErrorCode::FileNotFound && QFileInfo::exists(path_))
            error_.code = ErrorCode::AccessDenied;
        return false;
    }
    return true;
}

void DataFile::close()
{
    if (!db_)
        return;
    while (depth_ > 0)
        rollback();
    dropStatements();
    db_.reset();
}

void DataFile::dropStatements()
{
    for (sqlite3_stmt *s : std::as_const(statements_))
        sqlite3_finalize(s);
    statements_.clear();
    ++generation_;
}

void DataFile::takeError(int sqliteCode, const QString &text, const QString &table)
{
    error_ = Error();
    error_.code = sqliteCode == 0 ? ErrorCode::Other : codeFor(sqliteCode);
    error_.sqliteCode = sqliteCode;
    error_.text = text;
    error_.file = path_;
    error_.table = table;
    // Where a file operation failed, the system's own reason too.
    const int primary = sqliteCode & 0xff;
    if (db_ && (primary == SQLITE_FULL || primary == SQLITE_IOERR)) {
        int err = sqlite3_system_errno(db_->getHandle());
        // SQLite keeps no errno for a write the full disk cut short.
        if (err == 0 && primary == SQLITE_FULL)
            err = ENOSPC;
        if (err != 0)
            error_.text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    }
}

bool DataFile::exec(const QString &sql)
{
    if (!db_) {
        error_ = Error();
        error_.code = ErrorCode::NotOpen;
        error_.file = path_;
        error_.text = QStringLiteral("File not open");
        return false;
    }
    char *msg = nullptr;
    const int rc = sqlite3_exec(db_->getHandle(), sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        const int ext = sqlite3_extended_errcode(db_->getHandle());
        takeError(ext ? ext : rc, msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

sqlite3_stmt *DataFile::statement(const QString &sql)
{
    if (!db_) {
        exec(QString()); // sets NotOpen
        return nullptr;
    }
    auto it = statements_.constFind(sql);
    if (it != statements_.constEnd()) {
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt *s = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_->getHandle(), text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        takeError(rc, QString::fromUtf8(sqlite3_errmsg(db_->getHandle())));
        sqlite3_finalize(s);
        return nullptr;
    }
    statements_.insert(sql, s);
    return s;
}

bool DataFile::begin(bool immediate)
{
    if (!db_ && !open(true))
        return false;
    if (depth_ == 0) {
        if (!exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
            return false;
        ++serial_;
    } else if (!exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_))) {
        return false;
    }
    ++depth_;
    return true;
}

bool DataFile::commit()
{
    if (depth_ <= 0)
        return true;
    if (depth_ == 1) {
        if (!exec(QStringLiteral("COMMIT")))
            return false;
    } else if (!exec(QStringLiteral("RELEASE sp%1").arg(depth_ - 1))) {
        return false;
    }
    --depth_;
    if (depth_ == 0)
        ++serial_;
    return true;
}

void DataFile::rollback()
{
    if (depth_ <= 0)
        return;
    const Error keep = error_;
    if (depth_ == 1) {
        exec(QStringLiteral("ROLLBACK"));
        ++serial_;
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(depth_ - 1));
        exec(QStringLiteral("RELEASE sp%1").arg(depth_ - 1));
    }
    --depth_;
    error_ = keep;
}

bool DataFile::tableExists(const QString &table)
{
    sqlite3_stmt *s = statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    if (!s)
        return false;
    bindName(s, table);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

int DataFile::storedVersion(const QString &table)
{
    if (!tableExists(QStringLiteral("table_versions")))
        return -1;
    sqlite3_stmt *s = statement(QStringLiteral("SELECT version FROM table_versions WHERE name=?"));
    if (!s)
        return -1;
    bindName(s, table);
    int v = -1;
    if (sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int(s, 0);
    sqlite3_reset(s);
    return v;
}

bool DataFile::setStoredVersion(const QString &table, int version)
{
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS table_versions (name TEXT PRIMARY KEY, version INTEGER NOT NULL)")))
        return false;
    sqlite3_stmt *s = statement(QStringLiteral("INSERT OR REPLACE INTO table_versions (name, version) VALUES (?, ?)"));
    if (!s)
        return false;
    bindName(s, table);
    sqlite3_bind_int(s, 2, version);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        takeError(rc, QString::fromUtf8(sqlite3_errmsg(db_->getHandle())), table);
        return false;
    }
    return true;
}

Transaction::Transaction(DataFile &file, bool immediate) : file_(file)
{
    active_ = file_.begin(immediate);
}

Transaction::~Transaction()
{
    if (active_)
        file_.rollback();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    if (!file_.commit()) {
        file_.rollback();
        active_ = false;
        return false;
    }
    active_ = false;
    return true;
}

void Transaction::rollback()
{
    if (active_)
        file_.rollback();
    active_ = false;
}

} // namespace storage
