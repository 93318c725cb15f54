/*
 * Moves records between a struct and the rows of its SQLite table, one declared field at a time,
 * and walks query results page by page. Member pointers and field declarations run in parallel, so
 * one index serves both, and the member's C++ type decides between text, real and integer. Writes
 * bind a kept statement, step it and then set the current row; reads fill a page of records that a
 * cursor hands out one by one. The current row, the reserved row and the numbering cache are state
 * these calls share through the table object.
 */
#pragma once
// Template part of Table<R> and Cursor<R>; included by StorageTable.h.

namespace storage {

// The member's type is resolved at compile time inside the visit: a QString goes out as text of
// the declared width, a double as REAL, anything else as a 64-bit integer. param counts from 1 and
// field from 0; they are separate arguments because a key's fields need not follow the record's
// order.
template <class R>
void Table<R>::bindField(sqlite3_stmt *stmt, int param, int field, const R &rec, std::string *buffer) const
{
    const FieldDecl &f = decl_.fields[field];
    std::visit(
        [&](auto m) {
            using T = std::remove_cvref_t<decltype(rec.*m)>;
            if constexpr (std::is_same_v<T, QString>) {
                // With a buffer the statement points into it, so that string must not change
                // before the step. Without one the text is copied.
                if (buffer)
                    bindText(stmt, param, rec.*m, f.width, *buffer);
                else
                    bindText(stmt, param, rec.*m, f.width);
            }
            else if constexpr (std::is_same_v<T, double>)
                bindReal(stmt, param, rec.*m);
            else
                bindInt(stmt, param, static_cast<int64_t>(rec.*m));
        },
        members_[field]);
}

// A string field gets its own slot in k.text, because all bound pointers must stay good together
// until the step. The statement must have been obtained first, with k.text already holding a slot
// per field.
template <class R>
void Table<R>::bindAll(KeptStatement &k, const R &rec) const
{
    for (int i = 0; i < int(members_.size()); ++i)
        bindField(k.stmt, i + 1, i, rec, &k.text[size_t(i)]);
}

// Text values hold end offsets, not lengths. Fields "AB", 7, "", "xyz" give the bytes "ABxyz" and
// the values 2, 7, 2, 5: the empty text repeats the previous end, and the last text runs from 2 to
// 5.
template <class R>
void Table<R>::encode(const R &rec, StoredRow &out) const
{
    out.bytes.clear();
    out.values.resize(members_.size());
    for (size_t i = 0; i < members_.size(); ++i) {
        int64_t &v = out.values[i];
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(rec.*m)>;
                if constexpr (std::is_same_v<T, QString>) {
                    appendStoredText(rec.*m, decl_.fields[i].width, out.bytes);
                    v = int64_t(out.bytes.size());
                } else if constexpr (std::is_same_v<T, double>) {
                    // Keeps the exact bits, so insertStored gets back the same double without
                    // rounding.
                    v = std::bit_cast<int64_t>(double(rec.*m));
                } else {
                    v = static_cast<int64_t>(rec.*m);
                }
            },
            members_[i]);
    }
}

// Binds just the fields that differ from the previous row, which saves work when columns repeat.
// The row must have been encoded with the same declaration, since it carries no field kinds itself
// and they are taken from this table.
template <class R>
bool Table<R>::insertStored(const StoredRow &row)
{
    if (!ensureOpen())
        return false;
    sqlite3_stmt *s = storedInsertStatement();
    if (!s)
        return false;
    // End of the last text field, which is where the next one starts. Number and real fields must
    // leave it alone.
    int64_t from = 0;
    for (size_t i = 0; i < row.values.size() && i < storedBound_.size(); ++i) {
        const int64_t v = row.values[i];
        const int param = int(i) + 1;
        if (kind(i) == Kind::Text) {
            const char *p = row.bytes.data() + from;
            const size_t n = size_t(v - from);
            from = v;
            // The statement points into held, not into row.bytes, because the binding outlives
            // this call and the row need not. An unchanged text is therefore left untouched, and a
            // changed one is assigned first and then bound again, as assign may move the bytes.
            std::string &held = storedInsert_.text[i];
            if (storedBound_[i] && held.size() == n && std::memcmp(held.data(), p, n) == 0)
                continue;
            held.assign(p, n);
            bindBytes(s, param, held.data(), int(n));
        } else {
            // Reals are compared by their bits here, so 0.0 and -0.0 count as different and are
            // bound again.
            if (storedBound_[i] && storedValue_[i] == v)
                continue;
            if (kind(i) == Kind::Real)
                bindReal(s, param, std::bit_cast<double>(v));
            else
                bindInt(s, param, v);
            storedValue_[i] = v;
        }
        storedBound_[i] = true;
    }
    // storedBound_ stays as it is on a failure, because a failed step does not undo SQLite
    // bindings.
    if (!step(s, false)) {
        cachedSerial_ = 0;
        return duplicateError(classifyWriteError(file_.lastError().sqliteCode), row), false;
    }
    current_ = insertedRow(s);
    ++writes_;
    cachedWrites_ = writes_;
    return true;
}

