#include "import/MailDatReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = 1 << 20;

bool blankLine(const char *p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\r' && p[i] != '\t' && p[i] != '\x1a')
            return false;
    return true;
}
} // namespace

MailDatReader::~MailDatReader()
{
    close();
}

void MailDatReader::setError(int err)
{
    error_ = QString::fromStdString(std::system_category().message(err));
}

bool MailDatReader::open(const QString &path, int recordLength)
{
    close();
    path_ = path;
    error_.clear();
    failed_ = false;
    endsInsideRecord_ = false;
    record_.assign(static_cast<size_t>(recordLength > 0 ? recordLength : 0), ' ');
    const QByteArray native = path.toLocal8Bit();
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        setError(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = st.st_size;
    buf_.resize(kBufferSize);
    pos_ = end_ = 0;
    eof_ = false;
    consumed_ = 0;
    return true;
}

void MailDatReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = end_ = 0;
    eof_ = false;
    line_.clear();
}

bool MailDatReader::rewind()
{
    failed_ = false;
    if (fd_ < 0) {
        error_ = QStringLiteral("File not open");
        return false;
    }
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
        setError(errno);
        return false;
    }
    pos_ = end_ = 0;
    eof_ = false;
    consumed_ = 0;
    endsInsideRecord_ = false;
    line_.clear();
    return true;
}

bool MailDatReader::fill()
{
    if (eof_)
        return false;
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(errno);
            failed_ = true;
            eof_ = true;
            return false;
        }
        pos_ = 0;
        end_ = static_cast<size_t>(n);
        if (n == 0)
            eof_ = true;
        return n > 0;
    }
}

// A line longer than the record is cut anyway; keep no more of it, but
// count the CRs of what is dropped.
void MailDatReader::appendCapped(const char *p, size_t n)
{
    const size_t cap = record_.size() + 1;
    const size_t keep = line_.size() < cap ? std::min(n, cap - line_.size()) : 0;
    line_.append(p, keep);
    const char *end = p + n;
    for (const char *q = p + keep; (q = static_cast<const char *>(std::memchr(q, '\r', size_t(end - q)))); ++q)
        ++droppedCrs_;
    if (!droppedText_ && !blankLine(p + keep, n - keep))
        droppedText_ = true;
    if (n > 0)
        lastByte_ = p[n - 1];
}

bool MailDatReader::readLine(const char *&p, size_t &n)
{
    line_.clear();
    lineBytes_ = 0;
    droppedCrs_ = 0;
    droppedText_ = false;
    lastByte_ = 0;
    bool spans = false;
    for (;;) {
        if (pos_ >= end_ && !fill()) {
            if (failed_ || !spans)
                return false;
            lineEndsInLf_ = false;
            p = line_.data(); // a last line without terminator
            n = line_.size();
            return true;
        }
        const char *start = buf_.data() + pos_;
        const size_t avail = end_ - pos_;
        const void *nl = std::memchr(start, '\n', avail);
        if (!nl) {
            appendCapped(start, avail);
            lineBytes_ += avail;
            consumed_ += static_cast<int64_t>(avail);
            pos_ = end_;
            spans = true;
            continue;
        }
        const size_t len = static_cast<size_t>(static_cast<const char *>(nl) - start);
        lineBytes_ += len;
        consumed_ += static_cast<int64_t>(len + 1);
        pos_ += len + 1;
        lineEndsInLf_ = true;
        if (spans) {
            appendCapped(start, len);
            p = line_.data();
            n = line_.size();
        } else {
            p = start;
            n = len;
        }
        return true;
    }
}

bool MailDatReader::next()
{
    if (fd_ < 0 || failed_)
        return false;
    const char *p = nullptr;
    size_t n = 0;
    while (readLine(p, n)) {
        const size_t width = record_.size();
        // Checked before the blank test: a long line is a fault even when
        // its first record's worth of bytes is blank.
        if (lineBytes_ > 2 * width + 1) {
            error_ = QStringLiteral("(a line is longer than two records: the file's line breaks are missing)");
            failed_ = true;
            return false;
        }
        // n covers the whole line unless it was cut at the buffer's cap.
        const bool whole = n == lineBytes_;
        const bool endsInCr = whole ? n > 0 && p[n - 1] == '\r' : lastByte_ == '\r';
        if (endsInCr) {
            if (whole)
                --n;
            // A last line ending in a lone CR: the file's lines end in CR only.
            if (!lineEndsInLf_ && ((n > 0 && !blankLine(p, n)) || (!whole && droppedText_))) {
                failCrOnly();
                return false;
            }
        }
        if (std::memchr(p, '\r', n) || (!whole && droppedCrs_ > (endsInCr ? 1u : 0u))) {
            failCrOnly();
            return false;
        }
        if (blankLine(p, std::min(n, width)))
            continue; // a record that would read all blank
        endsInsideRecord_ = !lineEndsInLf_ && n < width;
        if (n >= width) {
            std::memcpy(record_.data(), p, width);
        } else {
            std::memcpy(record_.data(), p, n);
            std::memset(record_.data() + n, ' ', width - n);
        }
        return true;
    }
    return false;
}

void MailDatReader::failCrOnly()
{
    error_ = QStringLiteral("(a line ends in a carriage return alone: the file's line breaks are missing)");
    failed_ = true;
}
