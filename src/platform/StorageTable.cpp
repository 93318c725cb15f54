#include "platform/StorageTable.h"
#include "platform/Text.h"

#include <QSet>
#include <sqlite3.h>

#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace storage {

namespace {

QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString literal(const QVariant &v, FieldType type)
{
    if (type == FieldType::String) {
        QString s = v.isValid() ? v.toString() : QString();
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    if (type == FieldType::Real)
        return QString::number(v.isValid() ? v.toDouble() : 0.0, 'g', 17);
    return QString::number(v.isValid() ? v.toLongLong() : 0);
}

bool isString(const FieldDecl &f)
{
    return f.type == FieldType::String;
}

} // namespace

namespace {

// n UTF-16 units narrowed to bytes; false at a unit from 0x80 up (the
// bytes before it are written).
bool narrowAscii(const char16_t *p, qsizetype n, char *o)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xff80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xffff)
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] >= 0x80)
            return false;
        o[i] = char(p[i]);
    }
    return true;
}

// The stored length of a text: cut to width, trailing blanks clipped.
qsizetype storedLength(const char16_t *p, qsizetype n, int width)
{
    if (width > 0 && n > width)
        n = width;
    while (n > 0 && p[n - 1] == u' ')
        --n;
    return n;
}

// The stored form of value (clipped, cut to width) as UTF-8 in out.
void storedUtf8(const QString &value, int width, std::string &out)
{
    const auto *p = reinterpret_cast<const char16_t *>(value.constData());
    const qsizetype n = storedLength(p, value.size(), width);
    out.resize(size_t(n));
    if (!narrowAscii(p, n, out.data())) {
        const QByteArray u = QStringView(p, n).toUtf8();
        out.assign(u.constData(), size_t(u.size()));
    }
}

} // namespace

void bindBytes(sqlite3_stmt *stmt, int param, const char *data, int size)
{
    sqlite3_bind_text(stmt, param, data, size, SQLITE_STATIC);
}

void appendStoredText(const QString &value, int width, std::string &out)
{
    const size_t at = out.size();
    const auto *p = reinterpret_cast<const char16_t *>(value.constData());
    const qsizetype n = storedLength(p, value.size(), width);
    out.resize(at + size_t(n));
    if (!narrowAscii(p, n, out.data() + at)) {
        const QByteArray u = QStringView(p, n).toUtf8();
        out.resize(at);
        out.append(u.constData(), size_t(u.size()));
    }
}

void bindText(sqlite3_stmt *stmt, int param, const QString &value, int width)
{
    thread_local std::string buf;
    storedUtf8(value, width, buf);
    sqlite3_bind_text(stmt, param, buf.data(), int(buf.size()), SQLITE_TRANSIENT);
}

void bindText(sqlite3_stmt *stmt, int param, const QString &value, int width, std::string &buffer)
{
    storedUtf8(value, width, buffer);
    sqlite3_bind_text(stmt, param, buffer.data(), int(buffer.size()), SQLITE_STATIC);
}

void bindInt(sqlite3_stmt *stmt, int param, int64_t value)
{
    sqlite3_bind_int64(stmt, param, value);
}

void bindReal(sqlite3_stmt *stmt, int param, double value)
{
    sqlite3_bind_double(stmt, param, value);
}

void bindVariant(sqlite3_stmt *stmt, int param, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        bindText(stmt, param, value.toString(), 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, param, value.toDouble());
        break;
    case QMetaType::UnknownType:
        sqlite3_bind_null(stmt, param);
        break;
    default:
        sqlite3_bind_int64(stmt, param, value.toLongLong());
        break;
    }
}

QString columnText(sqlite3_stmt *stmt, int col)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
    const int n = sqlite3_column_bytes(stmt, col);
    return p ? QString::fromUtf8(p, n) : QString();
}

int64_t columnInt(sqlite3_stmt *stmt, int col)
{
    return sqlite3_column_int64(stmt, col);
}

double columnReal(sqlite3_stmt *stmt, int col)
{
    return sqlite3_column_double(stmt, col);
}

