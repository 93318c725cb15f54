#pragma once
#include <QHash>
#include "platform/Text.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct sqlite3_stmt;
namespace SQLite {
class Database;
} // namespace SQLite

namespace storage {

enum class ErrorCode {
    None = 0,
    FileNotFound,      // the file is missing and was not to be created
    AccessDenied,      // the file or folder may not be read or written
    Locked,            // another connection holds the file past the busy time-out
    RecordNotFound,    // no record with that key or position
    DuplicateKey,      // a unique key already holds the value
    NumberingFailed,   // no next number could be reserved
    NotOpen,
    BadStructure,      // the stored table cannot be read in the declared layout
    DiskFull,
    Io,
    Other,
};

struct Error {
    ErrorCode code = ErrorCode::None;
    int sqliteCode = 0;
    QString text;             // the library's own text
    QString file;             // path of the data file
    QString table;
    QString keyDescription;   // DuplicateKey: the key's description ("tcn:ContainerID_key")
    QStringList keyValues;    // DuplicateKey: the values that clash

    explicit operator bool() const { return code != ErrorCode::None; }
    QString summary() const;  // one line for logs and messages
};

// One SQLite file holding the tables of one data file ("tagtlg.tps",
// "queue/00000042.tps"). Journal mode DELETE, busy time-out 10 s, foreign
// keys off; keys compare through the collation KEYTEXT (no case, no
// trailing blanks). Statements are prepared once and cached by their text.
class DataFile {
public:
    explicit DataFile(const QString &path);
    ~DataFile();
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;

    // Opens the file, creating it (and nothing above its folder) when
    // missing and create is true.
    bool open(bool create = true);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString &path() const { return path_; }

    const Error &lastError() const { return error_; }
    void setError(const Error &e) { error_ = e; }
    void clearError() { error_ = Error(); }

    // Transactions nest: the outer one is BEGIN IMMEDIATE (or DEFERRED),
    // the inner ones are savepoints.
    bool begin(bool immediate = true);
    bool commit();
    void rollback();
    int transactionDepth() const { return depth_; }
    // Changes with every outermost begin; lets a table cache what is valid
    // only inside one transaction.
    uint64_t transactionSerial() const { return serial_; }
    // Counts the writes to one table through any table object of this file
    // (the reference stays valid while the file object lives).
    uint64_t &writeCounter(const QString &table) { return writes_[table]; }

    bool tableExists(const QString &table);
    int storedVersion(const QString &table);   // -1 when the table has no entry
    bool setStoredVersion(const QString &table, int version);

    // Runs one statement without parameters; false with lastError set.
    bool exec(const QString &sql);

    // A cached prepared statement, reset with its bindings cleared, or
    // nullptr with lastError set.
    sqlite3_stmt *statement(const QString &sql);
    void dropStatements();
    // Changes whenever the cached statements are finalized; a statement
    // kept elsewhere is valid while it stays the same.
    uint64_t statementGeneration() const { return generation_; }

    SQLite::Database *database() { return db_.get(); }

    // Fills lastError from a caught exception or SQLite code.
    void takeError(int sqliteCode, const QString &text, const QString &table = QString());

private:
    QString path_;
    std::unique_ptr<SQLite::Database> db_;
    QHash<QString, sqlite3_stmt *> statements_;
    int depth_ = 0;
    uint64_t serial_ = 0;
    uint64_t generation_ = 1;
    std::unordered_map<QString, uint64_t> writes_;
    Error error_;
};

// A bulk pass or a group of writes that must land together: commits on
// commit(), rolls back when it goes out of scope uncommitted.
class Transaction {
public:
    explicit Transaction(DataFile &file, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool ok() const { return active_; }
    bool commit();
    void rollback();

private:
    DataFile &file_;
    bool active_ = false;
};

} // namespace storage
