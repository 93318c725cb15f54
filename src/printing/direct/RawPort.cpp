/*
 * Writes one piece of data to a device or file in a single open, write and close, and can test
 * beforehand whether the target would open. Both functions clip the target and treat a missing
 * device alike, so the test and the write follow the same rules.
 */
#include "printing/direct/RawPort.h"

#include "platform/Text.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QString reason(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

QByteArray clipBytes(const QByteArray &data)
{
    qsizetype n = data.size();
    while (n > 0 && data.at(n - 1) == ' ')
        --n;
    return data.left(n);
}

// A device that is not there (a printer unplugged) must not become a file.
bool isDevicePath(const QByteArray &path)
{
    return path.startsWith("/dev/") && !path.startsWith("/dev/shm/");
}

} // namespace

bool RawTargetWritable(const QString &target, QString *why)
{
    const QByteArray path = text::clip(target).toLocal8Bit();
    // O_NONBLOCK keeps the test from waiting on a device that is not ready, and without O_CREAT
    // the test leaves no empty file behind.
    int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    int err = errno;
    if (err == ENOENT && !isDevicePath(path)) {
        // a file still to be made: its folder must take it
        const QByteArray folder = QFileInfo(QString::fromLocal8Bit(path)).absolutePath().toLocal8Bit();
        if (::access(folder.constData(), W_OK | X_OK) == 0)
            return true;
        err = errno;
    }
    if (why)
        *why = reason(err);
    return false;
}

int WriteRawToPort(const QString &target, const QByteArray &dataIn, bool lineEnd, QString *why)
{
    const QByteArray path = text::clip(target).toLocal8Bit();
    QByteArray data = clipBytes(dataIn);
    // Trailing blanks are already gone, so "AB  " goes out as "AB" plus the line end, and blank
    // data as a line end alone. A lone form feed stays a single byte.
    if (lineEnd && data != QByteArray(1, '\f'))
        data += "\r\n";
    int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && !isDevicePath(path))
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT, 0644);
    if (fd < 0) {
        if (why)
            *why = reason(errno);
        return RawWrite::CannotOpen;
    }
    struct stat st {};
    // Only regular files are moved to their end; devices such as printer ports cannot be
    // positioned.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_END) < 0) {
        if (why)
            *why = reason(errno);
        ::close(fd);
        return RawWrite::CannotPosition;
    }
    qsizetype done = 0;
    // A write may take only part of the data: if 4 of 10 bytes go out, the next pass offers the
    // other 6. An interrupted call is simply repeated.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (why)
                *why = n < 0 ? reason(errno) : QStringLiteral("%1 of %2 bytes written").arg(done).arg(data.size());
            ::close(fd);
            return RawWrite::ShortWrite;
        }
        done += n;
    }
    // The system may report a failed write only on closing, so this result counts as well.
    if (::close(fd) != 0) {
        if (why)
            *why = reason(errno);
        return RawWrite::CloseFailed;
    }
    return RawWrite::Written;
}
