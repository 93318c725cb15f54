#pragma once
#include <QString>
#include <QStringList>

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
bool unpack(const QString &zipPath, const QString &spec, const QString &target, bool overwrite,
            bool createTarget, QStringList *unpacked, QString *error);

} // namespace ZipArchive
