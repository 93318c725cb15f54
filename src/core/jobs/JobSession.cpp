#include "core/jobs/JobSession.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/JobForm.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/WaitCursor.h"
#include "platform/StorageFile.h"
#include "platform/Text.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
const QString kSection = QStringLiteral("Crateline Setup");
const QString kLastFile = QStringLiteral("Last File");
} // namespace

void ShowJobFileFailure(Messages &messages, const QString &what)
{
    messages.show(QStringLiteral("The job file could not be read or written.|") + what,
                  QStringLiteral("Process Error...  "), Msg::Icon::Information, Msg::Ok, Msg::Ok);
}

bool RemoveJob(AppContext &ctx, const taglog &tlg, JobRemoval what)
{
    bool gone = true;
    auto &table = ctx.files->TLG();
    taglog stored;
    stored.SYSID = tlg.SYSID;
    if (table.fetch(taglog::SYSID_KEY, stored) && !table.remove()) {
        ShowJobFileFailure(*ctx.messages, table.lastError().summary());
        gone = false;
    }
    if (what == JobRemoval::RecordAndFile && !text::clip(tlg.FILENAME).isEmpty()
        && !JobFile::DeleteQueueFile(ctx.glo.DATAPATH, tlg.FILENAME, *ctx.messages))
        gone = false;
    return gone;
}

JobSession::JobSession(AppContext &ctx) : ctx_(ctx) {}

JobSession::~JobSession() = default;

bool JobSession::open(const taglog *current, const ImportJob &import)
{
    return choose(current, import) && openTables();
}

bool JobSession::choose(const taglog *current, const ImportJob &import)
{
    if (open_ || !ctx_.files)
        return false;
    switch (ctx_.glo.JOBMODE) {
    case 1:
        tlg_ = taglog();
        if (!ctx_.dialogs || !ctx_.dialogs->jobForm(ctx_, tlg_, FormRequest::Insert))
            return false;
        break;
    case 2:
        if (!ctx_.dialogs || !ctx_.dialogs->pickJob(ctx_, tlg_))
            return false;
        break;
    case 3:
        if (!import || !import(tlg_))
            return false;
        break;
    default:
        if (current)
            tlg_ = *current;
        break;
    }

    job_ = std::make_unique<JobFile>(ctx_.glo.DATAPATH, *ctx_.messages);
    if (!job_->SetJobTableNames(tlg_)) {
        job_.reset();
        return false;
    }
    // A file left by an earlier job of this number that cannot be removed
    // must not be opened as the new job: the new job is dropped instead.
    if (ctx_.glo.JOBMODE == 1 && !job_->CreateJobQueueFile()) {
        RemoveJob(ctx_, tlg_, JobRemoval::RecordOnly);
        job_.reset();
        return false;
    }
    return true;
}

bool JobSession::openTables()
{
    if (open_ || !job_)
        return false;
    if (job_->OpenJobTables() == 0) {
        job_->CloseJobTables();
        return false;
    }
    open_ = true;
    if (ctx_.glo.JOBMODE != 0) {
        taglog again;
        again.SYSID = tlg_.SYSID;
        if (ctx_.files->TLG().fetch(taglog::SYSID_KEY, again))
            tlg_ = again;
    }
    savedAtOpen_ = tlg_.SAVED == 1;
    return true;
}

void JobSession::abandon()
{
    if (!open_)
        return;
    open_ = false;
    job_->CloseJobTables();
}

void JobSession::close()
{
    if (!open_)
        return;
    open_ = false;
    const bool saved = tlg_.SAVED == 1;
    if (saved && !savedAtOpen_) {
        auto &table = ctx_.files->TLG();
        taglog stored;
        stored.SYSID = tlg_.SYSID;
        const bool found = table.fetch(taglog::SYSID_KEY, stored);
        stored = tlg_;
        if (!found || !table.update(stored))
            ShowJobFileFailure(*ctx_.messages, table.lastError().summary());
    }
    if (saved)
        setLastJob(ctx_, tlg_.SYSID);
    job_->CloseJobTables();
    if (!saved)
        RemoveJob(ctx_, tlg_);
    ctx_.glo.JOBMODE = 0;
}

bool JobSession::lastJob(AppContext &ctx, taglog &tlg)
{
    ProfileFile settings = ctx.settingsFile();
    const int32_t number = settings.get(kSection, kLastFile, QString()).trimmed().toInt();
    if (number <= 0 || !ctx.files)
        return false;
    taglog found;
    found.SYSID = number;
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, found)) {
        setLastJob(ctx, 0);
        return false;
    }
    tlg = found;
    return true;
}

void JobSession::setLastJob(AppContext &ctx, int32_t sysid)
{
    ctx.settingsFile().put(kSection, kLastFile, QStringLiteral("%1").arg(sysid, 8, 10, QLatin1Char('0')));
}