TableCore::TableCore(DataFile &file, const TableDecl &decl, const QString &tableName)
    : file_(file), decl_(decl), name_(tableName.isEmpty() ? decl.label : tableName),
      writes_(file.writeCounter(name_))
{
    numberingField_ = decl_.numberingField();
    QStringList params, sets;
    for (const FieldDecl &f : decl_.fields) {
        params << QStringLiteral("?");
        sets << quoted(f.name) + QStringLiteral(" = ?");
    }
    insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quoted(name_), columnList(), params.join(QLatin1Char(',')));
    storedInsertSql_ = insertSql_ + QStringLiteral(" -- rows in stored form");
    updateSql_ = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(name_), sets.join(QLatin1Char(',')));
    selectRowSql_ = QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid = ?").arg(columnList(), quoted(name_));
    if (numberingField_ >= 0)
        maxNumberSql_ = QStringLiteral("SELECT MAX(%1) FROM %2")
                            .arg(quoted(decl_.fields[numberingField_].name), quoted(name_));
}

QString TableCore::columnList() const
{
    QStringList cols;
    for (const FieldDecl &f : decl_.fields)
        cols << quoted(f.name);
    return cols.join(QLatin1Char(','));
}

QString TableCore::createSql() const
{
    QStringList cols;
    for (const FieldDecl &f : decl_.fields) {
        switch (f.type) {
        case FieldType::String:
            cols << quoted(f.name) + QStringLiteral(" TEXT NOT NULL DEFAULT '' COLLATE KEYTEXT");
            break;
        case FieldType::Real:
            cols << quoted(f.name) + QStringLiteral(" REAL NOT NULL DEFAULT 0");
            break;
        default:
            cols << quoted(f.name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
            break;
        }
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name_), cols.join(QLatin1Char(',')));
}

QString TableCore::optionalFilter(int key) const
{
    if (key < 0 || key >= int(decl_.keys.size()) || !decl_.keys[key].optional())
        return QString();
    QStringList parts;
    for (int f : decl_.keys[key].fields)
        parts << quoted(decl_.fields[f].name) + (isString(decl_.fields[f]) ? QStringLiteral(" <> ''")
                                                                           : QStringLiteral(" <> 0"));
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString TableCore::indexName(const KeyDecl &key) const
{
    return name_ + QLatin1Char('_') + key.name.toString();
}

QString TableCore::indexSql(int key) const
{
    const KeyDecl &k = decl_.keys[key];
    QStringList cols;
    for (int f : k.fields)
        cols << quoted(decl_.fields[f].name);
    QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                      .arg(k.unique() ? QStringLiteral("UNIQUE ") : QString(),
                           quoted(indexName(k)), quoted(name_), cols.join(QLatin1Char(',')));
    const QString filter = optionalFilter(key);
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    return sql;
}

QString TableCore::pageSql(const CursorSpec &spec, bool afterLast) const
{
    quint32 cacheKey = 0;
    if (spec.condition.isEmpty() && spec.key >= -1 && spec.key < 254 && spec.equalFields >= 0 && spec.equalFields < 64) {
        cacheKey = 1u | (quint32(spec.key + 1) << 1) | (quint32(spec.equalFields) << 9) | (spec.fromPosition ? 1u << 15 : 0)
                   | (spec.descending ? 1u << 16 : 0) | (afterLast ? 1u << 17 : 0);
        auto it = pageSqlCache_.constFind(cacheKey);
        if (it != pageSqlCache_.constEnd())
            return *it;
    }
    QStringList where;
    const KeyDecl *key = spec.key >= 0 && spec.key < int(decl_.keys.size()) ? &decl_.keys[spec.key] : nullptr;
    QStringList keyCols;
    if (key) {
        for (int f : key->fields)
            keyCols << quoted(decl_.fields[f].name);
        const QString filter = optionalFilter(spec.key);
        if (!filter.isEmpty())
            where << filter;
        for (int i = 0; i < spec.equalFields && i < keyCols.size(); ++i)
            where << keyCols[i] + QStringLiteral(" = ?");
    }
    const QString gt = spec.descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
    const QString ge = spec.descending ? QStringLiteral(" <= ") : QStringLiteral(" >= ");
    if (afterLast) {
        if (key) {
            QStringList qs;
            for (int i = 0; i < keyCols.size() + 1; ++i)
                qs << QStringLiteral("?");
            where << QStringLiteral("(%1, rowid)").arg(keyCols.join(QLatin1Char(','))) + gt
                         + QStringLiteral("(%1)").arg(qs.join(QLatin1Char(',')));
        } else {
            where << QStringLiteral("rowid") + gt + QStringLiteral("?");
        }
    } else if (spec.fromPosition && key) {
        QStringList qs;
        for (int i = 0; i < keyCols.size(); ++i)
            qs << QStringLiteral("?");
        where << QStringLiteral("(%1)").arg(keyCols.join(QLatin1Char(','))) + ge
                     + QStringLiteral("(%1)").arg(qs.join(QLatin1Char(',')));
    }
    if (!spec.condition.isEmpty())
        where << QLatin1Char('(') + spec.condition + QLatin1Char(')');
    QStringList order;
    const QString dir = spec.descending ? QStringLiteral(" DESC") : QString();
    for (const QString &c : keyCols)
        order << c + dir;
    order << QStringLiteral("rowid") + dir;
    QString sql = QStringLiteral("SELECT %1, rowid FROM %2").arg(columnList(), quoted(name_));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(',')) + QStringLiteral(" LIMIT ?");
    if (cacheKey)
        pageSqlCache_.insert(cacheKey, sql);
    return sql;
}

