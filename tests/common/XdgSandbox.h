#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the XDG config, data, cache and runtime folders at empty temporary
// folders for as long as it lives, so that code reading the default
// locations sees a fresh user.
class XdgSandbox {
public:
    XdgSandbox();
    ~XdgSandbox();
    XdgSandbox(const XdgSandbox &) = delete;
    XdgSandbox &operator=(const XdgSandbox &) = delete;

    QString root() const { return dir_.path(); }
    QString config() const { return dir_.path() + QStringLiteral("/config"); }
    QString data() const { return dir_.path() + QStringLiteral("/data"); }
    // The maker's folder and the default data folder as they follow from it.
    QString makerFolder() const { return config() + QStringLiteral("/Quennell"); }
    QString dataFolder() const { return data() + QStringLiteral("/Quennell/Crateline"); }

private:
    QTemporaryDir dir_;
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    Saved saved_[4];
};
