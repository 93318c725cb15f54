#pragma once
#include "platform/StorageFile.h"
#include "platform/TableDecl.h"

#include <QHash>
#include <QVariantList>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace storage {

// What a cursor reads: a key's order (or file order), an optional range of
// leading key fields equal to a start record, an optional start position,
// and an optional extra condition with bound parameters.
struct CursorSpec {
    int key = -1;              // index into TableDecl::keys; -1 is file order (rowid)
    int equalFields = 0;       // leading key fields that must equal the start record's
    bool fromPosition = false; // start at the start record's key values (>=, or <= descending)
    bool descending = false;
    QString condition;         // extra SQL condition on the declared columns, "?" for parameters
    QVariantList params;
    int pageSize = 256;
};

// The non-template part of a table: SQL from the declaration, creation,
// upgrade, keys, deletes.
class TableCore {
public:
    TableCore(DataFile &file, const TableDecl &decl, const QString &tableName = QString());
    virtual ~TableCore() = default;
    TableCore(const TableCore &) = delete;
    TableCore &operator=(const TableCore &) = delete;

    // Opens the file when needed, creates the table when missing, upgrades a
    // stored table of an older structure version (one transaction) and
    // builds missing keys.
    bool open();
    void close() { open_ = false; }
    bool isOpen() const { return open_ && file_.isOpen(); }

    const TableDecl &decl() const { return decl_; }
    const QString &name() const { return name_; }
    DataFile &file() { return file_; }
    const Error &lastError() const { return file_.lastError(); }

    // The current record: the one last fetched, inserted or primed.
    int64_t rowId() const { return current_; }
    void setRowId(int64_t row) { current_ = row; }

    bool remove();                 // deletes the current record
    bool removeRow(int64_t row);
    bool removeAll();
    int64_t count();               // -1 on failure
    int64_t countWhere(const QString &condition, const QVariantList &params);

    // Reads without a whole record, for lists over large tables. Field names
    // are declared names (refused otherwise); strings order and compare
    // through KEYTEXT. The condition is SQL over declared columns with "?"
    // for bound parameters.
    bool rowIds(std::vector<int64_t> &out, const QStringList &orderFields, bool descending = false,
                const QString &condition = QString(), const QVariantList &params = {});
    // fn(rowid, values of fields) for each row meeting the condition, in file order.
    bool readFields(const QStringList &fields, const QString &condition, const QVariantList &params,
                    const std::function<void(int64_t, const QVariantList &)> &fn);
    // Writes some fields of one row (strings clipped and cut to width).
    bool updateFields(int64_t row, const QStringList &fields, const QVariantList &values);

    // Bulk passes: drop the keys (all but numbering keys) before appending,
    // build them after. buildKeys builds the missing keys but the deferred
    // ones (with worker threads for the sort); it
    // reports a unique key that the rows break as DuplicateKey with the
    // key's description and the clashing values.
    bool dropKeys();
    bool buildKeys();
    // Whether the file holds the index of a key.
    bool keyBuilt(int key);
    // Builds a deferred key when the file lacks it; every read by a
    // deferred key calls this first.
    bool ensureKey(int key);

    // SQL text, for the template part and for tests.
    QString createSql() const;
    QString indexSql(int key) const;
    QString indexName(const KeyDecl &key) const;   // "mcont_label_SYSID_KEY"
    QString columnList() const;            // declared columns, in order
    QString pageSql(const CursorSpec &spec, bool afterLast) const;
    QString optionalFilter(int key) const; // "" for keys without OPT

protected:
    // A statement of this table kept across calls, with the UTF-8 text of
    // its string parameters (bound without a copy).
    struct KeptStatement {
        sqlite3_stmt *stmt = nullptr;
        uint64_t generation = 0;
        std::vector<std::string> text;
    };
    // The kept statement reset (bindings stay until rebound), prepared when
    // the file dropped it; nullptr with lastError set.
    sqlite3_stmt *kept(KeptStatement &k, const QString &sql);

