#pragma once
#include "core/dictionary/GlobalTables.h"
#include "core/maintenance/WorkPass.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct AppContext;
class JobFile;
class Messages;
namespace storage {
class DataFile;
class TableCore;
} // namespace storage

// What the rebuild of one table found.
struct ReindexOutcome {
    bool fileOpened = false;  // the file could be opened
    bool opened = false;      // the file and the table could be opened
    bool rebuilt = false;     // every declared key exists as declared and was rebuilt (a
                              // deferred key not built yet is left to its first read)
    QStringList damage;       // what the integrity check reported before the rebuild
    QStringList remaining;    // what it still reports afterwards
    QString keptCopy;         // the copy of the damaged file, when one was made
    QString error;            // the failure of the open or of the rebuild
    int errorCode = 0;
};

// The rebuild of one table of a data file, from the table's declaration:
// the integrity check of the table; a copy of a damaged file is kept
// (in keptCopy, once per file) before anything is changed; the table is
// opened (created or upgraded as needed); every declared key that is
// missing or not as declared is made again, but a deferred one that is
// missing; every key the file holds is rebuilt; the table is checked again.
ReindexOutcome ReindexTable(storage::DataFile &file, storage::TableCore &table, QString &keptCopy);

// The integrity check of one table and its keys: empty when sound; the
// SQLite error as the only line when the check cannot run.
QStringList IntegrityProblems(storage::DataFile &file, const QString &table);

// "<path>.damaged" (or ".damaged.2", ...) beside the file, a copy of it as
// it is; blank when it could not be made.
QString KeepDamagedCopy(const QString &path);

// The reindex of the chosen rows of the work list, one table per step: a
// system row rebuilds its file's table, a job row mcont_label, or for an
// imported job mcont_label, tagsegment, msegment, mcont_summary and
// mheader in that order. Failures are shown and the pass goes on.
class BuildFiles : public WorkPass {
public:
    explicit BuildFiles(AppContext &ctx);
    ~BuildFiles() override;
    QString description() const override;
    // Every "Building ... keys..." line shown, in order.
    const QStringList &descriptions() const { return shown_; }

protected:
    bool begin() override;
    bool step() override;
    void end(Status s) override;

private:
    struct Item {
        tagwork row;
        int table;   // 1 taglog, 2 tagmedia, 3 mcont_label, 4 tagsegment, 5 msegment, 6 mcont_summary, 7 mheader
    };
    void report(const Item &item, const QString &path, const ReindexOutcome &o);
    AppContext &ctx_;
    std::vector<Item> items_;
    size_t next_ = 0;
    QString line_;
    QStringList shown_;
    int32_t jobRow_ = -1;             // CTLNO of the job whose file is open
    std::unique_ptr<JobFile> job_;
    QString keptCopy_;                // of the file of the current row
};