template <class R>
template <class ValueOf>
bool Table<R>::keyError(int key, ValueOf valueOf)
{
    // A negative key means the failure was not traced to a unique key, so the last error stays as
    // it was.
    if (key < 0)
        return false;
    Error e = file_.lastError();
    e.keyValues.clear();
    for (int f : decl_.keys[key].fields)
        e.keyValues << valueOf(f);
    file_.setError(e);
    return false;
}

template <class R>
bool Table<R>::duplicateError(int key, const StoredRow &row)
{
    return keyError(key, [&](int f) {
        const int64_t v = row.values[size_t(f)];
        switch (kind(size_t(f))) {
        case Kind::Text: {
            // The text starts where the nearest earlier text field ends. An end of 0 lets the
            // search go on, which is harmless: ends never decrease, so the ones before it are 0
            // too.
            int64_t from = 0;
            for (int i = f - 1; i >= 0 && !from; --i)
                if (kind(size_t(i)) == Kind::Text)
                    from = row.values[size_t(i)];
            return QString::fromUtf8(row.bytes.data() + from, qsizetype(v - from));
        }
        case Kind::Real:
            return QString::number(std::bit_cast<double>(v));
        case Kind::Number:
            break;
        }
        return QString::number(v);
    });
}

// Relies on the SELECT listing the declared columns first and in order. A page query has the rowid
// after them, at column n.
template <class R>
void Table<R>::readRecord(sqlite3_stmt *stmt, R &rec) const
{
    for (int i = 0; i < int(members_.size()); ++i) {
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(rec.*m)>;
                if constexpr (std::is_same_v<T, QString>)
                    rec.*m = columnText(stmt, i);
                else if constexpr (std::is_same_v<T, double>)
                    rec.*m = columnReal(stmt, i);
                else
                    rec.*m = static_cast<T>(columnInt(stmt, i));
            },
            members_[i]);
    }
}

template <class R>
bool Table<R>::duplicateError(int key, const R &rec)
{
    return keyError(key, [&](int f) {
        return std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(rec.*m)>;
                // Reports the text cut to the field's width, since that form took part in the
                // clash, not the longer value in rec.
                if constexpr (std::is_same_v<T, QString>)
                    return text::fit(rec.*m, decl_.fields[f].width).toString();
                else
                    return QString::number(rec.*m);
            },
            members_[f]);
    });
}

// When the numbering field is zero, finding the number and writing the row happen in one
// transaction, either the caller's or one opened here. A number already set is stored as given.
template <class R>
bool Table<R>::insert(R &rec)
{
    if (!ensureOpen())
        return false;
    bool own = false;
    if (numberingField_ >= 0) {
        auto m = members_[numberingField_];
        bool zero = std::visit(
            [&](auto p) {
                using T = std::remove_cvref_t<decltype(rec.*p)>;
                if constexpr (std::is_same_v<T, QString>)
                    return (rec.*p).isEmpty();
                else
                    return (rec.*p) == T{};
            },
            m);
        if (zero) {
            if (file_.transactionDepth() == 0) {
                if (!file_.begin(true))
                    return false;
                own = true;
            }
            int64_t next = 0;
            // The cached number counts only inside the caller's transaction it was found in, and
            // only while the write counter has not moved since. A transaction just opened here
            // looks up the maximum, as the table may have changed before it began.
            if (!own && cachedNumber_ > 0 && cachedSerial_ == file_.transactionSerial()
                && cachedWrites_ == writes_) {
                next = cachedNumber_ + 1;
            } else {
                sqlite3_stmt *s = maxNumberStatement();
                bool row = false;
                if (!s || !step(s, true, &row)) {
                    if (own)
                        file_.rollback();
                    Error e = file_.lastError();
                    e.code = ErrorCode::NumberingFailed;
                    file_.setError(e);
                    return false;
                }
                // A highest number of 41 gives 42, and an empty table gives 1. The row must be
                // read before finish resets the statement.
                next = (row ? columnInt(s, 0) : 0) + 1;
                finish(s);
            }
            std::visit(
                [&](auto p) {
                    using T = std::remove_cvref_t<decltype(rec.*p)>;
                    if constexpr (!std::is_same_v<T, QString>)
                        rec.*p = static_cast<T>(next);
                },
                m);
            cachedNumber_ = next;
            cachedSerial_ = file_.transactionSerial();
        }
    }
    sqlite3_stmt *s = insertStatement();
    if (!s) {
        if (own)
            file_.rollback();
        return false;
    }
    bindAll(insert_, rec);
    if (!step(s, false)) {
        int key = classifyWriteError(file_.lastError().sqliteCode);
        if (own)
            file_.rollback();
        // The cached number may belong to the row that was not written, so its serial is reset.
        cachedSerial_ = 0;
        return duplicateError(key, rec), false;
    }
    current_ = insertedRow(s);
    // cachedWrites_ follows the counter, so this table's own insert does not force a new lookup of
    // the maximum.
    ++writes_;
    cachedWrites_ = writes_;
    // Commits only a transaction opened here. In the caller's transaction the row stays pending
    // until that one ends.
    if (own && !file_.commit())
        return false;
    return true;
}

