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

int64_t SerialStore::assign(const QString &mid, const QString &kind, int width, const Use &use,
                            QString *error)
{
    if (width < 1 || width > 18) {
        if (error)
            *error = QStringLiteral("A serial number of %1 digits cannot be given.").arg(width);
        return 0;
    }
    const bool own = !inTransaction_;
    if (own && !begin(error))
        return 0;
    try {
        const std::string m = mid.toStdString();
        const std::string k = kind.toStdString();
        const int64_t largest = largestOfWidth(width);

        SQLite::Statement purge(*db_, "DELETE FROM imbserial WHERE MID=? AND IMBTYPE=? AND HELDUNTIL<?");
        purge.bind(1, m);
        purge.bind(2, k);
        purge.bind(3, use.today);
        purge.exec();

        int64_t last = 0;
        SQLite::Statement cursor(*db_, "SELECT LASTSERIAL FROM imbcursor WHERE MID=? AND IMBTYPE=?");
        cursor.bind(1, m);
        cursor.bind(2, k);
        if (cursor.executeStep())
            last = cursor.getColumn(0).getInt64();

        int64_t candidate = (last >= 1 && last < largest) ? last + 1 : 1;
        // Walk the serials in use from the candidate on; the first gap is
        // free. Past the largest, once more from 1.
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            SQLite::Statement used(*db_, "SELECT SERIAL FROM imbserial WHERE MID=? AND IMBTYPE=? AND SERIAL>=? AND SERIAL<=? ORDER BY SERIAL");
            used.bind(1, m);
            used.bind(2, k);
            used.bind(3, static_cast<int64_t>(candidate));
            used.bind(4, static_cast<int64_t>(largest));
            found = true;
            while (used.executeStep()) {
                const int64_t s = used.getColumn(0).getInt64();
                if (s != candidate)
                    break;
                if (++candidate > largest) {
                    found = false;
                    break;
                }
            }
            if (!found)
                candidate = 1;
        }
        if (!found) {
            if (error)
                *error = QStringLiteral("All %1 serial numbers of Mailer ID %2 are in use.").arg(kind, mid);
            if (own)
                rollback();
            return 0;
        }

        const int32_t heldFrom = std::max(use.today, use.mailingDay);
        SQLite::Statement add(*db_, "INSERT INTO imbserial (MID, IMBTYPE, SERIAL, ASSIGNEDDAY, HELDUNTIL, JOBNUMBER, CLASYSID, CONTAINERID) VALUES (?,?,?,?,?,?,?,?)");
        add.bind(1, m);
        add.bind(2, k);
        add.bind(3, static_cast<int64_t>(candidate));
        add.bind(4, use.today);
        add.bind(5, heldFrom + kHoldDays);
        add.bind(6, use.jobNumber.toStdString());
        add.bind(7, use.clasysid);
        add.bind(8, use.containerId);
        add.exec();

        SQLite::Statement move(*db_, "INSERT INTO imbcursor (MID, IMBTYPE, LASTSERIAL) VALUES (?,?,?)"
                                     " ON CONFLICT (MID, IMBTYPE) DO UPDATE SET LASTSERIAL=excluded.LASTSERIAL");
        move.bind(1, m);
        move.bind(2, k);
        move.bind(3, static_cast<int64_t>(candidate));
        move.exec();

        if (own && !commit(error))
            return 0;
        return candidate;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("A serial number could not be given: %1").arg(reason(e));
        if (own)
            rollback();
        return 0;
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