bool TableCore::ensureOpen()
{
    if (open_ && file_.isOpen())
        return true;
    return open();
}

bool TableCore::open()
{
    if (!file_.isOpen() && !file_.open(true))
        return false;
    file_.clearError();
    bool made = false;
    if (!file_.tableExists(name_)) {
        // Another program may be creating it too: ask again under the write
        // lock, and leave it to the first.
        Transaction t(file_, true);
        const bool ok = t.ok();
        made = ok && !file_.tableExists(name_);
        if (!ok
            || (made
                && (!file_.exec(createSql()) || !createKeys() || !file_.setStoredVersion(name_, decl_.version)))
            || !t.commit()) {
            Error e = file_.lastError();
            e.table = name_;
            file_.setError(e);
            return false;
        }
    }
    if (!made) {
        const int stored = file_.storedVersion(name_);
        if (stored < decl_.version && !upgrade(stored))
            return false;
        if (!createKeys())
            return false;
    }
    open_ = true;
    deferredBuilt_.clear();
    return true;
}

bool TableCore::upgrade(int)
{
    // Under the write lock from the start: another program opening the same
    // file may be upgrading it too, and what it read before we did would
    // be gone. The version is asked again once the lock is ours.
    Transaction t(file_);
    auto failed = [&]() {
        Error e = file_.lastError();
        if (e.code != ErrorCode::DuplicateKey && e.code != ErrorCode::Locked)
            e.code = ErrorCode::BadStructure;
        e.table = name_;
        file_.setError(e);
        return false;
    };
    if (!t.ok())
        return failed();
    if (file_.storedVersion(name_) >= decl_.version)
        return t.commit() || failed();

    // Rebuild the table in the declared layout: fields kept by name, taken
    // from a former name, or given their registered default.
    QSet<QString> existing;
    {
        sqlite3_stmt *s = file_.statement(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        if (!s)
            return failed();
        const QByteArray n = name_.toUtf8();
        sqlite3_bind_text(s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            existing.insert(columnText(s, 0).toUpper());
        sqlite3_reset(s);
    }
    QStringList exprs;
    for (const FieldDecl &f : decl_.fields) {
        QString source;
        if (existing.contains(f.name.toUpper()))
            source = f.name;
        else
            for (const QString &former : f.formerNames)
                if (existing.contains(former.toUpper())) {
                    source = former;
                    break;
                }
        if (!source.isEmpty())
            exprs << QStringLiteral("IFNULL(%1, %2)").arg(quoted(source), literal(QVariant(), f.type));
        else
            exprs << literal(f.newDefault, f.type);
    }
    const QString temp = name_ + QStringLiteral("__upgrade");
    TableCore shadow(file_, decl_, temp);
    bool ok = file_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(temp)))
              && file_.exec(shadow.createSql())
              && file_.exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %3 FROM %4 ORDER BY rowid")
                                .arg(quoted(temp), columnList(), exprs.join(QLatin1Char(',')), quoted(name_)))
              && file_.exec(QStringLiteral("DROP TABLE %1").arg(quoted(name_)))
              && file_.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(name_)));
    file_.dropStatements();
    ok = ok && createKeys() && file_.setStoredVersion(name_, decl_.version) && t.commit();
    return ok || failed();
}

