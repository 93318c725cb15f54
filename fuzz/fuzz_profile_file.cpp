// The profile reader on any bytes: the file is read, listed, and written
// three times with the same entry. The entry reads back, and once the first
// write has put the file in the writer's own layout (blank lines between
// sections) the same write leaves it as it is: nothing multiplies.
#include "FuzzSupport.h"
#include "platform/ProfileFile.h"

#include <QFile>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path =
        fuzz::writeScratch(QStringLiteral("tagtco.ini"), reinterpret_cast<const char *>(data), size);
    const QString section = QStringLiteral("Fuzz Section");
    const QString key = QStringLiteral("Last File");
    const QString value = QStringLiteral("C:\\JOBS\\JOB.HDR");
    {
        ProfileFile p(path);
        for (const QString &s : p.sections())
            for (const QString &k : p.keys(s))
                p.get(s, k);
        fuzz::check(p.put(section, key, value), "a write failed");
        fuzz::check(p.get(section, key) == value, "a written entry does not read back");
    }
    QStringList sections;
    {
        ProfileFile p(path);
        fuzz::check(p.get(section, key) == value, "a written entry does not read back from the file");
        sections = p.sections();
        fuzz::check(p.put(section, key, value), "a second write failed");
    }
    const QByteArray twice = contents(path);
    {
        ProfileFile p(path);
        fuzz::check(p.sections() == sections, "the sections differ after a write");
        fuzz::check(p.put(section, key, value), "a third write failed");
    }
    const QByteArray thrice = contents(path);
    fuzz::check(twice == thrice, "the same write changed the file again",
                QString::number(twice.size()) + QStringLiteral(" bytes became ") + QString::number(thrice.size()));
    {
        ProfileFile p(path);
        fuzz::check(p.remove(section, key), "a removal failed");
        fuzz::check(!p.contains(section, key), "a removed entry is still there");
    }
    fuzz::check(!ProfileFile(path).contains(section, key), "a removed entry is back from the file");
    return 0;
}
