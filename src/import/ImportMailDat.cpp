#include "import/ImportMailDat.h"

#include "core/AppContext.h"
#include "core/jobs/ImportMark.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/jobs/JobSession.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "import/ContainerTree.h"
#include "import/ImportRunner.h"
#include "import/ImportStages.h"
#include "import/MailDatFiles.h"
#include "import/SelectMailDatFile.h"
#include "platform/Text.h"

#include <memory>

using enum MailDatVersion;

namespace {

const QString kProcessError = QStringLiteral("Process Error");

// The versions whose job ID, number and description have their own columns.
constexpr VersionSet kOwnJobColumns = versionRange(V02_1, V26_1);
constexpr VersionSet kOldJobColumns = versionRange(V98_1, V00_1) | otherVersions();

ProgressLook importProgressLook()
{
    ProgressLook look;
    look.title = QStringLiteral("Mail.Dat Import");
    look.objectName = QStringLiteral("ImportProcess");
    return look;
}

class ImportDriver {
public:
    explicit ImportDriver(AppContext &ctx) : ctx_(ctx) {}
    uint8_t run(taglog *job);

private:
    void ImportCleanup();
    bool fail(const QString &message)
    {
        if (!message.isEmpty())
            ctx_.messages->show(message, kProcessError, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    }
    bool versionAccepted();

    AppContext &ctx_;
    MailDatFiles files_;
    std::unique_ptr<JobFile> job_;
    ImportMark mark_;
    taglog tlg_;
    bool inputOpen_ = false;
    bool tablesOpen_ = false;
    bool succeeded_ = false;
    bool jobInserted_ = false;
    bool fileMade_ = false;
};

// A code outside the list is read with the oldest layout; the user decides.
bool ImportDriver::versionAccepted()
{
    const std::string_view code = files_.headerVersion();
    if (text::isBlank(code) || isKnownMailDatVersion(code))
        return true;
    const QString text = QStringLiteral("The Mail.Dat version \"%1\" of this job is not supported.|"
                                        "Its files will be read with the oldest layout and may give wrong tags.||"
                                        "Import it anyway?")
                             .arg(mdcol::text(code));
    return ctx_.messages->show(text, QStringLiteral("Warning"), Msg::Icon::Exclamation, Msg::Ok | Msg::Cancel,
                               Msg::Cancel)
           == Msg::Ok;
}

uint8_t ImportDriver::run(taglog *job)
{
    LoadSettings(ctx_);
    const QString path = SelectMailDatFile(ctx_);
    if (path.trimmed().isEmpty()) {
        ImportCleanup();
        return 0;
    }
    files_.SetMailDatFileNames(path);
    inputOpen_ = true;
    if (!files_.OpenMailDatFiles(*ctx_.messages) || !versionAccepted()) {
        ImportCleanup();
        return 0;
    }
    // The count reads the CSM through anyway: the container tree is built
    // on the way, and the tree stage need not read it once more.
    ContainerTreeFeed tree(files_.lastHeaderRecord(), files_.MailDatFileBytes(MailDatFile::CSM));
    MailDatFiles::RecordVisitor addToTree;
    if (tree.wanted())
        addToTree = [&tree](std::string_view record) { tree.add(record); };
    bool csmRead = false;
    if (!files_.recordCountsAccepted(*ctx_.messages, addToTree, &csmRead)) {
        ImportCleanup();
        return 0;
    }
    std::shared_ptr<ContainerTreeQueue> builtTree = tree.finish(csmRead);
    if (!ctx_.files) {
        fail(QStringLiteral("The job list is not open."));
        ImportCleanup();
        return 0;
    }

    tlg_ = taglog();
    fillImportedJob(files_.firstHeaderRecord(), tlg_);
    // A start-up elsewhere leaves the new record alone until it is marked.
    // Where the lock cannot be made, no clean-up can take it either; the
    // job form then says what is wrong with the folder.
    mark_.holdGate(ctx_.glo.DATAPATH);
    const bool confirmed = ctx_.dialogs->jobForm(ctx_, tlg_, FormRequest::Insert);
    if (!confirmed) {
        ImportCleanup();
        return 0;
    }
    jobInserted_ = true;
    const bool marked = mark_.mark(ctx_.glo.DATAPATH, tlg_.SYSID);
    mark_.releaseGate();
    if (!marked) {
        fail(QStringLiteral("The import mark %1 cannot be made in %2.")
                 .arg(ImportMark::markName(tlg_.SYSID), JobFile::queueFolder(ctx_.glo.DATAPATH)));
        ImportCleanup();
        return 0;
    }

    job_ = std::make_unique<JobFile>(ctx_.glo.DATAPATH, *ctx_.messages);
    if (!job_->SetJobTableNames(tlg_) || !job_->CreateJobQueueFile()) {
        ImportCleanup();
        return 0;
    }
    fileMade_ = true;
    if (!job_->OpenJobTables()) {
        ImportCleanup();
        return 0;
    }
    tablesOpen_ = true;
    if (!job_->StreamJobTables()) {
        fail(QStringLiteral("The job file %1 cannot be written: %2").arg(job_->filePath(), job_->lastError().summary()));
        ImportCleanup();
        return 0;
    }

    ImportState state;
    state.ctx = &ctx_;
    state.job = job_.get();
    state.files = &files_;
    state.tlg = &tlg_;
    state.containerTree = std::move(builtTree);
    ImportRunner runner(state, mailDatImportStages());
    const bool completed = ctx_.dialogs->runProgress(runner, importProgressLook()) == SlicedRun::Done;
    runner.settle();
    if (!completed || runner.status() != ImportRunner::Done) {
        if (runner.status() == ImportRunner::Failed)
            fail(runner.failure());
        ImportCleanup();
        return 0;
    }
    if (!job_->FlushJobTables()) {
        fail(QStringLiteral("The job file %1 cannot be written: %2").arg(job_->filePath(), job_->lastError().summary()));
        ImportCleanup();
        return 0;
    }
    succeeded_ = true;
    mark_.finish();
    ImportCleanup();
    if (job)
        *job = tlg_;
    return 1;
}

void ImportDriver::ImportCleanup()
{
    if (inputOpen_) {
        files_.CloseMailDatFiles();
        inputOpen_ = false;
    }
    if (tablesOpen_) {
        if (succeeded_)
            job_->FlushJobTables();
        job_->CloseJobTables();
        tablesOpen_ = false;
    }
    if (jobInserted_ && !succeeded_) {
        // Whatever step failed: no job record and no job file stay behind.
        if (job_)
            job_->CloseJobTables();
        // A file this import did not make (an old job's that could not be
        // removed) is not ours to remove again.
        if (RemoveJob(ctx_, tlg_, fileMade_ ? JobRemoval::RecordAndFile : JobRemoval::RecordOnly))
            mark_.finish();   // else the mark stays for the next start's clean-up
        jobInserted_ = false;
    }
    mark_.releaseGate();
}

#define ROW(versions, field, from, to) {versions, &taglog::field, from, to, Conv::Text, #field}

} // namespace

const ColumnMap<taglog> &taglogColumnMap()
{
    static const ColumnMap<taglog> map{{
        ROW(kOwnJobColumns, JOB_ID, 1, 8),
        ROW(kOwnJobColumns, JOBNUMBER, 26, 50),
        ROW(kOwnJobColumns, DESCRIPTION, 51, 80),
        ROW(kOldJobColumns, JOB_ID, 13, 20),
        ROW(kOldJobColumns, JOBNUMBER, 13, 20),
        ROW(kOldJobColumns, DESCRIPTION, 21, 50),
    }};
    return map;
}

#undef ROW

void fillImportedJob(std::string_view firstHeaderRecord, taglog &tlg)
{
    taglogColumnMap().apply(mailDatVersionIndex(mdcol::cols(firstHeaderRecord, 9, 12)), firstHeaderRecord, tlg);
    tlg.IMPORTED = 1;
}

uint8_t ImportMailDat(AppContext &ctx, taglog *job)
{
    ImportDriver driver(ctx);
    return driver.run(job);
}
