#include "import/ContainerSummary.h"

#include "core/AppContext.h"
#include "core/dictionary/JobTables.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "import/ChunkMapper.h"
#include "import/ColumnMap.h"
#include "import/ContainerTree.h"
#include "core/containers/ContainerTypes.h"
#include "import/ImportTables.h"
#include "import/ImportWriter.h"
#include "import/PresortLevels.h"
#include "platform/Text.h"

namespace {

using V = MailDatVersion;

ContainerTreeQueue &treeOf(ImportState &state)
{
    if (!state.containerTree)
        state.containerTree = std::make_shared<ContainerTreeQueue>();
    return *state.containerTree;
}

class ContainerTreeStage : public ImportStage {
public:
    int number() const override { return 3; }
    bool runs(const ImportState &state) const override
    {
        // left out when the record count has built the tree already
        const ContainerTreeQueue *built = state.containerTree.get();
        return MatchesLevelList(state.version)
               && !(built && built->complete && built->builtFrom == state.versionIndex);
    }
    MailDatFile input(const ImportState &) const override { return MailDatFile::CSM; }
    bool begin(ImportState &state) override
    {
        ContainerTreeQueue &tree = treeOf(state);
        tree.clear();
        if (state.files)
            tree.reserveForCsm(state.files->MailDatFileBytes(MailDatFile::CSM));
        return true;
    }
    bool step(ImportState &state, std::string_view record) override
    {
        ContainerTreeQueue &tree = treeOf(state);
        ++tree.recordsRead;
        BuildContainerTree(tree, state.versionIndex, record);
        return true;
    }
    bool finish(ImportState &state) override
    {
        treeOf(state).keepMotherPallets();
        return true;
    }
};

class ContainerSummaryStage : public JobTableStage {
    static constexpr size_t kSealRunAhead = size_t(4) << 20;

public:
    int number() const override { return 4; }
    ~ContainerSummaryStage() override { endPalletBlock(); }
    MailDatFile input(const ImportState &) const override { return MailDatFile::CSM; }
    bool begin(ImportState &state) override
    {
        // pallet numbers are taken from the counter file in blocks for the stage
        endPalletBlock();
        // rows may wait for the writer beyond its batches, so that it still
        // has some to write while the index is sealed at the end
        ImportWriter &writer = ImportWriter::of(state);
        writer.reset();
        writer.setRunAhead(kSealRunAhead);
        state.summaryKeysPending = false;
        if (state.ctx && state.ctx->counters) {
            counters_ = state.ctx->counters;
            counters_->BeginPalletBlock();
        }
        ContainerTreeQueue &tree = treeOf(state);
        tree.summaries.clear();
        if (tree.recordsRead)
            tree.summaries.reserve(tree.recordsRead);
        else if (state.files)
            tree.summaries.reserve(size_t(state.files->MailDatFileBytes(MailDatFile::CSM) / 160 + 16));
        // the workers read the version and the tree, which stay as they are
        // until the stage ends (the index of summaries is filled here, apart)
        view_ = ImportState();
        view_.version = state.version;
        view_.versionIndex = state.versionIndex;
        view_.containerTree = state.containerTree;
        mapper_.start([this](const RecordChunk &chunk, std::vector<Summary> &out) {
            for (size_t i = 0; i < chunk.size(); ++i) {
                ReadContainerSummary(view_, chunk.record(i), out[i].mdc);
                out[i].head.clear();
                if (out[i].mdc.CONTAINER_ID.trimmed().isEmpty())
                    out[i].head = chunk.record(i).substr(0, 40);
            }
        });
        return true;
    }
    bool step(ImportState &state, std::string_view record) override
    {
        mapper_.add(record);
        return mapper_.take([&state](Summary &s) { return take(state, s); });
    }
    bool settle(ImportState &state) override
    {
        mapper_.discard();   // the run stopped, or finish took every record
        ImportWriter &writer = ImportWriter::of(state);
        const bool written = writer.settle();
        if (!written)
            state.fail(writer.failure());
        showTagContainerFailure(state);
        return written;
    }
    // A container that stands twice in the summary stops the import
    // (sealSummaryIndex). The index is sealed while the writer still writes
    // the last rows.
    bool finish(ImportState &state) override
    {
        if (!mapper_.flush([&state](Summary &s) { return take(state, s); }))
            return false;
        mapper_.release();
        view_ = ImportState();   // its hold on the tree, which the label stage frees
        endPalletBlock();
        return sealSummaryIndex(state) && settle(state);
    }

