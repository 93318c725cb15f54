#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// Writes small zip archives for tests, hostile ones included: member names
// are stored exactly as given ("../x", "/abs"), and a member can be a
// symbolic link (its data is the link target) or a folder.
struct ZipMember {
    QString name;
    QByteArray data;
    enum Kind { File, Link, Folder } kind = File;
};

bool writeZip(const QString &path, const std::vector<ZipMember> &members);
