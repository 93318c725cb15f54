#include "core/jobs/QuickTagFile.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

namespace {

QString scratchPath(const AppContext &ctx)
{
    return QDir(JobFile::queueFolder(ctx.glo.DATAPATH)).filePath(QuickTagFile::fileName());
}

std::unique_ptr<QLockFile> takeLock(const AppContext &ctx)
{
    auto lock = std::make_unique<QLockFile>(scratchPath(ctx) + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // held as long as its program runs, however long
    if (!lock->tryLock(0))
        return {};
    return lock;
}

bool removeScratch(const QString &path)
{
    QFile::remove(path + QStringLiteral("-journal"));
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace

QuickTagFile::QuickTagFile(AppContext &ctx) : ctx_(ctx) {}

QuickTagFile::~QuickTagFile() = default;

bool QuickTagFile::isHeld() const
{
    return lock_ != nullptr;
}

QuickTagFile::Open QuickTagFile::open(JobFile &jf, taglog &tlg)
{
    tlg = taglog();
    tlg.FILENAME = fileName();
    if (!lock_) {
        QDir().mkpath(JobFile::queueFolder(ctx_.glo.DATAPATH));
        lock_ = takeLock(ctx_);
    }
    if (!lock_) {
        if (ctx_.messages)
            ctx_.messages->show(QStringLiteral("OneTag is open in another Crateline window.|"
                                               "Close it there, then try again."),
                                QStringLiteral("OneTag In Use..."), Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return Open::InUse;
    }
    bool ok = jf.SetJobTableNames(tlg) && jf.CreateJobQueueFile() && jf.OpenJobTables() == 1;
    if (ok)
        return Open::Ready;
    const storage::Error &e = jf.lastError();
    const int code = e.sqliteCode ? e.sqliteCode : int(e.code);
    const QString text = e.text.isEmpty() ? QStringLiteral("The file %1 could not be made.")
                                                .arg(QDir::toNativeSeparators(scratchPath(ctx_)))
                                          : e.text;
    jf.CloseJobTables();
    removeScratch(scratchPath(ctx_));
    lock_.reset();
    if (ctx_.messages)
        ctx_.messages->show(QStringLiteral("Error creating mcont_label: %1 %2").arg(code).arg(text), QString(),
                            Msg::Icon::None, Msg::Ok, Msg::Ok);
    return Open::Failed;
}

bool RemoveStaleQuickTagFile(AppContext &ctx)
{
    const QString path = scratchPath(ctx);
    if (!QFile::exists(path))
        return true;
    auto lock = takeLock(ctx);
    if (!lock)
        return false; // another program's one-tag form works in it
    return removeScratch(path);
}