    // Built on the writer's thread while the labels are mapped (the label
    // stage posts the build first, once it has read the segments).
    bool buildKeys(ImportState &state) override
    {
        state.summaryKeysPending = state.job != nullptr;
        return true;
    }
    QString keyTable(const ImportState &) const override { return {}; }

private:
    struct Summary {
        mcont_summary mdc;
        std::string head;   // the record's start when it has no container ID
    };
    static bool take(ImportState &state, Summary &s)
    {
        return StoreContainerSummary(state, s.head, s.mdc, &ImportWriter::of(state));
    }

    storage::TableCore &output(JobFile &job) const override { return job.MDC(); }
    void endPalletBlock()
    {
        if (counters_)
            counters_->EndPalletBlock();
        counters_ = nullptr;
    }
    Counters *counters_ = nullptr;
    ImportState view_;
    ChunkMapper<Summary> mapper_;
};

} // namespace

// One box per import, not per pallet: the summary records go in all the same.
void showTagContainerFailure(ImportState &state)
{
    if (!state.containerTree)
        return;
    ContainerTreeQueue &tree = *state.containerTree;
    if (tree.tagContainerFailures == 0 || tree.tagContainerFailureShown || !state.ctx || !state.ctx->messages)
        return;
    tree.tagContainerFailureShown = true;
    state.ctx->messages->show(tree.tagContainerFailure, QStringLiteral("Warning"), Msg::Icon::Exclamation, Msg::Ok,
                              Msg::Ok);
}

void ReadContainerSummary(const ImportState &state, std::string_view record, mcont_summary &mdc)
{
    mcont_summary::layout().clearKeeping(mdc);
    const MailDatVersion v = state.versionIndex;
    containerSummaryMap().apply(v, record, mdc);
    if (IsSackType(mdc.CONTAINER_TYPE))
        mdc.CONTAINER_TYPE = QStringLiteral("S");

    if (!levelListVersions().contains(v))
        return;
    // the level code from the two level columns as they stand
    const int levelFrom = containerLevelColumn(v);
    const std::string_view levelCols = mdcol::cols(record, levelFrom, levelFrom + 1);
    const QString level = QString::fromLatin1(levelCols.data(), qsizetype(levelCols.size()));
    mdc.CONTAINER_LEVEL = v == V::V00_1 ? MailDatLevelToPresort(mdc.CONTAINER_TYPE, level)
                                        : MailDatLevelToPresort2(mdc.CONTAINER_TYPE, level);
    while (mdc.CONTAINER_LEVEL.endsWith(QLatin1Char(' ')))
        mdc.CONTAINER_LEVEL.chop(1);

    const int parentFrom = containerParentColumn(v);
    const std::string_view parent = mdcol::cols(record, parentFrom, parentFrom + 5);
    if (text::isBlank(parent) || !state.containerTree)
        return;
    const ContainerTreeEntry *e = state.containerTree->find(mdcol::cols(record, 1, 8), parent);
    if (!e)
        return;
    mdc.MOTHER_PALLET_ID = e->DISPLAYID.toString();
    mdc.MOTHER_PALLET_DEST_ZIP = e->CONTAINERDESTZIP.toString();
    mdc.MOTHER_PALLET_LEVEL = e->CONTAINERLEVEL.toString();
}

void FillPalletContents(const ContainerTreeEntry &entry, const QString &segmentId, tagcontainer &tcn)
{
    tcn = tagcontainer();
    tcn.JOBID = entry.JOBID.toString();
    // a copy of its own: the record it comes from is filled again on
    // another thread while this one is written
    tcn.SEGMENTID = QString(segmentId.constData(), segmentId.size());
    tcn.CONTAINERTYPE = QStringLiteral("M");
    tcn.CONTAINERID = entry.CONTAINERID.toString();
    tcn.SACKS1 = entry.SACKS1;
    tcn.SACKS2 = entry.SACKS2;
    tcn.SACKS3 = entry.SACKS3;
    tcn.HALFTRAYS = entry.HALFTRAYS;
    tcn.TRAYS = entry.TRAYS;
    tcn.EMMTRAYS = entry.EMMTRAYS;
    tcn.FLATTRAYS = entry.FLATTRAYS;
    tcn.OTHER = entry.OTHER;
    tcn.TRAYSCARDBOARD = 0;
}

