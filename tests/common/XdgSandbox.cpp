#include "XdgSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

XdgSandbox::XdgSandbox()
    : saved_{{"XDG_CONFIG_HOME", {}, false},
             {"XDG_DATA_HOME", {}, false},
             {"XDG_CACHE_HOME", {}, false},
             {"XDG_RUNTIME_DIR", {}, false}}
{
    const char *sub[] = {"config", "data", "cache", "runtime"};
    for (int i = 0; i < 4; ++i) {
        saved_[i].set = qEnvironmentVariableIsSet(saved_[i].name);
        saved_[i].value = qgetenv(saved_[i].name);
        const QString path = dir_.path() + QLatin1Char('/') + QLatin1String(sub[i]);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
        qputenv(saved_[i].name, path.toLocal8Bit());
    }
}

XdgSandbox::~XdgSandbox()
{
    for (const Saved &s : saved_) {
        if (s.set)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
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
