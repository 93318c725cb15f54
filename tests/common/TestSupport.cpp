#include "TestSupport.h"

#include "platform/Folders.h"
#include "platform/LabelingLists.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

bool holdInPlace(const QString &file, bool hold)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (geteuid() != 0)
        return QFile::setPermissions(folder, hold ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QProcess::execute(QStringLiteral("chattr"), {hold ? QStringLiteral("+i") : QStringLiteral("-i"), file}) == 0;
}

bool writeTextFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

QByteArray readTextFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool appendTextLine(const QString &path, const QByteArray &line)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(line + "\n") == line.size() + 1;
}

QString sampleListsFolder()
{
    return ShippedDataFolder() + QStringLiteral("/labeling-lists");
}

void copySampleLists(const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : LabelingLists::listFileNames())
        QFile::copy(sampleListsFolder() + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
}

LabelingLists::Options listOptions(const QString &folder, const QString &cacheFile)
{
    LabelingLists::Options options;
    options.listFolder = folder;
    options.cacheFile = cacheFile;
    return options;
}

bool loadLists(LabelingLists &lists)
{
    TYPGQNLLINIT init;
    init.VERSIONNO = kLabelingListRowVersion;
    init.GROUPSIZE = TYPGQNLLINIT::kSize;
    return lists.initialize(init, 1);
}
