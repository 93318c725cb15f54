#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// A settings file with Windows profile semantics: sections of key=value
// lines, section and key names compared without case, keys may hold blanks
// ("Last File"), a put without a value removes the entry, lines and order
// that a write does not touch are kept. A missing file reads as empty and
// is created by the first write.
//
// The file is read when the object is made (and by reload()); every put or
// remove writes it at once, unless writes are held (holdWrites) until
// flush(). Use a short-lived object per task: other programs share these
// files.
class ProfileFile {
public:
    explicit ProfileFile(const QString &path);
    ~ProfileFile();
    ProfileFile(ProfileFile &&) noexcept;
    ProfileFile &operator=(ProfileFile &&) noexcept;

    const QString &path() const { return path_; }
    bool reload();

    // The value, trimmed of surrounding blanks; def when the key is missing.
    QString get(const QString &section, const QString &key, const QString &def = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes key=value (an empty value writes "key="). Returns false when
    // the file could not be written.
    bool put(const QString &section, const QString &key, const QString &value);
    // A put without a value: removes the entry.
    bool put(const QString &section, const QString &key);
    bool remove(const QString &section, const QString &key) { return put(section, key); }

    // Keeps puts in memory until flush(), for writing many keys at once.
    void holdWrites() { held_ = true; }
    bool flush();

    // One-shot helpers that open the file, do one thing and close it.
    static QString read(const QString &path, const QString &section, const QString &key,
                        const QString &def = QString());
    static bool write(const QString &path, const QString &section, const QString &key,
                      const QString &value);

private:
    bool save();

    struct Impl;
    QString path_;
    std::unique_ptr<Impl> d_;
    bool held_ = false;
    bool dirty_ = false;
};
