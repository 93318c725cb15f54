#include "common/MountSandbox.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString &unavailable()
{
    static QString why = QStringLiteral("the mount namespace was not entered");
    return why;
}

QString reason(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

} // namespace

bool enterMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            unavailable() = reason("no mount namespace of its own (unshare)");
            return false;
        }
    } else {
        // As another user: a user namespace in which the user is root.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            unavailable() = reason("no user and mount namespace of its own (unshare)");
            return false;
        }
        if (!writeAll("/proc/self/setgroups", "deny")
            || !writeAll("/proc/self/uid_map", QByteArray::number(0) + ' ' + QByteArray::number(uid) + " 1")
            || !writeAll("/proc/self/gid_map", QByteArray::number(0) + ' ' + QByteArray::number(gid) + " 1")) {
            unavailable() = reason("the user namespace cannot be mapped");
            return false;
        }
    }
    // Mounts made here stay here.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        unavailable() = reason("the mounts cannot be made private");
        return false;
    }
    unavailable().clear();
    return true;
}

QString mountsUnavailable()
{
    return unavailable();
}

ScopedMount ScopedMount::tmpfs(const QString &folder, qint64 bytes)
{
    ScopedMount m;
    if (!unavailable().isEmpty()) {
        m.why_ = QStringLiteral("no mounts here: ") + unavailable();
        return m;
    }
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        m.why_ = QStringLiteral("no tmpfs can be mounted here: ") + reason("mount");
        return m;
    }
    m.folder_ = folder;
    return m;
}

ScopedMount ScopedMount::readOnly(const QString &folder)
{
    ScopedMount m;
    if (!unavailable().isEmpty()) {
        m.why_ = QStringLiteral("no mounts here: ") + unavailable();
        return m;
    }
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m.why_ = QStringLiteral("no folder can be bound here: ") + reason("mount");
        return m;
    }
    m.folder_ = folder;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        m.why_ = QStringLiteral("a bound folder cannot be made read-only here: ") + reason("mount");
    return m;
}

ScopedMount::ScopedMount(ScopedMount &&o) noexcept : folder_(std::move(o.folder_)), why_(std::move(o.why_))
{
    o.folder_.clear();
}

ScopedMount::~ScopedMount()
{
    if (!folder_.isEmpty())
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

qint64 freeBytesOn(const QString &folder)
{
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
        return -1;
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

bool fillFileSystem(const QString &folder, const QString &name, qint64 leave)
{
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(4096, 'x');
    for (;;) {
        const qint64 free = freeBytesOn(folder);
        if (free < 0)
            return false;
        if (free <= leave)
            return true;
        const qint64 n = std::min<qint64>(block.size(), free - leave);
        if (f.write(block.constData(), n) != n || !f.flush())
            return freeBytesOn(folder) <= leave;
    }
}
