#include "TestSupport.h"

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