bool TableCore::createKeys(bool withDeferred)
{
    for (int k = 0; k < int(decl_.keys.size()); ++k)
        if ((withDeferred || !decl_.keys[k].deferred()) && !createKey(k))
            return false;
    return true;
}

bool TableCore::createKey(int k)
{
    {
        if (file_.exec(indexSql(k)))
            return true;
        if ((file_.lastError().sqliteCode & 0xff) != SQLITE_CONSTRAINT)
            return false;
        // Name the key and the first values that clash.
        const KeyDecl &key = decl_.keys[k];
        QStringList cols;
        for (int f : key.fields)
            cols << quoted(decl_.fields[f].name);
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), quoted(name_));
        const QString filter = optionalFilter(k);
        if (!filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + filter;
        sql += QStringLiteral(" GROUP BY %1 HAVING COUNT(*) > 1 LIMIT 1").arg(cols.join(QLatin1Char(',')));
        Error e = file_.lastError();
        e.code = ErrorCode::DuplicateKey;
        e.table = name_;
        e.keyDescription = key.description;
        if (sqlite3_stmt *s = file_.statement(sql)) {
            if (sqlite3_step(s) == SQLITE_ROW)
                for (int i = 0; i < int(key.fields.size()); ++i)
                    e.keyValues << columnText(s, i);
            sqlite3_reset(s);
        }
        file_.setError(e);
        return false;
    }
}

bool TableCore::dropKeys()
{
    if (!ensureOpen())
        return false;
    deferredBuilt_.clear();
    for (const KeyDecl &k : decl_.keys) {
        if (k.numbering())
            continue;
        if (!file_.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(indexName(k)))))
            return false;
    }
    return true;
}

bool TableCore::buildKeys()
{
    if (!ensureOpen())
        return false;
    // the sorts of the index builds run on worker threads; a larger page
    // cache would put a million-container import above 200 MB resident
    file_.exec(QStringLiteral("PRAGMA threads=4"));
    const bool ok = createKeys();
    const Error e = file_.lastError();
    file_.exec(QStringLiteral("PRAGMA threads=0"));
    if (!ok)
        file_.setError(e);
    return ok;
}

