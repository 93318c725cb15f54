#pragma once

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/support/Messages.h"

#include <QTemporaryDir>

#include <memory>

// A context on a temporary data folder, with its global files open and
// scripted messages.
struct GlobalFilesRig {
    QTemporaryDir dir;
    ScriptedMessages messages;
    AppContext ctx;
    std::unique_ptr<GlobalFiles> files;
    GlobalFilesRig()
    {
        ctx.messages = &messages;
        ctx.glo.DATAPATH = dir.path() + QLatin1Char('/');
        ctx.glo.WINDOWSETTINGSFILE = ctx.glo.DATAPATH + QStringLiteral("crln.ini");
        files = std::make_unique<GlobalFiles>(ctx.glo.DATAPATH);
    }
};
