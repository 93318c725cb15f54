#include "common/ZipBuilding.h"

#include <QFile>

#include <zip.h>

#include <sys/stat.h>

bool writeZip(const QString &path, const std::vector<ZipMember> &members)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const ZipMember &m : members) {
        const QByteArray name = m.name.toUtf8();
        zip_int64_t index = -1;
        if (m.kind == ZipMember::Folder) {
            index = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip frees the copy once the archive is written.
            void *copy = malloc(size_t(std::max<qsizetype>(1, m.data.size())));
            memcpy(copy, m.data.constData(), size_t(m.data.size()));
            zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(m.data.size()), 1);
            if (!src) {
                free(copy);
                zip_discard(z);
                return false;
            }
            index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(src);
        }
        if (index < 0) {
            zip_discard(z);
            return false;
        }
        if (m.kind == ZipMember::Link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    return zip_close(z) == 0;
}
