/*
 * Gives the process one temporary folder, made when scratch() is first called; the writing and
 * emptying functions get their path through it. The folder object and its path are function-local
 * statics. A folder or file that cannot be made ends the process in broken().
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {
std::unique_ptr<QTemporaryDir> &dir()
{
    static std::unique_ptr<QTemporaryDir> d;
    return d;
}
} // namespace

const QString &scratch()
{
    static QString path;
    if (path.isEmpty()) {
        dir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/crateline-fuzz-XXXXXX"));
        if (!dir()->isValid())
            broken("no scratch folder", dir()->errorString());
        path = dir()->path();
        // Registered after dir() has built its static, so it runs before that static is destroyed.
        // An abort skips it and leaves the folder behind.
        std::atexit([] { dir().reset(); });
    }
    return path;
}

void clearScratch()
{
    QDir d(scratch());
    for (const QFileInfo &fi : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir() follows links, so a link to a folder is removed as a file and its target keeps
        // its contents.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

QString writeScratch(const QString &name, const char *data, size_t size)
{
    const QString path = scratch() + QLatin1Char('/') + name;
    // A name such as "a/b.txt" needs folder "a" first, since open() creates no folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, qint64(size)) != qint64(size))
        broken("cannot write a scratch file", path);
    return path;
}

void broken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "broken: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
