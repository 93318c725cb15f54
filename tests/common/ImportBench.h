#pragma once
#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "import/ImportMailDat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>

class ImportRunner;

// A data folder with its job list open (ctx.files), and a Mail.Dat job of
// one version written in a folder "in" beside it, for the import driver.
//
//   ImportBench b;
//   b.writeJob("21-1", 2);
//   ImportMailDat(b.ctx, b.ui());   // the stages run to their end
class ImportBench {
public:
    ImportBench();

    static QString jobId() { return QStringLiteral("JOB00001"); }

    QString in() const { return dir.path() + QStringLiteral("/in"); }
    QString path(const QString &name) const { return in() + QLatin1Char('/') + name; }

    // Header records (one of the version by default), segments (count of
    // them), one container summary and its label record.
    void writeJob(const QString &version, int segments = 2, const QList<QByteArray> &header = {});

    // Chooses the header file; runs the stages with run, or to their end.
    ImportUi ui(std::function<bool(ImportRunner &)> run = {});

    int64_t jobRecords();
    QStringList jobFiles() const;

    QTemporaryDir dir;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<GlobalFiles> globals;
    bool formCancels = false; // the job form answers Cancel
    int formShown = 0;
};
