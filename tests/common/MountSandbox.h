#pragma once
#include <QString>
#include <QtGlobal>

// Full and read-only folders made with real mounts, which stop root too: a
// small tmpfs, or a folder bound read-only onto itself. The mounts are made
// in a mount namespace of the test program's own, so that they go with it
// whatever becomes of the test; enterMountNamespace() is called in main()
// before any thread starts. Where the system allows no mounts (no
// namespace, no tmpfs), mountsUnavailable() says why and the tests skip.
//
//   int main(...) { enterMountNamespace(); QCoreApplication app(...); ... }
//   ScopedMount m = ScopedMount::tmpfs(folder, 2 << 20);
//   if (!m) QSKIP(qPrintable(m.why()));
bool enterMountNamespace();
QString mountsUnavailable(); // blank when mounts can be made

class ScopedMount {
public:
    static ScopedMount tmpfs(const QString &folder, qint64 bytes);
    static ScopedMount readOnly(const QString &folder);
    ScopedMount(ScopedMount &&o) noexcept;
    ScopedMount &operator=(ScopedMount &&) = delete;
    ~ScopedMount();

    explicit operator bool() const { return why_.isEmpty(); }
    const QString &why() const { return why_; }
    const QString &folder() const { return folder_; }

private:
    ScopedMount() = default;
    QString folder_;
    QString why_;
};

// Free bytes on the file system of a folder, -1 when unknown.
qint64 freeBytesOn(const QString &folder);
// Writes folder/name until at most `leave` bytes stay free; false when the
// file system did not fill that far.
bool fillFileSystem(const QString &folder, const QString &name, qint64 leave);