    bool ensureOpen();
    bool fieldIndexes(const QStringList &names, std::vector<int> &out);
    sqlite3_stmt *insertStatement() { return kept(insert_, insertSql_); }
    // insertStored's own insert: what it bound stays from row to row, so a
    // field equal to the last row's is not bound again (storedBound_ says
    // which are bound, storedValue_ their numbers, storedInsert_.text their
    // bytes).
    sqlite3_stmt *storedInsertStatement();
    sqlite3_stmt *updateStatement() { return kept(update_, updateSql_); }
    sqlite3_stmt *selectRowStatement() { return kept(selectRow_, selectRowSql_); }
    sqlite3_stmt *maxNumberStatement() { return kept(maxNumber_, maxNumberSql_); }
    // Sets RecordNotFound (with text) for this table; false.
    bool recordNotFound(const QString &text = QStringLiteral("Record not found"));
    // expectRow: a row stays readable until finish(); otherwise the
    // statement is reset at once.
    bool step(sqlite3_stmt *stmt, bool expectRow, bool *gotRow = nullptr);
    static void finish(sqlite3_stmt *stmt);
    static int64_t insertedRow(sqlite3_stmt *insert);   // rowid of the row it just wrote
    // After a failed write: DuplicateKey with the key named, when a unique key
    // caused it; returns the key index or -1.
    int classifyWriteError(int rc);
    bool upgrade(int storedVersion);
    // The missing keys, deferred ones only when withDeferred.
    bool createKeys(bool withDeferred = false);
    bool createKey(int k);

    DataFile &file_;
    TableDecl decl_;
    QString name_;
    bool open_ = false;
    int64_t current_ = 0;
    int64_t primed_ = 0;
    int numberingField_ = -1;
    int64_t cachedNumber_ = 0;
    uint64_t cachedSerial_ = 0;
    uint64_t cachedWrites_ = 0;
    uint64_t &writes_;
    QString insertSql_, updateSql_, selectRowSql_, maxNumberSql_;
    KeptStatement insert_, update_, selectRow_, maxNumber_;
    QString storedInsertSql_;
    KeptStatement storedInsert_;
    sqlite3_stmt *storedBoundStmt_ = nullptr;
    uint64_t storedBoundGeneration_ = 0;
    std::vector<bool> storedBound_;
    std::vector<int64_t> storedValue_;
    mutable QHash<quint32, QString> pageSqlCache_;
    std::vector<bool> deferredBuilt_;   // known to exist since the open
};

// A record in its stored form, made on one thread and written on another:
// the text fields (clipped, cut to width, UTF-8) one after another in
// bytes, and per field a value: the end of its text, its number, or the
// bits of its REAL. The table's declaration tells which.
struct StoredRow {
    std::string bytes;
    std::vector<int64_t> values;
    size_t heldBytes() const { return bytes.capacity() + values.capacity() * sizeof(int64_t); }
};

// Binding helpers. bindText copies the text into the statement; with a
// buffer it converts into that buffer and binds it without a copy (the
// buffer must stay unchanged until the statement has run).
void bindText(sqlite3_stmt *stmt, int param, const QString &value, int width);
// UTF-8 bytes bound without a copy: they must stay until the statement ran.
void bindBytes(sqlite3_stmt *stmt, int param, const char *data, int size);
// The stored form of value (clipped, cut to width, UTF-8) appended to out.
void appendStoredText(const QString &value, int width, std::string &out);
void bindText(sqlite3_stmt *stmt, int param, const QString &value, int width, std::string &buffer);
void bindInt(sqlite3_stmt *stmt, int param, int64_t value);
void bindReal(sqlite3_stmt *stmt, int param, double value);
void bindVariant(sqlite3_stmt *stmt, int param, const QVariant &value);
QString columnText(sqlite3_stmt *stmt, int col);
int64_t columnInt(sqlite3_stmt *stmt, int col);
double columnReal(sqlite3_stmt *stmt, int col);

template <class R>
class Cursor;

// A declared table bound to its record struct R.
template <class R>
class Table : public TableCore {
public:
    Table(DataFile &file, const Layout<R> &layout, const QString &tableName = QString())
        : TableCore(file, layout.decl(), tableName), members_(layout.members())
    {
    }