template <class R>
bool Table<R>::updateRow(int64_t row, const R &rec)
{
    if (!ensureOpen())
        return false;
    // current_ starts at 0, so an update before anything was fetched or inserted ends here.
    if (row <= 0)
        return recordNotFound(QStringLiteral("No current record"));
    sqlite3_stmt *s = updateStatement();
    if (!s)
        return false;
    bindAll(update_, rec);
    // The rowid is the parameter after the n fields, hence n + 1.
    bindInt(s, int(members_.size()) + 1, row);
    if (!step(s, false)) {
        int key = classifyWriteError(file_.lastError().sqliteCode);
        return duplicateError(key, rec), false;
    }
    // cachedWrites_ is not raised along with it, so the next numbered insert looks up the maximum
    // again; the update may have changed the numbering field.
    ++writes_;
    current_ = row;
    return true;
}

// The cleared record has a zero number, which makes insert assign one and write it into rec.
// Without a numbering key no row is stored and primed_ stays 0.
template <class R>
bool Table<R>::prime(R &rec)
{
    rec = R{};
    primed_ = 0;
    if (!ensureOpen())
        return false;
    if (numberingField_ < 0)
        return true;
    if (!insert(rec))
        return false;
    primed_ = current_;
    return true;
}

// Without a reservation this is a plain insert. If the update fails primed_ is kept, so the caller
// can correct rec and call again, or cancel.
template <class R>
bool Table<R>::insertPrimed(R &rec)
{
    if (primed_ == 0)
        return insert(rec);
    if (!updateRow(primed_, rec))
        return false;
    primed_ = 0;
    return true;
}

template <class R>
bool Table<R>::cancelPrime()
{
    // Nothing is reserved, so there is nothing to delete and the call succeeds.
    if (primed_ == 0)
        return true;
    int64_t row = primed_;
    primed_ = 0;
    return removeRow(row);
}

// Parameters are bound by position, so the order here must match the placeholders pageSql writes:
// equal fields, position, condition parameters, page size. On a failed step out may hold some
// rows, which the caller must ignore.
template <class R>
bool Table<R>::fetchPage(const CursorSpec &spec, const R *start, const R *last, int64_t lastRow,
                         std::vector<std::pair<int64_t, R>> &out)
{
    out.clear();
    // Values below -1 mark a key that was not declared; -1 itself is file order.
    if (spec.key < -1) {
        file_.takeError(0, QStringLiteral("Unknown key"), name_);
        return false;
    }
    if (!ensureOpen())
        return false;
    // a deferred key that cannot be built now is read without its index
    if (spec.key >= 0 && !ensureKey(spec.key))
        file_.clearError();
    const bool after = last != nullptr;
    sqlite3_stmt *s = file_.statement(pageSql(spec, after));
    if (!s)
        return false;
    int p = 1;
    const KeyDecl *key = spec.key >= 0 ? &decl_.keys[spec.key] : nullptr;
    if (key && start)
        for (int i = 0; i < spec.equalFields && i < int(key->fields.size()); ++i)
            bindField(s, p++, key->fields[i], *start);
    // Later pages continue from the last record read, so the start position no longer matters. The
    // rowid is bound after the key fields to tell records with equal keys apart; in file order it
    // is the whole position.
    if (after) {
        if (key)
            for (int f : key->fields)
                bindField(s, p++, f, *last);
        bindInt(s, p++, lastRow);
    } else if (spec.fromPosition && key && start) {
        for (int f : key->fields)
            bindField(s, p++, f, *start);
    }
    for (const QVariant &v : spec.params)
        bindVariant(s, p++, v);
    bindInt(s, p++, spec.pageSize);
    const int n = int(members_.size());
    for (;;) {
        bool row = false;
        if (!step(s, true, &row))
            return false;
        if (!row)
            break;
        out.emplace_back(columnInt(s, n), R{});
        readRecord(s, out.back().second);
    }
    return true;
}

