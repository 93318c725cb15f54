#include "import/MailDatFiles.h"

#include "core/support/Messages.h"
#include "import/HeaderImport.h"
#include "import/MailDatVersions.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr std::array<int, kMailDatFileCount> kLengths = {2000, 411, 90, 852, 130, 352};
constexpr std::array<const char *, kMailDatFileCount> kExtensions = {"HDR", "SEG", "CQT", "CSM", "MPU", "CLR"};

const QString kTitle = QStringLiteral("Process Error");

// The header path up to and including the dot of its extension: the last
// ".HDR" of the file name, else its last dot.
QString baseOf(const QString &headerPath)
{
    const qsizetype slash = headerPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype nameStart = slash + 1;
    qsizetype hdr = headerPath.lastIndexOf(QLatin1String(".HDR"), -1, Qt::CaseInsensitive);
    if (hdr >= nameStart)
        return headerPath.left(hdr + 1);
    const qsizetype dot = headerPath.lastIndexOf(QLatin1Char('.'));
    if (dot >= nameStart)
        return headerPath.left(dot + 1);
    return headerPath + QLatin1Char('.');
}

} // namespace

int mailDatRecordLength(MailDatFile f)
{
    return kLengths[static_cast<size_t>(f)];
}

const char *mailDatExtension(MailDatFile f)
{
    return kExtensions[static_cast<size_t>(f)];
}

QString mailDatSiblingName(const QString &headerPath, const char *ext)
{
    const QString base = baseOf(headerPath);
    const QString wanted = base + QLatin1String(ext);
    if (QFileInfo::exists(wanted))
        return wanted;
    const QFileInfo fi(wanted);
    const QDir dir = fi.dir();
    const QString wantedName = fi.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QString best;
    for (const QString &e : entries) {
        if (e.compare(wantedName, Qt::CaseInsensitive) != 0)
            continue;
        // Prefer the one whose name before the extension is spelt as the header's.
        if (best.isEmpty() || e.startsWith(fi.completeBaseName()))
            best = e;
    }
    return best.isEmpty() ? wanted : dir.filePath(best);
}

void MailDatFiles::SetMailDatFileNames(const QString &headerPath)
{
    CloseMailDatFiles();
    names_[idx(MailDatFile::HDR)] = headerPath;
    for (MailDatFile f : {MailDatFile::SEG, MailDatFile::CQT, MailDatFile::CSM, MailDatFile::MPU, MailDatFile::CLR})
        names_[idx(f)] = mailDatSiblingName(headerPath, mailDatExtension(f));
}

std::string_view MailDatFiles::headerVersion() const
{
    return std::string_view(firstHeader_).substr(std::min<size_t>(8, firstHeader_.size()), 4);
}

bool MailDatFiles::OpenMailDatFiles(Messages &messages)
{
    auto fail = [&](const QString &text) {
        messages.show(text, kTitle, Msg::Icon::Exclamation, Msg::Ok, Msg::Ok);
        return false;
    };
    auto openOne = [&](MailDatFile f) {
        MailDatReader &r = reader(f);
        if (!r.open(name(f), mailDatRecordLength(f)))
            return false;
        bytes_[idx(f)] = r.size();
        return true;
    };
    auto readFirst = [&](MailDatFile f) {
        MailDatReader &r = reader(f);
        return r.rewind() && r.next();
    };
    auto readError = [&](MailDatFile f) {
        const MailDatReader &r = reader(f);
        return r.failed() || !r.isOpen() ? r.errorString() : QStringLiteral("Record not available");
    };

    firstHeader_.clear();
    if (!openOne(MailDatFile::HDR))
        return fail(QStringLiteral("Error opening Mail.Dat file ") + reader(MailDatFile::HDR).errorString()
                    + QLatin1Char(' ') + name(MailDatFile::HDR));
    if (!readFirst(MailDatFile::HDR))
        return fail(QStringLiteral("Error reading header file record ") + readError(MailDatFile::HDR)
                    + QLatin1Char(' ') + name(MailDatFile::HDR));
    firstHeader_.assign(reader(MailDatFile::HDR).record());
    for (MailDatFile f : {MailDatFile::SEG, MailDatFile::CSM})
        if (!openOne(f))
            return fail(QStringLiteral("Error opening Mail.Dat file ") + reader(f).errorString() + QLatin1Char(' ')
                        + name(f));
    const bool old = IsOldMailDatVersion(headerVersion());
    if (old && !openOne(MailDatFile::CLR))
        return fail(QStringLiteral("Error opening mail container label file ")
                    + reader(MailDatFile::CLR).errorString().trimmed() + QLatin1Char(' ') + name(MailDatFile::CLR));
    if (!readFirst(MailDatFile::SEG))
        return fail(QStringLiteral("Error reading segment file record ") + readError(MailDatFile::SEG)
                    + QLatin1Char(' ') + name(MailDatFile::SEG));
    if (!readFirst(MailDatFile::CSM))
        return fail(QStringLiteral("Error reading container summary file ") + readError(MailDatFile::CSM)
                    + QLatin1Char(' ') + name(MailDatFile::CSM));
    if (old && !readFirst(MailDatFile::CLR))
        return fail(QStringLiteral("Error reading mail container label file record ")
                    + readError(MailDatFile::CLR).trimmed() + QLatin1Char(' ') + name(MailDatFile::CLR).trimmed()
                    + QStringLiteral(" This file is required for import type selected"));
    return true;
}

