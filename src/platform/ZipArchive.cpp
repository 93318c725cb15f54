#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <zip.h>

#include <sys/stat.h>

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
        *skipped = QStringLiteral("Members left out: %1").arg(refused.join(QLatin1String("; ")));
    return true;
}

bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error)
{
    unpacked->clear();
    ZipPtr z = openZip(zipPath, error);
    if (!z)
        return false;

    std::vector<Entry> chosen;
    for (const Entry &e : entries(z.get())) {
        if (e.directory || !matchesSpec(shownName(e), spec))
            continue;
        if (e.path.isEmpty()) {
            *error = QStringLiteral("The archive %1 was not unpacked: the member \"%2\" is refused because %3.")
                         .arg(zipPath, e.raw, e.why);
            return false;
        }
        chosen.push_back(e);
    }

    QFileInfo targetInfo(target);
    if (!targetInfo.exists()) {
        if (!createTarget || !QDir().mkpath(target)) {
            *error = QStringLiteral("The target folder %1 does not exist.").arg(target);
            return false;
        }
    } else if (!targetInfo.isDir()) {
        *error = QStringLiteral("The target %1 is not a folder.").arg(target);
        return false;
    }
    const QString root = QDir(target).absolutePath();

    std::vector<QString> madeFolders;
    struct Pending {
        std::unique_ptr<QTemporaryFile> file;
        QString finalPath;
        QString name;
    };
    std::vector<Pending> pending;

    auto undo = [&]() {
        pending.clear();  // temporary files remove themselves
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it)
            QDir().rmdir(*it);
    };
    auto failWith = [&](const QString &why) {
        undo();
        unpacked->clear();
        *error = QStringLiteral("The archive %1 was not unpacked: %2").arg(zipPath, why);
        return false;
    };

    std::vector<char> buffer(1 << 16);
    for (const Entry &e : chosen) {
        const QStringList parts = e.path.split(QLatin1Char('/'));
        QString folder = root;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            folder += QLatin1Char('/') + parts.at(i);
            if (isLink(folder))
                return failWith(QStringLiteral("the folder of \"%1\" is a link.").arg(e.path));
            QFileInfo fi(folder);
            if (fi.exists() && !fi.isDir())
                return failWith(QStringLiteral("the folder of \"%1\" is a file.").arg(e.path));
            if (!fi.exists()) {
                if (!QDir().mkdir(folder))
                    return failWith(QStringLiteral("the folder %1 cannot be made.").arg(folder));
                madeFolders.push_back(folder);
            }
        }
        const QString finalPath = root + QLatin1Char('/') + e.path;
        if (existsNoFollow(finalPath)) {
            if (QFileInfo(finalPath).isDir() && !isLink(finalPath))
                return failWith(QStringLiteral("%1 is a folder.").arg(finalPath));
            if (!overwrite)
                continue;
        }

        auto tmp = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.unzip-XXXXXX"));
        if (!tmp->open())
            return failWith(QStringLiteral("no file can be written in %1: %2").arg(folder, tmp->errorString()));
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
            if (tmp->write(buffer.data(), got) != got)
                return failWith(QStringLiteral("%1 could not be written: %2").arg(finalPath, tmp->errorString()));
            total += zip_uint64_t(got);
        }
        if (total != e.size)
            return failWith(QStringLiteral("the member \"%1\" is incomplete.").arg(e.path));
        if (!tmp->flush())
            return failWith(QStringLiteral("%1 could not be written: %2").arg(finalPath, tmp->errorString()));
        tmp->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
        pending.push_back({std::move(tmp), finalPath, e.path});
    }

    // Everything read; put the files in place. rename() replaces a link at
    // the destination itself, never what it points to.
    for (Pending &p : pending) {
        p.file->close();
        if (::rename(QFile::encodeName(p.file->fileName()).constData(),
                     QFile::encodeName(p.finalPath).constData())
            != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            return failWith(QStringLiteral("%1 could not be replaced: %2").arg(p.finalPath, why));
        }
        p.file->setAutoRemove(false);
        unpacked->append(p.name);
    }
    return true;
}

} // namespace ZipArchive
