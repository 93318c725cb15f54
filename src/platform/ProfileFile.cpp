#include "platform/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>

#include <SimpleIni.h>

struct ProfileFile::Impl {
    CSimpleIniA ini{true /*utf8*/, false /*multi key*/, false /*multi line*/};
};

namespace {
QByteArray u8(const QString &s) { return s.toUtf8(); }

// Files are written as UTF-8; one made elsewhere in a single-byte code page
// reads as Latin-1.
QString decode(const char *text)
{
    const QByteArray bytes(text);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString s = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}
} // namespace

ProfileFile::ProfileFile(const QString &path) : path_(path), d_(std::make_unique<Impl>())
{
    d_->ini.SetSpaces(false);
    reload();
}

ProfileFile::~ProfileFile() = default;
ProfileFile::ProfileFile(ProfileFile &&) noexcept = default;
ProfileFile &ProfileFile::operator=(ProfileFile &&) noexcept = default;

bool ProfileFile::reload()
{
    d_->ini.Reset();
    dirty_ = false;
    QFile f(path_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return d_->ini.LoadData(bytes.constData(), size_t(bytes.size())) >= 0;
}

QString ProfileFile::get(const QString &section, const QString &key, const QString &def) const
{
    const char *v = d_->ini.GetValue(u8(section).constData(), u8(key).constData(), nullptr);
    if (!v)
        return def;
    return decode(v).trimmed();
}

bool ProfileFile::contains(const QString &section, const QString &key) const
{
    return d_->ini.GetValue(u8(section).constData(), u8(key).constData(), nullptr) != nullptr;
}

QStringList ProfileFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    d_->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        out << decode(n.pItem);
    return out;
}

QStringList ProfileFile::keys(const QString &section) const
{
    CSimpleIniA::TNamesDepend names;
    d_->ini.GetAllKeys(u8(section).constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        out << decode(n.pItem);
    return out;
}

bool ProfileFile::put(const QString &section, const QString &key, const QString &value)
{
    // A line break in a value would start a new entry of the file.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray s = u8(section.trimmed()), k = u8(key.trimmed()), v = u8(flat.trimmed());
    if (d_->ini.SetValue(s.constData(), k.constData(), v.constData()) < 0)
        return false;
    dirty_ = true;
    return held_ ? true : save();
}

bool ProfileFile::put(const QString &section, const QString &key)
{
    const QByteArray s = u8(section.trimmed()), k = u8(key.trimmed());
    // Removing an entry that is not there changes nothing, but a missing
    // file is still created.
    if (d_->ini.Delete(s.constData(), k.constData(), false) || !QFileInfo::exists(path_))
        dirty_ = true;
    if (!dirty_)
        return true;
    return held_ ? true : save();
}

bool ProfileFile::flush()
{
    held_ = false;
    return dirty_ ? save() : true;
}

bool ProfileFile::save()
{
    std::string out;
    if (d_->ini.Save(out, false) < 0)
        return false;
    const QFileInfo info(path_);
    if (!info.absoluteDir().exists())
        return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out.data(), qint64(out.size())) != qint64(out.size())) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit())
        return false;
    dirty_ = false;
    return true;
}

QString ProfileFile::read(const QString &path, const QString &section, const QString &key,
                          const QString &def)
{
    return ProfileFile(path).get(section, key, def);
}

bool ProfileFile::write(const QString &path, const QString &section, const QString &key,
                        const QString &value)
{
    return ProfileFile(path).put(section, key, value);
}