bool MailDatFiles::ensureOpen(MailDatFile f, QString *message)
{
    MailDatReader &r = reader(f);
    if (r.isOpen())
        return true;
    const bool label = f == MailDatFile::CLR;
    if (!r.open(name(f), mailDatRecordLength(f))) {
        if (message)
            *message = (label ? QStringLiteral("Error opening mail container label file ")
                              : QStringLiteral("Error opening Mail.Dat file "))
                       + r.errorString() + QLatin1Char(' ') + name(f)
                       + (label ? QStringLiteral(" This file is required for import type selected") : QString());
        return false;
    }
    bytes_[idx(f)] = r.size();
    if (!(r.rewind() && r.next())) {
        if (message)
            *message = (label ? QStringLiteral("Error reading mail container label file record ")
                              : QStringLiteral("Error reading Mail.Dat file "))
                       + (r.failed() ? r.errorString() : QStringLiteral("Record not available")) + QLatin1Char(' ')
                       + name(f) + (label ? QStringLiteral(" This file is required for import type selected") : QString());
        r.close();
        return false;
    }
    return true;
}

namespace {
// Records of a file as the stages would read them; -1 when it cannot be
// read through. *cut: the file ends inside a record.
int64_t countRecords(const QString &path, int length, bool *cut, const MailDatFiles::RecordVisitor &visit = {})
{
    *cut = false;
    MailDatReader r;
    if (!r.open(path, length))
        return -1;
    int64_t n = 0;
    while (r.next()) {
        ++n;
        if (visit)
            visit(r.record());
    }
    *cut = r.endsInsideRecord();
    return r.failed() ? -1 : n;
}
} // namespace

std::string MailDatFiles::lastHeaderRecord() const
{
    MailDatReader hdr;
    std::string last;
    if (hdr.open(name(MailDatFile::HDR), mailDatRecordLength(MailDatFile::HDR)))
        while (hdr.next())
            last.assign(hdr.record());
    return last;
}

bool MailDatFiles::recordCountsAccepted(Messages &messages, const RecordVisitor &csmRecord, bool *csmReadThrough)
{
    if (csmReadThrough)
        *csmReadThrough = false;
    // The header record the header stage keeps: the last one stored, else the last one read.
    MailDatReader hdr;
    if (!hdr.open(name(MailDatFile::HDR), mailDatRecordLength(MailDatFile::HDR)))
        return true; // the header stage reports it
    std::string last;
    std::string lastStored;
    mheader scratch;
    while (hdr.next()) {
        last.assign(hdr.record());
        if (readHeaderRecord(hdr.record(), scratch))
            lastStored = last;
    }
    const bool headerCut = hdr.endsInsideRecord();
    const std::string &record = lastStored.empty() ? last : lastStored;
    if (record.empty())
        return true;
    const HeaderRecordCounts counts = headerRecordCounts(record);
    const bool old = IsOldMailDatVersion(std::string_view(record).substr(8, 4));

    QStringList differences;
    auto cutShort = [&](MailDatFile f) {
        differences << QStringLiteral("%1: the file ends inside a record.").arg(name(f).trimmed());
    };
    if (headerCut)
        cutShort(MailDatFile::HDR);
    auto check = [&](MailDatFile f, int64_t given) {
        bool cut = false;
        const bool csm = f == MailDatFile::CSM;
        const int64_t read = countRecords(name(f), mailDatRecordLength(f), &cut, csm ? csmRecord : RecordVisitor());
        if (csm && csmReadThrough)
            *csmReadThrough = read >= 0;
        if (cut)
            cutShort(f);
        if (given >= 0 && read >= 0 && read != given)
            differences << QStringLiteral("%1: the header gives %2 records, %3 were read.")
                               .arg(name(f).trimmed())
                               .arg(given)
                               .arg(read);
    };
    check(MailDatFile::SEG, counts.segment);
    check(MailDatFile::CSM, counts.containerSummary);
    if (old)
        check(MailDatFile::CLR, counts.containerLabel);
    if (differences.isEmpty())
        return true;
    const QString text = QStringLiteral("The Mail.Dat files of %1 look incomplete:|")
                             .arg(name(MailDatFile::HDR).trimmed())
                         + differences.join(QLatin1Char('|'))
                         + QStringLiteral("||A file may be cut short: the job would lack its records. Import it anyway?");
    return messages.show(text, QStringLiteral("Warning"), Msg::Icon::Exclamation, Msg::Ok | Msg::Cancel, Msg::Cancel)
           == Msg::Ok;
}

void MailDatFiles::CloseMailDatFiles()
{
    for (MailDatReader &r : readers_)
        r.close();
}
