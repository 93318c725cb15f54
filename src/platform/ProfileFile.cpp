#include "platform/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>

#include <SimpleIni.h>

struct ProfileFile::Impl {
    CSimpleIniA ini{true /*utf8*/, false /*multi key*/, false /*multi line*/};
    QByteArray tail; // malformed lines after the last entry, which the reader would drop
    bool bom = false; // the file starts with a UTF-8 byte-order mark, which is written back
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
// A line the reader cannot take (a section header without its "]", a line
// without "=" or key, a NUL byte that would end the text, a CR that is not
// the end of the line, which it takes for a line break) would be lost or
// run into the lines after it; such a line is carried through as a comment
// of its own mark, its bytes in hex, and written back as it was.
const QByteArray kKeptMark = QByteArrayLiteral(";\x1f");
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

bool wellFormed(const QByteArray &line)
{
    if (line.contains('\0'))
        return false;
    const qsizetype cr = line.indexOf('\r');
    if (cr >= 0 && cr != line.size() - 1)
        return false;
    const QByteArray t = line.trimmed();
    if (t.startsWith(kKeptMark)) // a line of the file's own that looks like ours
        return false;
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return true;
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        return close > 0 && !t.mid(1, close - 1).trimmed().isEmpty() && t.mid(close + 1).trimmed().isEmpty();
    }
    const qsizetype eq = t.indexOf('=');
    return eq > 0 && !t.left(eq).trimmed().isEmpty();
}

QByteArray markMalformed(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(at, end - at);
        // the reader would take a second mark at the start for the file's own
        if (wellFormed(line) && !(at == 0 && line.startsWith(kBom)))
            out += line;
        else
            out += kKeptMark + line.toHex();
        if (end < bytes.size())
            out += '\n';
        at = end + 1;
    }
    return out;
}

// Every marked line back as it was.
QByteArray unmarkMalformed(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(at, end - at);
        if (line.startsWith(kKeptMark))
            out += QByteArray::fromHex(line.mid(kKeptMark.size()).trimmed());
        else
            out += line;
        if (end < text.size())
            out += '\n';
        at = end + 1;
    }
    return out;
}

// Cuts the marked lines (and blank ones between them) off the end of the
// text, which the reader would drop, and returns them still marked.
QByteArray splitTail(QByteArray &bytes)
{
    qsizetype keep = bytes.size();
    qsizetype tailStart = bytes.size();
    while (keep > 0) {
        const qsizetype from = keep - 1 - (bytes.at(keep - 1) == '\n' ? 1 : 0);
        qsizetype lineStart = from < 0 ? -1 : bytes.lastIndexOf('\n', from);
        lineStart = lineStart < 0 ? 0 : lineStart + 1;
        const QByteArray line = bytes.mid(lineStart, keep - lineStart).trimmed();
        if (!line.isEmpty() && !line.startsWith(kKeptMark))
            break;
        if (line.startsWith(kKeptMark))
            tailStart = lineStart;
        keep = lineStart;
    }
    QByteArray tail = bytes.mid(tailStart);
    bytes.truncate(tailStart);
    return tail;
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
    d_->tail.clear();
    d_->bom = false;
    dirty_ = false;
    QFile f(path_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray raw = f.readAll();
    d_->bom = raw.startsWith(kBom);
    if (d_->bom)
        raw.remove(0, kBom.size());
    QByteArray bytes = markMalformed(raw);
    d_->tail = splitTail(bytes);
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
    std::string saved;
    if (d_->ini.Save(saved, false) < 0)
        return false;
    QByteArray marked(saved.data(), qsizetype(saved.size()));
    if (!d_->tail.isEmpty()) {
        if (!marked.isEmpty() && !marked.endsWith('\n'))
            marked += '\n';
        marked += d_->tail;
    }
    QByteArray out = unmarkMalformed(marked);
    if (d_->bom)
        out.prepend(kBom);
    else if (out.startsWith(kBom))
        out.prepend('\n'); // a kept line that would read as the file's mark

    const QFileInfo info(path_);
    if (!info.absoluteDir().exists())
        return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(out) != out.size()) {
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
