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

namespace {
ProgramStarter &starter()
{
    static ProgramStarter s;
    return s;
}

bool start(const QString &program, const QStringList &arguments, const QString &folder, QString *error)
{
    if (starter())
        return starter()(program, arguments, folder, error);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}
} // namespace

ProgramStarter setProgramStarter(ProgramStarter s)
{
    ProgramStarter old = std::move(starter());
    starter() = std::move(s);
    return old;
}

QString whyNotStartable(const QString &absolutePath)
{
    const QFileInfo info(absolutePath);
    if (!info.isAbsolute())
        return QStringLiteral("its name is not a full path");
    if (!info.exists())
        return QStringLiteral("it does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    if (!info.isExecutable())
        return QStringLiteral("it is not executable");
    return {};
}

bool startProgram(const QString &absolutePath, const QStringList &arguments)
{
    if (!canStart(absolutePath))
        return false;
    return start(absolutePath, arguments, QString(), nullptr);
}

bool startProgramIn(const QString &absolutePath, const QString &folder, QString *error)
{
    const QString why = whyNotStartable(absolutePath);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("its folder %1 does not exist").arg(folder);
        return false;
    }
    return start(absolutePath, {}, folder, error);
}

bool openAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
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
