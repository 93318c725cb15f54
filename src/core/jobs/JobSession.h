#pragma once
#include "core/dictionary/GlobalTables.h"

#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class JobFile;
class Messages;

// What RemoveJob takes away: the record and the job file, or the record
// alone where the file in the queue folder is not the job's own (an old
// job's file that could not be replaced).
enum class JobRemoval { RecordAndFile, RecordOnly };

// Removes a job from the job list and its file from the queue folder,
// showing what failed. The file goes even when the record could not be
// removed. True when both are gone.
bool RemoveJob(AppContext &ctx, const taglog &tlg, JobRemoval what = JobRemoval::RecordAndFile);

// "The job file could not be read or written." with the details.
void ShowJobFileFailure(Messages &messages, const QString &what);

// Deletes a job with its file, both or neither: the file is moved aside
// first, the record goes next, and a failed record removal brings the file
// back. False, with the reason shown, when the job stays as it was.
bool DeleteJob(AppContext &ctx, const taglog &tlg);

// How a job file copy may be stopped part way (tests).
struct JobCopyHooks {
    // Asked between steps of the copy; false stops it as failed.
    std::function<bool()> goOn;
};

// Copies the job file of source onto copy's file name, page by page from a
// read transaction on the source. The new file appears only once whole,
// replacing a file of that name. False, with the reason shown, when it
// could not be made; nothing of it is left then.
bool CopyJobFile(AppContext &ctx, const taglog &source, const taglog &copy, const JobCopyHooks &hooks = {});

// One open print job, from choosing it to keeping or removing it.
//
//   JobSession s(ctx);
//   if (!s.open(current, importJob)) return;   // by ctx.glo.JOBMODE
//   ... s.job()->MCL() ...; s.record().SAVED = 1;
//   s.close();   // a saved job stays ("Last File"), an unsaved one goes
//
// A session that is destroyed without close() leaves the job as it is.
class JobSession {
public:
    // The Mail.Dat import: fills tlg with the new job's record; false when
    // the import failed or was cancelled.
    using ImportJob = std::function<bool(taglog &tlg)>;

    explicit JobSession(AppContext &ctx);
    ~JobSession();
    JobSession(const JobSession &) = delete;
    JobSession &operator=(const JobSession &) = delete;

    // choose() and openTables(): false when no job was opened.
    bool open(const taglog *current = nullptr, const ImportJob &import = {});

    // The job by ctx.glo.JOBMODE: 1 a new one through the job form, with
    // its job file made from the template; 2 the job picker; 3 import;
    // anything else *current. Then its tables are named. A new job whose
    // file cannot be made is taken off the job list again.
    bool choose(const taglog *current, const ImportJob &import);
    // Opens the chosen job's tables and, with ctx.glo.JOBMODE set, reads
    // its record again. Tables that cannot be opened leave the job on file
    // as it is.
    bool openTables();

    // Gives the opened job up without any change: the tables close, record
    // and file stay, ctx.glo.JOBMODE keeps its value.
    void abandon();
    // Writes back a job saved since it was opened, or removes an unsaved
    // one with its file; a saved job becomes the "Last File". The tables
    // close and ctx.glo.JOBMODE becomes 0. Nothing when not open.
    void close();

    // The job saved under "Last File": false when there is none, and when
    // its job is gone (the setting is then reset to "00000000").
    static bool lastJob(AppContext &ctx, taglog &tlg);
    static void setLastJob(AppContext &ctx, int32_t sysid);

    bool isOpen() const { return open_; }
    // The job's file once chosen, else null.
    JobFile *job() const { return job_.get(); }
    taglog &record() { return tlg_; }
    const taglog &record() const { return tlg_; }
    bool savedAtOpen() const { return savedAtOpen_; }

private:
    AppContext &ctx_;
    taglog tlg_;
    std::unique_ptr<JobFile> job_;
    bool open_ = false;
    bool savedAtOpen_ = false;
};