bool TableCore::keyBuilt(int key)
{
    if (key < 0 || key >= int(decl_.keys.size()))
        return false;
    sqlite3_stmt *s =
        file_.statement(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    if (!s)
        return false;
    const QByteArray n = indexName(decl_.keys[key]).toUtf8();
    sqlite3_bind_text(s, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

bool TableCore::ensureKey(int key)
{
    if (key < 0 || key >= int(decl_.keys.size()) || !decl_.keys[key].deferred())
        return true;
    if (deferredBuilt_.size() != decl_.keys.size())
        deferredBuilt_.assign(decl_.keys.size(), false);
    if (deferredBuilt_[size_t(key)])
        return true;
    if (!ensureOpen())
        return false;
    if (!keyBuilt(key)) {
        Transaction t(file_);
        if (!t.ok() || !createKey(key) || !t.commit())
            return false;
    }
    deferredBuilt_[size_t(key)] = true;
    return true;
}

sqlite3_stmt *TableCore::kept(KeptStatement &k, const QString &sql)
{
    if (k.stmt && k.generation == file_.statementGeneration()) {
        sqlite3_reset(k.stmt);
        return k.stmt;
    }
    k.stmt = file_.statement(sql);
    k.generation = k.stmt ? file_.statementGeneration() : 0;
    k.text.resize(k.stmt ? size_t(sqlite3_bind_parameter_count(k.stmt)) : 0);
    return k.stmt;
}

sqlite3_stmt *TableCore::storedInsertStatement()
{
    sqlite3_stmt *s = kept(storedInsert_, storedInsertSql_);
    // a statement prepared or handed out again has no bindings left
    if (s && (s != storedBoundStmt_ || storedInsert_.generation != storedBoundGeneration_)) {
        storedBoundStmt_ = s;
        storedBoundGeneration_ = storedInsert_.generation;
        storedBound_.assign(storedInsert_.text.size(), false);
        storedValue_.assign(storedInsert_.text.size(), 0);
    }
    return s;
}

bool TableCore::recordNotFound(const QString &text)
{
    Error e;
    e.code = ErrorCode::RecordNotFound;
    e.file = file_.path();
    e.table = name_;
    e.text = text;
    file_.setError(e);
    return false;
}

bool TableCore::step(sqlite3_stmt *stmt, bool expectRow, bool *gotRow)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (gotRow)
            *gotRow = true;
        if (!expectRow)
            sqlite3_reset(stmt);
        return true;
    }
    if (rc == SQLITE_DONE) {
        if (gotRow)
            *gotRow = false;
        sqlite3_reset(stmt);
        return true;
    }
    sqlite3 *db = sqlite3_db_handle(stmt);
    const int ext = sqlite3_extended_errcode(db);
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    file_.takeError(ext ? ext : rc, msg, name_);
    return false;
}

void TableCore::finish(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
}

int64_t TableCore::insertedRow(sqlite3_stmt *insert)
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(insert));
}

int TableCore::classifyWriteError(int rc)
{
    if ((rc & 0xff) != SQLITE_CONSTRAINT)
        return -1;
    // "UNIQUE constraint failed: t.A, t.B" or "... index 't_KEY'"
    const QString text = file_.lastError().text;
    for (int k = 0; k < int(decl_.keys.size()); ++k) {
        const KeyDecl &key = decl_.keys[k];
        if (!key.unique())
            continue;
        QStringList cols;
        for (int f : key.fields)
            cols << name_ + QLatin1Char('.') + decl_.fields[f].name;
        if (text.endsWith(cols.join(QStringLiteral(", ")), Qt::CaseInsensitive)
            || text.contains(indexName(key), Qt::CaseInsensitive)) {
            Error e = file_.lastError();
            e.code = ErrorCode::DuplicateKey;
            e.keyDescription = key.description;
            file_.setError(e);
            return k;
        }
    }
    Error e = file_.lastError();
    e.code = ErrorCode::DuplicateKey;
    file_.setError(e);
    return -1;
}

bool TableCore::remove()
{
    return removeRow(current_);
}

bool TableCore::removeRow(int64_t row)
{
    if (!ensureOpen())
        return false;
    sqlite3_stmt *s = file_.statement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(name_)));
    if (!s)
        return false;
    sqlite3_bind_int64(s, 1, row);
    if (!step(s, false))
        return false;
    ++writes_;
    if (sqlite3_changes(sqlite3_db_handle(s)) == 0)
        return recordNotFound();
    if (row == current_)
        current_ = 0;
    if (row == primed_)
        primed_ = 0;
    return true;
}

bool TableCore::removeAll()
{
    if (!ensureOpen())
        return false;
    ++writes_;
    current_ = 0;
    primed_ = 0;
    return file_.exec(QStringLiteral("DELETE FROM %1").arg(quoted(name_)));
}

int64_t TableCore::count()
{
    return countWhere(QString(), {});
}

int64_t TableCore::countWhere(const QString &condition, const QVariantList &params)
{
    if (!ensureOpen())
        return -1;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(name_));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sqlite3_stmt *s = file_.statement(sql);
    if (!s)
        return -1;
    int p = 1;
    for (const QVariant &v : params)
        bindVariant(s, p++, v);
    bool row = false;
    if (!step(s, true, &row))
        return -1;
    const int64_t n = row ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    return n;
}

} // namespace storage

