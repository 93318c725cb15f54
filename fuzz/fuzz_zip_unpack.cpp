// Zip unpacking on any bytes, into a folder that holds files of the user's
// own ("b" and "a/c"), once keeping and once replacing existing files.
// A failed unpacking leaves the folder as it was; one that went through
// adds or replaces exactly the files it names and leaves nothing else.
#include "FuzzSupport.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

// Every entry below root: a file by its bytes, a folder as "/", a link by
// its target.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = base.relativeFilePath(path);
        if (fi.isSymLink()) {
            out.insert(rel, "-> " + fi.symLinkTarget().toUtf8());
        } else if (fi.isDir()) {
            out.insert(rel, "/");
        } else {
            QFile f(path);
            out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
        }
    }
    return out;
}

QString describe(const QMap<QString, QByteArray> &tree)
{
    QStringList out;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        out << it.key() + QStringLiteral(" (%1)").arg(it.value().size());
    return out.join(QLatin1String(", "));
}

void unpackOnce(const QString &zip, const QStringList &listed, bool overwrite)
{
    const QString target = fuzz::scratch() + (overwrite ? QStringLiteral("/replace") : QStringLiteral("/keep"));
    QDir(target).removeRecursively();
    fuzz::writeScratch(QFileInfo(target).fileName() + QStringLiteral("/b"), QByteArray("own b"));
    fuzz::writeScratch(QFileInfo(target).fileName() + QStringLiteral("/a/c"), QByteArray("own a/c"));
    const QMap<QString, QByteArray> before = snapshot(target);

    ZipArchive::UnpackLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.minFreeBytes = 0;
    limits.freeBytes = [](const QString &) { return qint64(1) << 40; };
    QStringList unpacked;
    QString error;
    const bool ok = ZipArchive::unpack(zip, QStringLiteral("*"), target, overwrite, false, &unpacked, &error, limits);
    const QMap<QString, QByteArray> after = snapshot(target);
    if (!ok) {
        fuzz::check(!error.isEmpty(), "a failed unpacking without a reason");
        fuzz::check(unpacked.isEmpty(), "a failed unpacking names files");
        fuzz::check(after == before, "a failed unpacking changed the folder",
                    describe(before) + QStringLiteral(" became ") + describe(after));
        return;
    }
    const QSet<QString> named(unpacked.cbegin(), unpacked.cend());
    fuzz::check(named.size() == unpacked.size(), "a file unpacked twice");
    for (const QString &name : unpacked) {
        fuzz::check(listed.contains(name), "an unpacked file the listing does not hold", name);
        fuzz::check(after.contains(name) && after.value(name) != "/" && !after.value(name).startsWith("-> "),
                    "an unpacked file that is not a file", name);
        if (!overwrite)
            fuzz::check(!before.contains(name), "an existing file replaced without overwrite", name);
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (named.contains(it.key()))
            continue;
        if (before.contains(it.key())) {
            fuzz::check(before.value(it.key()) == it.value(), "a file of the user's changed", it.key());
            continue;
        }
        // Only the folders of unpacked files are new.
        bool folderOfOne = it.value() == "/";
        if (folderOfOne) {
            folderOfOne = false;
            for (const QString &name : unpacked)
                folderOfOne = folderOfOne || name.startsWith(it.key() + QLatin1Char('/'));
        }
        fuzz::check(folderOfOne, "an entry left behind", it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        fuzz::check(after.contains(it.key()), "a file of the user's removed", it.key());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString zip = fuzz::writeScratch(QStringLiteral("in.zip"), reinterpret_cast<const char *>(data), size);
    QStringList listed;
    QString error, skipped;
    if (!ZipArchive::list(zip, QStringLiteral("*"), &listed, &error, &skipped))
        fuzz::check(!error.isEmpty(), "an unreadable archive without a reason");
    for (const QString &name : listed)
        fuzz::check(!name.isEmpty() && ZipArchive::safeMemberPath(name) == name, "a listed name that is not safe", name);
    unpackOnce(zip, listed, false);
    unpackOnce(zip, listed, true);
    return 0;
}
