#include "core/jobs/ImportMark.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In the data folder, hidden: the queue holds job files only.
const QString kGate = QStringLiteral(".import.lock");

int openLocked(const QString &path, bool create, int how)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0)
        return -1;
    if (::flock(fd, how) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock is on the file still at that path, not on one unlinked meanwhile.
bool stillAt(int fd, const QString &path)
{
    struct stat a {}, b {};
    const QByteArray p = QFile::encodeName(path);
    return ::fstat(fd, &a) == 0 && ::stat(p.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ImportMark::~ImportMark()
{
    closeFd(markFd_);
    closeFd(gateFd_);
}

QString ImportMark::markName(int32_t sysid)
{
    return QStringLiteral("%1.importing").arg(sysid, 8, 10, QLatin1Char('0'));
}

bool ImportMark::holdGate(const QString &dataPath)
{
    if (gateFd_ >= 0)
        return true;
    gateFd_ = openLocked(QDir(dataPath).filePath(kGate), true, LOCK_SH);
    return gateFd_ >= 0;
}

bool ImportMark::mark(const QString &dataPath, int32_t sysid)
{
    closeFd(markFd_);
    markPath_ = QDir(JobFile::queueFolder(dataPath)).filePath(markName(sysid));
    // A clean-up may hold an old mark of this name for a moment.
    for (int i = 0; i < 50 && markFd_ < 0; ++i) {
        const int fd = openLocked(markPath_, true, LOCK_EX);
        if (fd >= 0 && stillAt(fd, markPath_))
            markFd_ = fd;
        else if (fd >= 0)
            ::close(fd);
    }
    return markFd_ >= 0;
}

void ImportMark::finish()
{
    if (markFd_ >= 0)
        QFile::remove(markPath_);
    closeFd(markFd_);
    releaseGate();
}

void ImportMark::releaseGate()
{
    closeFd(gateFd_);
}

int RemoveUnfinishedImports(AppContext &ctx)
{
    if (!ctx.files)
        return 0;
    const QDir queue(JobFile::queueFolder(ctx.glo.DATAPATH));
    int gate = openLocked(QDir(ctx.glo.DATAPATH).filePath(kGate), true, LOCK_EX | LOCK_NB);
    if (gate < 0)
        return 0; // an import elsewhere has its record but not yet its mark
    static const QRegularExpression re(QStringLiteral("^(\\d{8})\\.importing$"));
    ScriptedMessages quiet;
    int removed = 0;
    for (const QString &name : queue.entryList({QStringLiteral("*.importing")}, QDir::Files)) {
        const QRegularExpressionMatch m = re.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = queue.filePath(name);
        int fd = openLocked(path, false, LOCK_EX | LOCK_NB);
        if (fd < 0)
            continue; // a live import
        if (!stillAt(fd, path)) {
            closeFd(fd);
            continue;
        }
        const int32_t sysid = m.captured(1).toInt();
        const QString fileName = JobFile::fileNameFor(sysid);
        bool gone = true;
        auto &table = ctx.files->TLG();
        taglog stored;
        stored.SYSID = sysid;
        if (table.fetch(taglog::SYSID_KEY, stored)) {
            // Only the record of the job this mark was made for.
            if (stored.FILENAME.trimmed().compare(fileName, Qt::CaseInsensitive) == 0 && !table.remove())
                gone = false;
        }
        if (!JobFile::DeleteQueueFile(ctx.glo.DATAPATH, fileName, quiet))
            gone = false;
        if (gone) {
            QFile::remove(path); // else the next start tries again
            ++removed;
        }
        closeFd(fd);
    }
    // Killed after the job form wrote the record, before the mark: an
    // imported job without mark and without file, that would open empty.
    // A number reserved by a job form that never saved: a blank record.
    std::vector<int32_t> orphans;
    auto cursor = ctx.files->TLG().inFileOrder();
    for (taglog t; cursor.next(t);) {
        const QString fileName = JobFile::fileNameFor(t.SYSID);
        const bool unfinished = t.IMPORTED == 1 && t.FILENAME.trimmed().compare(fileName, Qt::CaseInsensitive) == 0
                                && !queue.exists(fileName) && !queue.exists(ImportMark::markName(t.SYSID));
        const bool reservation = t.FILENAME.trimmed().isEmpty() && t.JOB_ID.trimmed().isEmpty()
                                 && t.CREATION_DATE == 0 && t.IMPORTED == 0 && t.SAVED == 0;
        if (unfinished || reservation)
            orphans.push_back(t.SYSID);
    }
    for (const int32_t sysid : orphans) {
        taglog stored;
        stored.SYSID = sysid;
        if (ctx.files->TLG().fetch(taglog::SYSID_KEY, stored) && ctx.files->TLG().remove())
            ++removed;
    }
    closeFd(gate);
    return removed;
}
