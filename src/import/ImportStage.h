#pragma once
// The stages of a Mail.Dat import and the state they share.
//
// How to write a stage: derive from ImportStage and give
//   number()      1, 2, 3, 4 or 7 (the order the runner keeps);
//   runs(state)   false to skip it (the container tree for "98-1", "98-2");
//   input(state)  the file it reads (HDR, SEG, CSM, or CLR/CSM by version);
//   begin(state)  once before the first record (clear buffers);
//   step(state, record)  once per input record, the record exactly its
//                 file's length; return false after state.fail("text") to
//                 stop the import (a table write that failed);
//   finish(state) at the end of the input (write back what is pending);
//   keyTable(state) the job table whose keys are built after the stage,
//                 blank for none; buildKeys(state) builds them;
//   settle(state) when the run stops (and before the stage itself uses the
//                 job file): whatever the stage writes in the background
//                 is written by its return (false after state.fail() when
//                 that failed).
// A stage may map its records on threads of its own (ChunkMapper) and take
// them back in order: a record's failure then stops the import some
// records later, or at finish, with the same message.
// The runner (ImportRunner) does the reading, the time slices, the
// progress ("Reading ...", "Building ... keys...", percentages by bytes
// read against MailDatFileBytes) and cancelling: a stage never loops over
// its input itself. Stages run headless; the window is only a view.
//
// ImportState::version is MDH:GCA_VERSION of the last header record read
// (set by the header stage), versionIndex its column-map index; every stage
// after the first chooses its maps by them.
#include "import/MailDatFiles.h"
#include "import/MailDatVersions.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

struct AppContext;
class JobFile;
struct taglog;
struct ContainerTreeQueue; // the container stages' tree
class ImportWriter;        // the container stages' writer thread

struct ImportState {
    AppContext *ctx = nullptr;
    JobFile *job = nullptr;        // the new job's open tables
    MailDatFiles *files = nullptr; // the open input files
    const taglog *tlg = nullptr;   // the new job's record as the job form confirmed it

    // Engine progress.
    uint8_t stage = 1;
    bool done = false;             // input ended, the key build is running
    int percent = 0;
    int64_t bytesRead = 0;
    int64_t stageSize = 0;

    // Left by the header stage.
    QString version;               // MDH:GCA_VERSION of the last header record
    MailDatVersion versionIndex = MailDatVersion::Other;
    QString mailingFacility;       // MDH:MAILING_FACILITY of that record

    // Shared by the container stages.
    int32_t labelCount = 0;
    int32_t pieces = 0;
    QString previousContainerId;
    QString previousContainerType;
    std::shared_ptr<ContainerTreeQueue> containerTree;
    // One writer for the container stages, so the summary's keys are built
    // on it while the labels are mapped; summaryKeysPending until then.
    std::shared_ptr<ImportWriter> writer;
    bool summaryKeysPending = false;

    // Stops the import with a "Process Error" message.
    void fail(const QString &message)
    {
        if (failure.isEmpty())
            failure = message;
    }
    QString failure;
};

class ImportStage {
public:
    virtual ~ImportStage() = default;
    virtual int number() const = 0;
    virtual bool runs(const ImportState &) const { return true; }
    virtual MailDatFile input(const ImportState &state) const = 0;
    virtual bool begin(ImportState &) { return true; }
    virtual bool step(ImportState &state, std::string_view record) = 0;
    virtual bool finish(ImportState &) { return true; }
    virtual QString keyTable(const ImportState &) const { return {}; }
    virtual bool buildKeys(ImportState &) { return true; }
    virtual bool settle(ImportState &) { return true; }
};