namespace storage {

bool TableCore::fieldIndexes(const QStringList &names, std::vector<int> &out)
{
    out.clear();
    for (const QString &n : names) {
        const int f = decl_.fieldIndex(n);
        if (f < 0) {
            file_.takeError(0, QStringLiteral("Unknown field ") + n, name_);
            return false;
        }
        out.push_back(f);
    }
    return true;
}

bool TableCore::rowIds(std::vector<int64_t> &out, const QStringList &orderFields, bool descending,
                       const QString &condition, const QVariantList &params)
{
    out.clear();
    std::vector<int> fields;
    if (!ensureOpen() || !fieldIndexes(orderFields, fields))
        return false;
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    QStringList order;
    for (int f : fields)
        order << quoted(decl_.fields[f].name) + dir;
    order << QStringLiteral("rowid") + dir;
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(name_));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    sqlite3_stmt *s = file_.statement(sql);
    if (!s)
        return false;
    int p = 1;
    for (const QVariant &v : params)
        bindVariant(s, p++, v);
    for (;;) {
        bool row = false;
        if (!step(s, true, &row))
            return false;
        if (!row)
            return true;
        out.push_back(sqlite3_column_int64(s, 0));
    }
}

bool TableCore::readFields(const QStringList &names, const QString &condition, const QVariantList &params,
                           const std::function<void(int64_t, const QVariantList &)> &fn)
{
    std::vector<int> fields;
    if (!ensureOpen() || !fieldIndexes(names, fields))
        return false;
    QStringList cols;
    for (int f : fields)
        cols << quoted(decl_.fields[f].name);
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(cols.join(QLatin1Char(',')), quoted(name_));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY rowid");
    sqlite3_stmt *s = file_.statement(sql);
    if (!s)
        return false;
    int p = 1;
    for (const QVariant &v : params)
        bindVariant(s, p++, v);
    // Collect first: fn may write to the table.
    std::vector<std::pair<int64_t, QVariantList>> rows;
    for (;;) {
        bool row = false;
        if (!step(s, true, &row))
            return false;
        if (!row)
            break;
        QVariantList values;
        values.reserve(qsizetype(fields.size()));
        for (int i = 0; i < int(fields.size()); ++i) {
            const FieldDecl &f = decl_.fields[fields[i]];
            if (f.type == FieldType::String)
                values << columnText(s, i + 1);
            else if (f.type == FieldType::Real)
                values << columnReal(s, i + 1);
            else
                values << qlonglong(columnInt(s, i + 1));
        }
        rows.emplace_back(sqlite3_column_int64(s, 0), std::move(values));
    }
    for (const auto &[row, values] : rows)
        fn(row, values);
    return true;
}

bool TableCore::updateFields(int64_t row, const QStringList &names, const QVariantList &values)
{
    std::vector<int> fields;
    if (!ensureOpen() || !fieldIndexes(names, fields))
        return false;
    if (values.size() != qsizetype(fields.size())) {
        file_.takeError(0, QStringLiteral("Field and value counts differ"), name_);
        return false;
    }
    QStringList sets;
    for (int f : fields)
        sets << quoted(decl_.fields[f].name) + QStringLiteral(" = ?");
    sqlite3_stmt *s = file_.statement(
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(name_), sets.join(QLatin1Char(','))));
    if (!s)
        return false;
    for (int i = 0; i < int(fields.size()); ++i) {
        const FieldDecl &f = decl_.fields[fields[i]];
        if (f.type == FieldType::String)
            bindText(s, i + 1, values[i].toString(), f.width);
        else if (f.type == FieldType::Real)
            bindReal(s, i + 1, values[i].toDouble());
        else
            bindInt(s, i + 1, values[i].toLongLong());
    }
    bindInt(s, int(fields.size()) + 1, row);
    if (!step(s, false)) {
        classifyWriteError(file_.lastError().sqliteCode);
        return false;
    }
    ++writes_;
    if (sqlite3_changes(sqlite3_db_handle(s)) == 0)
        return recordNotFound();
    return true;
}

} // namespace storage
