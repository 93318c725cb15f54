#pragma once
#include "core/maintenance/WorkPass.h"

#include <QString>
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

// The class conversion of the job's tags, in file order; only changed tags
// are written. A cancel keeps what was done.
class ConvertClassRun : public ConversionPass {
public:
    explicit ConvertClassRun(JobFile &job);
    ~ConvertClassRun() override;   // a pass left unfinished keeps nothing
    int changed() const { return changed_; }

protected:
    bool begin() override;
    bool step() override;
    void end(Status s) override;

private:
    JobFile &job_;
    std::vector<int64_t> rows_;
    size_t next_ = 0;
    int changed_ = 0;
    bool inTransaction_ = false;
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
class PopulateJobNumbersRun : public ConversionPass {
public:
    explicit PopulateJobNumbersRun(AppContext &ctx);
    ~PopulateJobNumbersRun() override;   // a pass left unfinished keeps nothing

protected:
    bool begin() override;
    bool step() override;
    void end(Status s) override;

private:
    AppContext &ctx_;
    std::vector<int64_t> rows_;
    size_t next_ = 0;
    bool inTransaction_ = false;
};
