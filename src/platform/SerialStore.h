#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Up to count free serials of width digits in one go, from the cursor
    // on, each held as assign holds it; the cursor ends on the last. Empty
    // with a reason when none is free.
    std::vector<int64_t> reserve(const QString &mid, const QString &kind, int width, int count, const Use &use,
                                 QString *error);
    // Writes the job, job number and container of a serial taken earlier.
    bool recordUse(const QString &mid, const QString &kind, int64_t serial, const Use &use, QString *error);
    // Frees serials reserved but not used; the cursor goes back to `back`
    // when it still stands on `last` (nobody took a later one).
    bool giveBack(const QString &mid, const QString &kind, const std::vector<int64_t> &unused, int64_t last,
                  int64_t back, QString *error);
    // The last serial handed out (0: none yet).
    int64_t cursor(const QString &mid, const QString &kind, QString *error);

    // Frees a serial; false with a reason on a store failure. found tells
    // whether the serial was in use.
    bool release(const QString &mid, const QString &kind, int64_t serial, bool *found, QString *error);
    // True when the store can be read and written.
    bool check(QString *error);

private:
    explicit SerialStore(std::unique_ptr<SQLite::Database> db);
    int64_t lastSerial(const std::string &mid, const std::string &kind);
    std::vector<int64_t> freeSerials(const std::string &mid, const std::string &kind, int64_t largest, size_t count);
    void take(const std::string &mid, const std::string &kind, const std::vector<int64_t> &serials, const Use &use);
    std::unique_ptr<SQLite::Database> db_;
    bool inTransaction_ = false;
};