    // Appends rec. A numbering field left 0 gets the next number (written
    // back into rec). The new record becomes the current one.
    bool insert(R &rec);
    // Writes rec over the current record / the record at row.
    bool update(const R &rec) { return updateRow(current_, rec); }
    bool updateRow(int64_t row, const R &rec);
    // rec in its stored form, and its append (for a record whose numbering
    // field is set: the next number is not looked up). insertStored reads
    // nothing of R, so it may run on another thread than encode.
    void encode(const R &rec, StoredRow &out) const;
    bool insertStored(const StoredRow &row);

    // Clears rec and, for a table with a numbering key, reserves the next
    // number by storing the cleared record at once. insertPrimed writes the
    // completed record over the reservation; cancelPrime gives it back.
    bool prime(R &rec);
    bool insertPrimed(R &rec);
    bool cancelPrime();

    int keyIndex(Key<R> key) const { return decl_.keyIndex(key); }   // -1 when not declared

    // The first record, in key order, whose key fields equal rec's.
    bool fetch(Key<R> key, R &rec);
    bool fetchRow(int64_t row, R &rec);

    // Reads in key order (key fields, then file order). With from, the
    // first equalFields key fields must equal from's, and the read starts at
    // from's key values when fromPosition is true.
    Cursor<R> inKeyOrder(Key<R> key, const R *from = nullptr, int equalFields = 0, bool fromPosition = false,
                         bool descending = false);
    Cursor<R> inFileOrder(bool descending = false);
    // Reads the records meeting an SQL condition over the declared columns
    // ("TAG = ?"), with bound parameters, in file order or a key's order.
    Cursor<R> where(const QString &condition, const QVariantList &params, bool descending = false);
    Cursor<R> where(const QString &condition, const QVariantList &params, Key<R> key, bool descending = false);
    Cursor<R> read(const CursorSpec &spec, const R *from = nullptr);

    // Binding of the declared fields; a string field converts into buffer
    // when one is given.
    void bindField(sqlite3_stmt *stmt, int param, int field, const R &rec, std::string *buffer = nullptr) const;
    void bindAll(KeptStatement &k, const R &rec) const;
    void readRecord(sqlite3_stmt *stmt, R &rec) const;   // columns 0..n-1

    // Runs one page of a cursor: rows after `last` (or from `start`).
    bool fetchPage(const CursorSpec &spec, const R *start, const R *last, int64_t lastRow,
                   std::vector<std::pair<int64_t, R>> &out);

private:
    enum class Kind : uint8_t { Number, Real, Text };
    Kind kind(size_t field) const
    {
        return std::visit(
            [](auto m) {
                using T = std::remove_cvref_t<decltype(std::declval<R>().*m)>;
                return std::is_same_v<T, QString> ? Kind::Text : std::is_same_v<T, double> ? Kind::Real : Kind::Number;
            },
            members_[field]);
    }
    // Sets the key's values on the last error (valueOf(field) gives each); false.
    template <class ValueOf>
    bool keyError(int key, ValueOf valueOf);
    bool duplicateError(int key, const R &rec);
    bool duplicateError(int key, const StoredRow &row);
    std::vector<Member<R>> members_;
};

template <class R>
class Cursor {
public:
    Cursor(Table<R> *table, const CursorSpec &spec, const R *from)
        : table_(table), spec_(spec)
    {
        if (from) {
            start_ = *from;
            hasStart_ = true;
        }
    }
    // The next record; false at the end or on a failure (then failed()).
    bool next(R &rec);
    int64_t rowId() const { return row_; }
    bool failed() const { return failed_; }

private:
    Table<R> *table_;
    CursorSpec spec_;
    R start_{};
    bool hasStart_ = false;
    std::vector<std::pair<int64_t, R>> page_;
    size_t pos_ = 0;
    bool started_ = false;
    bool atEnd_ = false;
    bool failed_ = false;
    int64_t row_ = 0;
};

} // namespace storage

#include "platform/StorageTableImpl.h"
