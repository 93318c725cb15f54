#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// Reads a compiled HTML help file (.chm): its pages and images by their
// path inside the file. Names compare without case, as the format does.
class ChmFile {
public:
    ChmFile();
    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    // False with errorText() set when the file is missing or not a help file.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    const QString &path() const { return path_; }
    const QString &errorText() const { return error_; }

    // "235.HTM", "/235.htm" and "img/dot.gif" name objects from the root.
    bool contains(const QString &name) const;
    // The object's bytes; empty (and errorText() set) when it is missing.
    QByteArray read(const QString &name);
    // Every file stored (not the format's own "/#" and "/$" entries), with
    // a leading "/".
    QStringList files() const;

    static QString objectPath(const QString &name);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QString path_;
    QString error_;
};
