#pragma once
#include <QString>
#include <cstdint>
#include <memory>

namespace SQLite { class Database; }

// Intelligent Mail serials handed out per Mailer ID and kind ("IMTL",
// "IMCL"), kept in a SQLite file that several instances may share. A serial
// stays in use for 45 days after the day it was handed out (or after its
// mailing day, when that is later) and is not handed out again before
// then, unless it is released. Serials run from 1 to the largest number of
// their width and wrap, skipping those still in use.
class SerialStore {
public:
    static constexpr int32_t kHoldDays = 45;

    // Opens (or creates) the store; null with a reason on failure.
    static std::unique_ptr<SerialStore> open(const QString &file, QString *error);
    ~SerialStore();

    struct Use {
        int32_t today = 0;        // day number
        int32_t mailingDay = 0;   // day number, 0: none
        QString jobNumber;
        int32_t clasysid = 0;
        int32_t containerId = 0;
    };

    // One transaction over several assignments: either all of them are kept
    // or none. Nesting is not supported.
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();

    // The next free serial of width digits; 0 with a reason when none is free.
    int64_t assign(const QString &mid, const QString &kind, int width, const Use &use, QString *error);
    // Frees a serial; false with a reason on a store failure. found tells
    // whether the serial was in use.
    bool release(const QString &mid, const QString &kind, int64_t serial, bool *found, QString *error);
    // True when the store can be read and written.
    bool check(QString *error);

private:
    explicit SerialStore(std::unique_ptr<SQLite::Database> db);
    std::unique_ptr<SQLite::Database> db_;
    bool inTransaction_ = false;
};
