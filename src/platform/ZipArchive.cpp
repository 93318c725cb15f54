#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

QString zipErrorText(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return text;
}

ZipPtr openZip(const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The archive %1 does not exist.").arg(path);
        return nullptr;
    }
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        *error = QStringLiteral("The archive %1 cannot be read: %2").arg(path, zipErrorText(code));
        return nullptr;
    }
    return ZipPtr(z);
}

struct Entry {
    zip_uint64_t index = 0;
    QString raw;      // the name as stored
    QString path;     // safe relative path, blank when refused
    QString why;      // reason of a refusal
    bool directory = false;
    zip_uint64_t size = 0;
};

std::vector<Entry> entries(zip_t *z)
{
    std::vector<Entry> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        Entry e;
        e.index = zip_uint64_t(i);
        e.raw = QString::fromUtf8(name);
        e.directory = e.raw.endsWith(QLatin1Char('/')) || e.raw.endsWith(QLatin1Char('\\'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, e.index, 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFDIR)
                e.directory = true;
            else if (type != 0 && type != S_IFREG)
                e.why = QStringLiteral("it is a link or a special file");
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, e.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            e.size = st.size;
        if (e.why.isEmpty())
            e.path = ZipArchive::safeMemberPath(e.raw, &e.why);
        else
            e.path.clear();
        out.push_back(e);
    }
    return out;
}

QString shownName(const Entry &e)
{
    return e.path.isEmpty() ? e.raw : e.path;
}

bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool existsNoFollow(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The system's own words for a failed call.
QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 kMiB = qint64(1) << 20;
    constexpr qint64 kGiB = qint64(1) << 30;
    if (bytes >= kGiB && bytes % kGiB == 0)
        return QStringLiteral("%1 GiB").arg(bytes / kGiB);
    if (bytes >= 1000000 && bytes % 1000000 == 0)
        return QStringLiteral("%1 MB").arg(bytes / 1000000);
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

namespace ZipArchive {

bool matchesSpec(const QString &name, const QString &spec)
{
    const QString normal = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList patterns = spec.split(QLatin1Char('|'));
    bool any = false;
    for (QString p : patterns) {
        p = p.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (p.isEmpty())
            continue;
        any = true;
        if (p == QLatin1String("*") || p == QLatin1String("*.*"))
            return true;
        QString re;
        for (QChar c : p) {
            if (c == QLatin1Char('*'))
                re += QLatin1String(".*");
            else if (c == QLatin1Char('?'))
                re += QLatin1Char('.');
            else
                re += QRegularExpression::escape(QString(c));
        }
        const QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::DotMatchesEverythingOption);
        if (rx.match(normal).hasMatch())
            return true;
    }
    return !any;
}

QString safeMemberPath(const QString &name, QString *why)
{
    auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    QString n = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("its name is an absolute path"));
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':') && n.at(0).isLetter())
        return refuse(QStringLiteral("its name begins with a drive"));
    QStringList parts;
    for (const QString &part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("its name climbs out of the folder with \"..\""));
        for (QChar c : part)
            if (c.unicode() < 32)
                return refuse(QStringLiteral("its name holds control characters"));
        parts << part;
    }
    if (parts.isEmpty())
        return refuse(QStringLiteral("it has no name"));
    return parts.join(QLatin1Char('/'));
}

bool list(const QString &zipPath, const QString &spec, QStringList *names, QString *error,
          QString *skipped)
{
    names->clear();
    if (skipped)
        skipped->clear();
    ZipPtr z = openZip(zipPath, error);
    if (!z)
        return false;
    QStringList refused;
    for (const Entry &e : entries(z.get())) {
        if (e.directory || !matchesSpec(shownName(e), spec))
            continue;
        if (e.path.isEmpty()) {
            refused << QStringLiteral("%1 (%2)").arg(e.raw, e.why);
            continue;
        }
        names->append(e.path);
    }
    if (skipped && !refused.isEmpty())
        *skipped = QStringLiteral("Members refused for their names: %1").arg(refused.join(QLatin1String("; ")));
    return true;
}

UnpackLimits UnpackLimits::standard()
{
    UnpackLimits l;
    l.freeBytes = [](const QString &folder) -> qint64 {
        struct statvfs vfs;
        if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
            return -1;
        return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    };
    return l;
}

bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error)
{
    return unpack(zipPath, spec, target, overwrite, createTarget, unpacked, error, UnpackLimits::standard());
}

bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error, const UnpackLimits &limits)
{
    unpacked->clear();
    ZipPtr z = openZip(zipPath, error);
    if (!z)
        return false;
    auto refuse = [&](const QString &why) {
        *error = QStringLiteral("The archive %1 was not unpacked: %2").arg(zipPath, why);
        return false;
    };

    std::vector<Entry> chosen;
    QSet<QString> filePaths;
    for (const Entry &e : entries(z.get())) {
        if (e.directory || !matchesSpec(shownName(e), spec))
            continue;
        if (e.path.isEmpty())
            return refuse(QStringLiteral("the member \"%1\" is refused because %2.").arg(e.raw, e.why));
        if (filePaths.contains(e.path))
            return refuse(QStringLiteral("the member \"%1\" is in it twice.").arg(e.path));
        filePaths.insert(e.path);
        chosen.push_back(e);
    }
    // A member that is the folder of another cannot be both.
    for (const Entry &e : chosen) {
        const QStringList parts = e.path.split(QLatin1Char('/'));
        QString folder;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            folder += (i ? QStringLiteral("/") : QString()) + parts.at(i);
            if (filePaths.contains(folder))
                return refuse(QStringLiteral("the member \"%1\" is a file and the folder of \"%2\".").arg(folder, e.path));
        }
    }

    QFileInfo targetInfo(target);
    bool madeTarget = false;
    if (!targetInfo.exists()) {
        if (!createTarget || !QDir().mkpath(target)) {
            *error = QStringLiteral("The target folder %1 does not exist.").arg(target);
            return false;
        }
        madeTarget = true;
    } else if (!targetInfo.isDir()) {
        *error = QStringLiteral("The target %1 is not a folder.").arg(target);
        return false;
    }
    const QString root = QDir(target).absolutePath();

    // What lies in the target already: nothing is written when a member
    // could not be put in place.
    struct Planned {
        const Entry *entry;
        QString finalPath;
    };
    std::vector<Planned> planned;
    for (const Entry &e : chosen) {
        const QStringList parts = e.path.split(QLatin1Char('/'));
        QString folder = root;
        bool blocked = false;
        for (int i = 0; i + 1 < parts.size() && !blocked; ++i) {
            folder += QLatin1Char('/') + parts.at(i);
            if (isLink(folder))
                return refuse(QStringLiteral("the folder of \"%1\" is a link.").arg(e.path));
            QFileInfo fi(folder);
            if (fi.exists() && !fi.isDir())
                return refuse(QStringLiteral("the folder of \"%1\" is a file.").arg(e.path));
            blocked = !fi.exists();
        }
        const QString finalPath = root + QLatin1Char('/') + e.path;
        if (existsNoFollow(finalPath)) {
            if (QFileInfo(finalPath).isDir() && !isLink(finalPath))
                return refuse(QStringLiteral("%1 is a folder.").arg(finalPath));
            if (!overwrite)
                continue;
        }
        planned.push_back({&e, finalPath});
    }

    // Unpacked first into a folder of our own in the target (the same file
    // system, so that the files move into place by rename).
    QTemporaryDir stage(root + QStringLiteral("/.unzip-XXXXXX"));
    if (!stage.isValid())
        return refuse(QStringLiteral("no folder can be made in %1: %2").arg(root, stage.errorString()));
    auto cleanTarget = [&]() {
        stage.remove();
        if (madeTarget)
            QDir().rmdir(root);
    };
    auto failWith = [&](const QString &why) {
        cleanTarget();
        unpacked->clear();
        return refuse(why);
    };

    std::vector<char> buffer(1 << 16);
    qint64 written = 0;
    int serial = 0;
    std::vector<QString> staged;
    for (const Planned &p : planned) {
        const Entry &e = *p.entry;
        const QString stagedPath = stage.path() + QStringLiteral("/%1").arg(++serial);
        const QByteArray native = QFile::encodeName(stagedPath);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return failWith(QStringLiteral("no file can be written in %1: %2").arg(root, systemReason(errno)));
        struct FdCloser {
            int fd;
            ~FdCloser() { ::close(fd); }
        } closer{fd};
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(z.get(), e.index, 0));
        if (!in)
            return failWith(QStringLiteral("the member \"%1\" cannot be read: %2")
                                .arg(e.path, QString::fromUtf8(zip_strerror(z.get()))));
        zip_uint64_t total = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
            if (got < 0)
                return failWith(QStringLiteral("the member \"%1\" is damaged: %2")
                                    .arg(e.path, QString::fromUtf8(zip_file_strerror(in.get()))));
            if (got == 0)
                break;
            // The sizes an archive declares may lie: count what is written.
            if (written + got > limits.maxTotalBytes)
                return failWith(QStringLiteral("the member \"%1\" would bring what is unpacked past the limit of %2 in all.")
                                    .arg(e.path, sizeText(limits.maxTotalBytes)));
            if (limits.freeBytes) {
                const qint64 free = limits.freeBytes(stage.path());
                if (free >= 0 && free - got < limits.minFreeBytes)
                    return failWith(QStringLiteral("the member \"%1\" would leave less than %2 free on %3.")
                                        .arg(e.path, sizeText(limits.minFreeBytes), root));
            }
            const char *at = buffer.data();
            qint64 left = got;
            while (left > 0) {
                const ssize_t n = ::write(fd, at, size_t(left));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return failWith(QStringLiteral("%1 could not be written: %2")
                                        .arg(p.finalPath, systemReason(n < 0 ? errno : ENOSPC)));
                at += n;
                left -= n;
            }
            written += got;
            total += zip_uint64_t(got);
        }
        if (total != e.size)
            return failWith(QStringLiteral("the member \"%1\" is incomplete.").arg(e.path));
        if (::fsync(fd) != 0)
            return failWith(QStringLiteral("%1 could not be written: %2").arg(p.finalPath, systemReason(errno)));
        staged.push_back(stagedPath);
    }

    // Everything is on disk; move it into place. A file of the same name
    // is first set aside in the stage and comes back when a later move
    // fails, so nothing of the user's is lost before the new files stand.
    // rename() replaces a link at the destination itself, never what it
    // points to.
    std::vector<QString> madeFolders;
    struct Placed {
        QString finalPath;
        QString keptOld; // blank when there was none
    };
    std::vector<Placed> placed;
    auto rollBack = [&](const QString &why) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            ::unlink(QFile::encodeName(it->finalPath).constData());
            if (!it->keptOld.isEmpty())
                ::rename(QFile::encodeName(it->keptOld).constData(), QFile::encodeName(it->finalPath).constData());
        }
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            QDir().rmdir(*it);
        return failWith(why);
    };
    for (size_t i = 0; i < planned.size(); ++i) {
        const Planned &p = planned[i];
        const QStringList parts = p.entry->path.split(QLatin1Char('/'));
        QString folder = root;
        for (int k = 0; k + 1 < parts.size(); ++k) {
            folder += QLatin1Char('/') + parts.at(k);
            if (!existsNoFollow(folder)) {
                if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
                    return rollBack(QStringLiteral("the folder %1 cannot be made: %2").arg(folder, systemReason(errno)));
                madeFolders.push_back(folder);
            }
        }
        Placed done{p.finalPath, QString()};
        const QByteArray finalNative = QFile::encodeName(p.finalPath);
        if (existsNoFollow(p.finalPath)) {
            done.keptOld = stage.path() + QStringLiteral("/old-%1").arg(i + 1);
            if (::rename(finalNative.constData(), QFile::encodeName(done.keptOld).constData()) != 0)
                return rollBack(QStringLiteral("%1 could not be replaced: %2").arg(p.finalPath, systemReason(errno)));
        }
        if (::rename(QFile::encodeName(staged[i]).constData(), finalNative.constData()) != 0) {
            const int err = errno;
            if (!done.keptOld.isEmpty())
                ::rename(QFile::encodeName(done.keptOld).constData(), finalNative.constData());
            return rollBack(QStringLiteral("%1 could not be replaced: %2").arg(p.finalPath, systemReason(err)));
        }
        placed.push_back(done);
    }
    stage.remove();
    for (const Planned &p : planned)
        unpacked->append(p.entry->path);
    return true;
}

} // namespace ZipArchive