// rec supplies the key values and receives the result; its other fields are ignored. It is
// overwritten only when a record was found.
template <class R>
bool Table<R>::fetch(Key<R> key, R &rec)
{
    CursorSpec spec;
    spec.key = keyIndex(key);
    if (spec.key < 0) {
        file_.takeError(0, QStringLiteral("Unknown key ") + key.toString(), name_);
        return false;
    }
    spec.equalFields = int(decl_.keys[spec.key].fields.size());
    spec.pageSize = 1;
    std::vector<std::pair<int64_t, R>> page;
    if (!fetchPage(spec, &rec, nullptr, 0, page))
        return false;
    if (page.empty())
        return recordNotFound();
    current_ = page.front().first;
    rec = std::move(page.front().second);
    return true;
}

template <class R>
bool Table<R>::fetchRow(int64_t row, R &rec)
{
    if (!ensureOpen())
        return false;
    sqlite3_stmt *s = selectRowStatement();
    if (!s)
        return false;
    bindInt(s, 1, row);
    bool got = false;
    if (!step(s, true, &got))
        return false;
    if (!got)
        return recordNotFound();
    readRecord(s, rec);
    // The columns stay readable only until this call, so it follows readRecord.
    finish(s);
    current_ = row;
    return true;
}

// No SQL runs until the first next(). The cursor copies from but keeps a plain pointer to this
// table, which must outlive it.
template <class R>
Cursor<R> Table<R>::read(const CursorSpec &spec, const R *from)
{
    return Cursor<R>(this, spec, from);
}

template <class R>
Cursor<R> Table<R>::inKeyOrder(Key<R> key, const R *from, int equalFields, bool fromPosition, bool descending)
{
    CursorSpec spec;
    spec.key = keyIndex(key);
    // -1 would silently read in file order, so an unknown key becomes -2, which fetchPage refuses.
    // The caller learns of it at the first next(), through failed().
    if (spec.key < 0)
        spec.key = -2;
    // Without a start record there are no values to compare with, so both limits are dropped.
    spec.equalFields = from ? equalFields : 0;
    spec.fromPosition = from && fromPosition;
    spec.descending = descending;
    return Cursor<R>(this, spec, from);
}

template <class R>
Cursor<R> Table<R>::inFileOrder(bool descending)
{
    CursorSpec spec;
    spec.descending = descending;
    return Cursor<R>(this, spec, nullptr);
}

template <class R>
Cursor<R> Table<R>::where(const QString &condition, const QVariantList &params, bool descending)
{
    CursorSpec spec;
    spec.condition = condition;
    spec.params = params;
    spec.descending = descending;
    return Cursor<R>(this, spec, nullptr);
}

template <class R>
Cursor<R> Table<R>::where(const QString &condition, const QVariantList &params, Key<R> key, bool descending)
{
    CursorSpec spec;
    spec.key = keyIndex(key);
    if (spec.key < 0)
        spec.key = -2;
    spec.condition = condition;
    spec.params = params;
    spec.descending = descending;
    return Cursor<R>(this, spec, nullptr);
}

template <class R>
bool Cursor<R>::next(R &rec)
{
    if (atEnd_ || failed_)
        return false;
    if (pos_ >= page_.size()) {
        // A page shorter than pageSize was the last one. With 256 per page, 600 rows take three
        // queries (256, 256, 88); 512 rows also take three, the third one empty.
        const bool more = !started_ || int(page_.size()) == spec_.pageSize;
        if (!more) {
            atEnd_ = true;
            return false;
        }
        // A copy is needed because fetchPage clears page_ before it binds the position.
        R last{};
        const bool after = started_;
        int64_t lastRow = 0;
        if (after) {
            last = page_.back().second;
            lastRow = page_.back().first;
        }
        started_ = true;
        pos_ = 0;
        if (!table_->fetchPage(spec_, hasStart_ ? &start_ : nullptr, after ? &last : nullptr, lastRow,
                               page_)) {
            failed_ = true;
            return false;
        }
        if (page_.empty()) {
            atEnd_ = true;
            return false;
        }
    }
    row_ = page_[pos_].first;
    rec = page_[pos_].second;
    ++pos_;
    // Makes the record the table's current one, so update and remove act on the record just read.
    table_->setRowId(row_);
    return true;
}

} // namespace storage