bool ImportContainerSummary(ImportState &state, std::string_view record, ImportWriter *writer)
{
    thread_local mcont_summary mdc;   // filled anew for every record, its texts' buffers kept
    ReadContainerSummary(state, record, mdc);
    return StoreContainerSummary(state, record, mdc, writer);
}

bool StoreContainerSummary(ImportState &state, std::string_view record, mcont_summary &mdc, ImportWriter *writer)
{
    if (mdc.CONTAINER_ID.trimmed().isEmpty()) {
        // a line cut short or garbled: no tag could ever be found for it
        const std::string_view start = record.substr(0, 40);
        state.fail(QStringLiteral("A container summary record has no container ID: \"%1\".|"
                                  "The line is cut short or garbled; the Mail.Dat job cannot be imported.")
                       .arg(QString::fromLatin1(start.data(), qsizetype(start.size())).trimmed()));
        return false;
    }
    ContainerTreeQueue &tree = treeOf(state);

    if (IsPalletType(mdc.CONTAINER_TYPE)) {
        AppContext *ctx = state.ctx;
        if (ctx && (ctx->tco.BOPTIONTOOVERRIDEMDUCID || mdc.UNIQUE_CONTAINER_ID.isEmpty())) {
            mdc.UNIQUE_CONTAINER_ID = ctx->glo.PALLETNUMBER;
            ctx->glo.PALLETNUMBER = ctx->counters ? ctx->counters->NextPalletNumber() : QString();
        }
        const ContainerTreeEntry *e = tree.find(mdc.JOB_ID, mdc.CONTAINER_ID);
        if (e && e->ISMOTHERPALLET == 1) {
            mdc.CONTAINER_TYPE = QStringLiteral("M");
            mdc.CONTAINER_LEVEL = e->CONTAINERLEVEL.toString();
            tagcontainer tcn;
            FillPalletContents(*e, mdc.SEGMENT_ID, tcn);
            if (state.job) {
                auto write = [&tree, job = state.job, tcn = std::move(tcn)](const storage::StoredRow &) mutable {
                    if (!job->TCN().insert(tcn) && tree.tagContainerFailures++ == 0) {
                        const storage::Error &err = job->TCN().lastError();
                        tree.tagContainerFailure = QStringLiteral("Error # %1: \"%2\" has occurred on insertion to "
                                                                  "the TagContainer file.")
                                                       .arg(err.sqliteCode ? err.sqliteCode : int(err.code))
                                                       .arg(err.text);
                    }
                    return QString();
                };
                if (!writer) {
                    write(storage::StoredRow());
                    showTagContainerFailure(state);
                } else if (!writer->post(std::move(write))) {
                    state.fail(writer->failure());
                    return false;
                }
            }
        }
    }

    tree.summaries.add(mdc);
    if (!state.job)
        return true;
    if (!writer)
        return appendRecord(state, state.job->MDC(), mdc);
    state.job->MDC().encode(mdc, writer->nextRow());
    auto write = [&state](const storage::StoredRow &row) {
        return state.job->MDC().insertStored(row) ? QString() : tableWriteFailure(state, state.job->MDC());
    };
    if (writer->post(std::move(write)))
        return true;
    state.fail(writer->failure());
    return false;
}

bool sealSummaryIndex(ImportState &state)
{
    if (!state.containerTree || state.containerTree->summaries.sealed())
        return true;
    const ContainerSummaryEntry *first = nullptr;
    const ContainerSummaryEntry *dup = state.containerTree->summaries.seal(&first);
    if (!dup)
        return true;
    state.fail(QStringLiteral("The container summary lists container %1 of segment %2 (type %3) more "
                              "than once.|The Mail.Dat job cannot be imported.")
                   .arg(dup->CONTAINER_ID(), dup->SEGMENT_ID(), dup->CONTAINER_TYPE()));
    return false;
}

std::unique_ptr<ImportStage> makeContainerSummaryStage() { return std::make_unique<ContainerSummaryStage>(); }
std::unique_ptr<ImportStage> makeContainerTreeStage() { return std::make_unique<ContainerTreeStage>(); }
