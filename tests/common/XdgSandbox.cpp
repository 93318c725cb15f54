#include "XdgSandbox.h"

#include <QDir>
#include <QFile>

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
