#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <system_error>

namespace Shell {

QString webAddress(const QString &address)
{
    QString a = address.trimmed().left(256);
    if (!a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        a = (QStringLiteral("http://") + a).left(256);
    return a;
}

void OpenWebPage(const QString &address)
{
    QDesktopServices::openUrl(QUrl(webAddress(address), QUrl::TolerantMode));
}

bool openDocument(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool canStart(const QString &absolutePath)
{
    const QFileInfo info(absolutePath);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

bool startProgram(const QString &absolutePath, const QStringList &arguments)
{
    if (!canStart(absolutePath))
        return false;
    return QProcess::startDetached(absolutePath, arguments);
}

bool SetNormalAttributes(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QString FormatErrorText(int code)
{
    return QString::fromStdString(std::system_category().message(code));
}

} // namespace Shell