namespace {

QString queuePath(const AppContext &ctx, const QString &name)
{
    return QDir(JobFile::queueFolder(ctx.glo.DATAPATH)).filePath(text::clip(name).toLower());
}

// Renames over an existing file; empty on success, else why not.
QString renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString removeFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QString();
    QFile f(path);
    if (f.remove())
        return QString();
    return f.errorString().isEmpty() ? QStringLiteral("The file could not be removed") : f.errorString();
}

} // namespace

bool DeleteJob(AppContext &ctx, const taglog &tlg)
{
    auto &table = ctx.files->TLG();
    const QString name = text::clip(tlg.FILENAME);
    if (!name.isEmpty() && !JobFile::isJobFileName(name)) {
        ctx.messages->show(QStringLiteral("Error deleting %1. It is not a job file name.").arg(name),
                           QStringLiteral("Process Error"), Msg::Icon::None);
        return false;
    }
    const QString path = name.isEmpty() ? QString() : queuePath(ctx, name);
    const QString aside = path + QStringLiteral(".deleting");
    const bool hasFile = !path.isEmpty() && QFileInfo::exists(path);
    if (hasFile) {
        const QString why = renameOver(path, aside);
        if (!why.isEmpty()) {
            ctx.messages->show(QStringLiteral("Error deleting %1. %2").arg(path, why), QStringLiteral("Process Error"),
                               Msg::Icon::None);
            return false;
        }
    }
    taglog stored;
    stored.SYSID = tlg.SYSID;
    const bool found = table.fetch(taglog::SYSID_KEY, stored);
    if (!found && table.lastError().code != storage::ErrorCode::RecordNotFound) {
        if (hasFile)
            renameOver(aside, path);
        ShowJobFileFailure(*ctx.messages, table.lastError().summary());
        return false;
    }
    if (found && !table.remove()) {
        const QString why = table.lastError().summary();
        if (hasFile)
            renameOver(aside, path);
        ShowJobFileFailure(*ctx.messages, why);
        return false;
    }
    // The record is gone: what is left of the file has no job any more.
    if (!path.isEmpty()) {
        removeFile(path + QStringLiteral("-journal"));
        if (hasFile) {
            const QString why = removeFile(aside);
            if (!why.isEmpty())
                ctx.messages->show(QStringLiteral("Error deleting %1. %2").arg(aside, why),
                                   QStringLiteral("Process Error"), Msg::Icon::None);
        }
    }
    return true;
}

bool CopyJobFile(AppContext &ctx, const taglog &source, const taglog &copy, const JobCopyHooks &hooks)
{
    const QString from = text::clip(source.FILENAME);
    const QString to = text::clip(copy.FILENAME);
    if (!JobFile::isJobFileName(from) || !JobFile::isJobFileName(to)) {
        ShowJobFileFailure(*ctx.messages, QStringLiteral("The job file name \"%1\" is not one this program makes.")
                                              .arg(JobFile::isJobFileName(from) ? to : from));
        return false;
    }
    const QString fromPath = queuePath(ctx, from);
    const QString toPath = queuePath(ctx, to);
    const QString partPath = toPath + QStringLiteral(".copying");
    const auto fail = [&](const QString &why) {
        removeFile(partPath);
        removeFile(partPath + QStringLiteral("-journal"));
        ShowJobFileFailure(*ctx.messages,
                           QStringLiteral("%1 could not be copied to %2. %3").arg(fromPath, toPath, why));
        return false;
    };
    if (!QFileInfo(fromPath).isFile())
        return fail(QStringLiteral("The job file is missing."));

    WaitCursor wait;
    try {
        // An earlier attempt's remains would be taken as the start of this copy.
        for (const QString &p : {partPath, partPath + QStringLiteral("-journal")}) {
            const QString why = removeFile(p);
            if (!why.isEmpty())
                return fail(why);
        }
        {
            SQLite::Database src(QFile::encodeName(fromPath).toStdString(), SQLite::OPEN_READONLY, 10000);
            // The read transaction keeps every page of one state of the file.
            src.exec("BEGIN");
            src.exec("SELECT count(*) FROM sqlite_master");
            SQLite::Database dst(QFile::encodeName(partPath).toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 10000);
            SQLite::Backup backup(dst, src);
            for (;;) {
                const int rc = backup.executeStep(32);
                if (rc == SQLITE_DONE)
                    break;
                if (rc != SQLITE_OK)
                    return fail(QString::fromUtf8(sqlite3_errstr(rc)));
                if (hooks.goOn && !hooks.goOn())
                    return fail(QStringLiteral("The copy was stopped."));
            }
            src.exec("COMMIT");
        }
        // A journal left by an old file of the new name must not meet the copy.
        const QString why = removeFile(toPath + QStringLiteral("-journal"));
        if (!why.isEmpty())
            return fail(why);
        const QString renamed = renameOver(partPath, toPath);
        if (!renamed.isEmpty())
            return fail(renamed);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}
