#include "platform/SignalBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

LocalSignalBridge::LocalSignalBridge() = default;

LocalSignalBridge::~LocalSignalBridge() { SIGNOFF(); }

QString LocalSignalBridge::serverName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(getuid());
    user.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString name = QStringLiteral("crateline-") + user;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + name;
    return name;
}

QString LocalSignalBridge::listeningName() const
{
    return server_ ? server_->fullServerName() : QString();
}

namespace {
bool serverAnswers(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool up = probe.waitForConnected(200);
    probe.abort();
    return up;
}
} // namespace

int LocalSignalBridge::SIGNON(const BridgeSignOn &gbs, std::function<void()> arrived)
{
    if (server_)
        return 0;
    if (gbs.VERSIONNO != 1 || gbs.GROUPSIZE != 275)
        return 1;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString name = serverName();
    // Listening would take the name over from a live server, so look first:
    // another run of the program keeps its name and this one takes its own.
    if (serverAnswers(name))
        name += QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);   // left behind by a run that ended abruptly
    if (!server->listen(name))
        return 2;
    arrived_ = std::move(arrived);
    server_ = std::move(server);
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    return 0;
}

void LocalSignalBridge::accept()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        const uint32_t handle = nextHandle_++;
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket, handle] { readFrom(socket, handle); });
        readFrom(socket, handle);
    }
}

void LocalSignalBridge::readFrom(QLocalSocket *socket, uint32_t handle)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine + 1).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        BridgeSignal s;
        s.SIGNALCODE = line.left(blank < 0 ? line.size() : blank).toInt(&ok);
        if (!ok)
            continue;
        s.SENDERBRIDGEHANDLE = handle;
        if (blank >= 0)
            s.TEXTMESSAGE = QString::fromUtf8(line.mid(blank + 1)).left(102);
        if (waiting_.size() >= kMaxWaiting)
            continue;
        waiting_.push_back(s);
        if (arrived_)
            arrived_();
    }
    // A line that never ends is not kept.
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
}

bool LocalSignalBridge::GETNEXTSIGNAL(BridgeSignal &msg1)
{
    if (waiting_.empty())
        return false;
    msg1 = waiting_.front();
    waiting_.pop_front();
    return true;
}

void LocalSignalBridge::SIGNOFF()
{
    if (!server_)
        return;
    const QString name = server_->fullServerName();
    server_->close();
    server_.reset();
    QLocalServer::removeServer(name);
    arrived_ = nullptr;
}
