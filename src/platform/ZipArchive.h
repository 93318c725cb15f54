#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Listing and unpacking zip archives with libzip. Member names are taken
// as paths inside the target folder only: a member that is absolute, climbs
// out with "..", or is a link or a device is refused, and nothing is ever
// written, replaced or changed outside the target folder.
namespace ZipArchive {

// True when name matches one of the "|"-separated patterns of spec ("*"
// and "?" wildcards, "*" crossing folders, case ignored). A blank spec,
// "*" and "*.*" match everything.
bool matchesSpec(const QString &name, const QString &spec);

// The member name as a relative path with "/" between folders ("\" counts
// as a separator, "." parts dropped), or blank with the reason when it
// would leave its folder.
QString safeMemberPath(const QString &name, QString *why = nullptr);

// The names of the file members that match spec, in archive order. False
// with a reason when the archive cannot be read; members that cannot be
// unpacked safely are left out and named in *skipped.
bool list(const QString &zipPath, const QString &spec, QStringList *names, QString *error,
          QString *skipped = nullptr);

// Unpacks the file members that match spec into target, keeping their
// folders. Existing files are replaced only when overwrite is set
// (otherwise they are left and not counted). Either every selected member
// is unpacked or none: on failure the files of this call are removed and
// existing files keep their contents. Unpacked files are plain files
// readable by all and writable by the owner.
// Members are counted as they are written (the sizes an archive declares
// may lie); the unpacking stops, and what it wrote is removed, when it
// would leave less than minFreeBytes free on the target or write more than
// maxTotalBytes in all.
struct UnpackLimits {
    qint64 minFreeBytes = 100 * 1000 * 1000;
    qint64 maxTotalBytes = qint64(4) << 30;
    // Free bytes on the file system of a folder, -1 when unknown.
    std::function<qint64(const QString &folder)> freeBytes;
    static UnpackLimits standard(); // the numbers above, the free space as the system tells it
};

// Files are unpacked into a folder of their own in the target first, then
// moved into place; a file they replace is set aside until all stand.
bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error);
bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error, const UnpackLimits &limits);

} // namespace ZipArchive
