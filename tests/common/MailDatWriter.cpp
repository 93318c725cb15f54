#include "common/MailDatWriter.h"

#include <QFile>

MailDatRecord::MailDatRecord(int length) : data_(length, ' ') {}

MailDatRecord &MailDatRecord::put(int from, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const qsizetype at = from - 1 + static_cast<qsizetype>(i);
        if (at >= 0 && at < data_.size())
            data_[at] = text[i];
    }
    return *this;
}

MailDatRecord &MailDatRecord::put(int from, const QString &text)
{
    const QByteArray b = text.toLatin1();
    return put(from, std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

MailDatRecord &MailDatRecord::put(int from, int to, std::string_view text)
{
    const int width = to - from + 1;
    std::string padded(text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(width))));
    padded.resize(static_cast<size_t>(width), ' ');
    return put(from, std::string_view(padded));
}

MailDatRecord &MailDatRecord::put(int from, int to, const QString &text)
{
    const QByteArray b = text.toLatin1();
    return put(from, to, std::string_view(b.constData(), static_cast<size_t>(b.size())));
}

QByteArray MailDatRecord::bytes(bool trimmed) const
{
    if (!trimmed)
        return data_;
    qsizetype n = data_.size();
    while (n > 0 && data_[n - 1] == ' ')
        --n;
    return data_.left(n);
}

bool writeMailDatFile(const QString &path, const QList<QByteArray> &records, LineEnd end)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray eol = end == LineEnd::CRLF ? QByteArray("\r\n") : QByteArray("\n");
    for (const QByteArray &r : records) {
        if (f.write(r) != r.size() || f.write(eol) != eol.size())
            return false;
    }
    return f.flush();
}

MailDatRecord mailDatHeaderRecord(std::string_view version, std::string_view jobId, char status)
{
    MailDatRecord r(2000);
    r.put(1, 8, jobId).put(9, 12, version);
    const char s[2] = {status, 0};
    static const char *withStatus17[] = {"02-1", "02-2", "05-1", "05-2", "07-1", "08-1", "08-2", "09-1",
                                         "11-1", "11-2", "12-1", "12-2", "13-1", "14-1", "14-2", "15-1",
                                         "17-1", "17-2", "18-1", "19-1", "21-1", "22-1", "23-1"};
    for (const char *v : withStatus17)
        if (version == v)
            r.put(17, std::string_view(s, 1));
    if (version == "00-1")
        r.put(382, std::string_view(s, 1));
    return r;
}
