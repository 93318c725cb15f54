#include "platform/SerialStore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

namespace {

int64_t largestOfWidth(int width)
{
    int64_t n = 1;
    for (int i = 0; i < width; ++i)
        n *= 10;
    return n - 1;
}

QString reason(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

SerialStore::SerialStore(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}

SerialStore::~SerialStore()
{
    if (inTransaction_)
        rollback();
}

std::unique_ptr<SerialStore> SerialStore::open(const QString &file, QString *error)
{
    try {
        auto db = std::make_unique<SQLite::Database>(file.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db->setBusyTimeout(10000);
        db->exec("PRAGMA journal_mode=DELETE");
        db->exec("CREATE TABLE IF NOT EXISTS imbserial ("
                 " MID TEXT NOT NULL, IMBTYPE TEXT NOT NULL, SERIAL INTEGER NOT NULL,"
                 " ASSIGNEDDAY INTEGER NOT NULL, HELDUNTIL INTEGER NOT NULL,"
                 " JOBNUMBER TEXT, CLASYSID INTEGER, CONTAINERID INTEGER,"
                 " PRIMARY KEY (MID, IMBTYPE, SERIAL))");
        db->exec("CREATE TABLE IF NOT EXISTS imbcursor ("
                 " MID TEXT NOT NULL, IMBTYPE TEXT NOT NULL, LASTSERIAL INTEGER NOT NULL,"
                 " PRIMARY KEY (MID, IMBTYPE))");
        return std::unique_ptr<SerialStore>(new SerialStore(std::move(db)));
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The serial number store %1 cannot be opened: %2").arg(file, reason(e));
        return nullptr;
    }
}

bool SerialStore::begin(QString *error)
{
    try {
        // IMMEDIATE takes the write lock now, so two instances never pick
        // the same free serial.
        db_->exec("BEGIN IMMEDIATE");
        inTransaction_ = true;
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The serial number store is busy: %1").arg(reason(e));
        return false;
    }
}

bool SerialStore::commit(QString *error)
{
    try {
        db_->exec("COMMIT");
        inTransaction_ = false;
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The serial numbers could not be saved: %1").arg(reason(e));
        rollback();
        return false;
    }
}

void SerialStore::rollback()
{
    try {
        if (db_->getHandle() && inTransaction_)
            db_->exec("ROLLBACK");
    } catch (const std::exception &) {
    }
    inTransaction_ = false;
}

int64_t SerialStore::lastSerial(const std::string &mid, const std::string &kind)
{
    SQLite::Statement cursor(*db_, "SELECT LASTSERIAL FROM imbcursor WHERE MID=? AND IMBTYPE=?");
    cursor.bind(1, mid);
    cursor.bind(2, kind);
    return cursor.executeStep() ? cursor.getColumn(0).getInt64() : 0;
}

// Walks the serials in use from the one after the cursor on, taking the
// gaps; past the largest, once more from 1.
std::vector<int64_t> SerialStore::freeSerials(const std::string &mid, const std::string &kind, int64_t largest,
                                              size_t count)
{
    const int64_t last = lastSerial(mid, kind);
    const int64_t start = (last >= 1 && last < largest) ? last + 1 : 1;
    std::vector<int64_t> out;
    auto scan = [&](int64_t from, int64_t to) {
        SQLite::Statement used(*db_, "SELECT SERIAL FROM imbserial WHERE MID=? AND IMBTYPE=? AND SERIAL>=? AND SERIAL<=? ORDER BY SERIAL");
        used.bind(1, mid);
        used.bind(2, kind);
        used.bind(3, static_cast<int64_t>(from));
        used.bind(4, static_cast<int64_t>(to));
        int64_t c = from;
        while (out.size() < count && c <= to) {
            const int64_t next = used.executeStep() ? used.getColumn(0).getInt64() : to + 1;
            while (c < next && out.size() < count)
                out.push_back(c++);
            c = next + 1;
        }
    };
    scan(start, largest);
    if (out.size() < count && start > 1)
        scan(1, start - 1);
    return out;
}

void SerialStore::take(const std::string &mid, const std::string &kind, const std::vector<int64_t> &serials,
                       const Use &use)
{
    const int32_t heldFrom = std::max(use.today, use.mailingDay);
    SQLite::Statement add(*db_, "INSERT INTO imbserial (MID, IMBTYPE, SERIAL, ASSIGNEDDAY, HELDUNTIL, JOBNUMBER, CLASYSID, CONTAINERID) VALUES (?,?,?,?,?,?,?,?)");
    const std::string job = use.jobNumber.toStdString();
    for (const int64_t serial : serials) {
        add.reset();
        add.bind(1, mid);
        add.bind(2, kind);
        add.bind(3, static_cast<int64_t>(serial));
        add.bind(4, use.today);
        add.bind(5, heldFrom + kHoldDays);
        add.bind(6, job);
        add.bind(7, use.clasysid);
        add.bind(8, use.containerId);
        add.exec();
    }
    SQLite::Statement move(*db_, "INSERT INTO imbcursor (MID, IMBTYPE, LASTSERIAL) VALUES (?,?,?)"
                                 " ON CONFLICT (MID, IMBTYPE) DO UPDATE SET LASTSERIAL=excluded.LASTSERIAL");
    move.bind(1, mid);
    move.bind(2, kind);
    move.bind(3, static_cast<int64_t>(serials.back()));
    move.exec();
}

int64_t SerialStore::assign(const QString &mid, const QString &kind, int width, const Use &use,
                            QString *error)
{
    const std::vector<int64_t> one = reserve(mid, kind, width, 1, use, error);
    return one.empty() ? 0 : one.front();
}

std::vector<int64_t> SerialStore::reserve(const QString &mid, const QString &kind, int width, int count,
                                          const Use &use, QString *error)
{
    if (width < 1 || width > 18) {
        if (error)
            *error = QStringLiteral("A serial number of %1 digits cannot be given.").arg(width);
        return {};
    }
    if (count < 1)
        return {};
    const bool own = !inTransaction_;
    if (own && !begin(error))
        return {};
    try {
        const std::string m = mid.toStdString();
        const std::string k = kind.toStdString();

        SQLite::Statement purge(*db_, "DELETE FROM imbserial WHERE MID=? AND IMBTYPE=? AND HELDUNTIL<?");
        purge.bind(1, m);
        purge.bind(2, k);
        purge.bind(3, use.today);
        purge.exec();

        const std::vector<int64_t> serials = freeSerials(m, k, largestOfWidth(width), size_t(count));
        if (serials.empty()) {
            if (error)
                *error = QStringLiteral("All %1 serial numbers of Mailer ID %2 are in use.").arg(kind, mid);
            if (own)
                rollback();
            return {};
        }
        take(m, k, serials, use);
        if (own && !commit(error))
            return {};
        return serials;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("A serial number could not be given: %1").arg(reason(e));
        if (own)
            rollback();
        return {};
    }
}

bool SerialStore::recordUse(const QString &mid, const QString &kind, int64_t serial, const Use &use, QString *error)
{
    try {
        SQLite::Statement set(*db_, "UPDATE imbserial SET JOBNUMBER=?, CLASYSID=?, CONTAINERID=? WHERE MID=? AND IMBTYPE=? AND SERIAL=?");
        set.bind(1, use.jobNumber.toStdString());
        set.bind(2, use.clasysid);
        set.bind(3, use.containerId);
        set.bind(4, mid.toStdString());
        set.bind(5, kind.toStdString());
        set.bind(6, static_cast<int64_t>(serial));
        set.exec();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The use of a serial number could not be saved: %1").arg(reason(e));
        return false;
    }
}

bool SerialStore::giveBack(const QString &mid, const QString &kind, const std::vector<int64_t> &unused, int64_t last,
                           int64_t back, QString *error)
{
    try {
        const std::string m = mid.toStdString();
        const std::string k = kind.toStdString();
        SQLite::Statement del(*db_, "DELETE FROM imbserial WHERE MID=? AND IMBTYPE=? AND SERIAL=?");
        for (const int64_t serial : unused) {
            del.reset();
            del.bind(1, m);
            del.bind(2, k);
            del.bind(3, static_cast<int64_t>(serial));
            del.exec();
        }
        if (lastSerial(m, k) == last) {
            SQLite::Statement move(*db_, "UPDATE imbcursor SET LASTSERIAL=? WHERE MID=? AND IMBTYPE=?");
            move.bind(1, static_cast<int64_t>(back));
            move.bind(2, m);
            move.bind(3, k);
            move.exec();
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The unused serial numbers could not be given back: %1").arg(reason(e));
        return false;
    }
}

int64_t SerialStore::cursor(const QString &mid, const QString &kind, QString *error)
{
    try {
        return lastSerial(mid.toStdString(), kind.toStdString());
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The serial number store cannot be read: %1").arg(reason(e));
        return -1;
    }
}

bool SerialStore::release(const QString &mid, const QString &kind, int64_t serial, bool *found,
                          QString *error)
{
    if (found)
        *found = false;
    try {
        SQLite::Statement del(*db_, "DELETE FROM imbserial WHERE MID=? AND IMBTYPE=? AND SERIAL=?");
        del.bind(1, mid.toStdString());
        del.bind(2, kind.toStdString());
        del.bind(3, static_cast<int64_t>(serial));
        const int n = del.exec();
        if (found)
            *found = n > 0;
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("The serial number could not be released: %1").arg(reason(e));
        return false;
    }
}

bool SerialStore::check(QString *error)
{
    try {
        if (!begin(error))
            return false;
        SQLite::Statement q(*db_, "SELECT COUNT(*) FROM imbcursor");
        q.executeStep();
        rollback();
        return true;
    } catch (const std::exception &e) {
        rollback();
        if (error)
            *error = QStringLiteral("The serial number store cannot be read: %1").arg(reason(e));
        return false;
    }
}
