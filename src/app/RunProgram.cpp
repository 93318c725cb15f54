#include "app/RunProgram.h"

#include "app/Commands.h"
#include "app/Main.h"
#include "app/StartupHooks.h"
#include "core/AppContext.h"
#include "gui/support/PrinterDevices.h"
#include "gui/support/QtDialogs.h"
#include "gui/support/QtMessages.h"
#include "platform/SignalBridge.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP close the frame window as its close box does.
void closeOnTerminate(Main &main, QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, owner);
    QPointer<Main> window(&main);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [window] {
        char c;
        [[maybe_unused]] const auto n = ::read(gSignalPipe[0], &c, 1);
        if (window)
            window->close();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
} // namespace

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quennell"));
    QApplication::setApplicationName(QStringLiteral("Crateline"));
    QApplication::setQuitOnLastWindowClosed(false);

    AppContext ctx;
    ctx.arguments = QApplication::arguments();
    ctx.folders = Folders();
    ctx.folders.tracer = &ctx.trace;
    ctx.trace.setActive(Tracer::debugSwitch(ctx.arguments, QDir::currentPath()));
    QtMessages messages;
    ctx.messages = &messages;
    QtDialogs dialogs(messages);
    ctx.dialogs = &dialogs;
    PrinterDevices printers;
    ctx.devices = &printers;
    ctx.glo.PRODUCTNUMBER = 1;

    LocalSignalBridge bridge;
    {
        Main *window = nullptr;
        StartupHooks hooks = defaultStartupHooks();
        hooks.OpenLastJob = [&window](AppContext &c) {
            if (window)
                OpenLastJobWindow(*window, c);
        };
        Main main(ctx, std::move(hooks), bridge);
        window = &main;
        installCommands(main, ctx);
        QObject guard;
        closeOnTerminate(main, &guard);
        main.run();
    }
    bridge.SIGNOFF();
    return 0;
}
