#pragma once
#include "core/maintenance/WorkPass.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct AppContext;
class JobFile;
struct ProgressLook;

// The data conversions of the Maintenance menu. Each asks first, then runs
// behind the progress window "Processing Records" at full speed, with Cancel.
void ConvertTo001Class(AppContext &ctx);
void RenumberCIDs(AppContext &ctx);
void PopulateTagLogJobNumbers(AppContext &ctx);

// The class that replaces an old one ("Standard A" in any case, trailing
// blanks aside, becomes "Standard", "Standard B" "Package Services"); the
// class itself otherwise.
QString ConvertedClass(const QString &cls);

// The window of the three conversions, with its user text.
ProgressLook ConversionLook(const QString &procedure);

// A pass with a user text under its percentage.
class ConversionPass : public WorkPass {
public:
    explicit ConversionPass(const QString &userText) : userText_(userText) {}
    QString description() const override;

private:
    QString userText_;
};

namespace storage {
class DataFile;
class TableCore;
} // namespace storage

// A pass over a table's rows, one at a time, in one transaction of its
// file: a failure keeps nothing, a cancel what was done, and a pass left
// unfinished nothing.
class RowConversionPass : public ConversionPass {
public:
    using ConversionPass::ConversionPass;
    ~RowConversionPass() override;

protected:
    // Reads the rows in that order and starts the transaction.
    bool beginRows(storage::TableCore &table, storage::DataFile &file, const QStringList &orderFields);
    // The next row counted, or false after the last.
    bool nextRow(int64_t &row);
    void end(Status s) override;

private:
    storage::DataFile *file_ = nullptr;
    std::vector<int64_t> rows_;
    size_t next_ = 0;
    bool inTransaction_ = false;
};

// The class conversion of the job's tags, in file order; only changed tags
// are written. A cancel keeps what was done.
class ConvertClassRun : public RowConversionPass {
public:
    explicit ConvertClassRun(JobFile &job);
    int changed() const { return changed_; }

protected:
    bool begin() override;
    bool step() override;

private:
    JobFile &job_;
    int changed_ = 0;
};

// Where the renumbering of a job starts: the highest numeric container ID
// of its tags, summaries and pallet contents, and the number of tags.
struct RenumberStart {
    int64_t highest = 0;
    int64_t tags = 0;
    // The new IDs fit the six-character field.
    bool fits() const { return highest + tags <= 999999; }
};
bool FindRenumberStart(JobFile &job, RenumberStart &start);

// New container IDs (highest + 1 on, as plain decimal text) and display
// numbers (000001 on) for every tag in record-number order, carried into
// the tag's summary, pallet contents and container quantities. The whole
// job is renumbered in one transaction: a cancel or failure leaves it as
// it was.
class RenumberRun : public ConversionPass {
public:
    RenumberRun(AppContext &ctx, JobFile &job, const RenumberStart &start);
    ~RenumberRun() override;

protected:
    bool begin() override;
    bool step() override;
    void end(Status s) override;

private:
    AppContext &ctx_;
    JobFile &job_;
    RenumberStart start_;
    std::vector<int64_t> rows_;
    size_t next_ = 0;
    int64_t nextId_ = 0;
    int64_t nextDisplay_ = 0;
    bool inJob_ = false;
    bool inQty_ = false;
};

// Copies the job ID into every job of the list whose job number is blank.
class PopulateJobNumbersRun : public RowConversionPass {
public:
    explicit PopulateJobNumbersRun(AppContext &ctx);

protected:
    bool begin() override;
    bool step() override;

private:
    AppContext &ctx_;
};
