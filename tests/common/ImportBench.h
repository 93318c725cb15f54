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
//   b.import();   // the stages run to their end
class ImportBench {
public:
    // root: the folder holding "data" and "in", else a temporary one.
    explicit ImportBench(const QString &root = {});

    static QString jobId() { return QStringLiteral("JOB00001"); }

    QString root() const { return root_.isEmpty() ? dir.path() : root_; }
    QString in() const { return root() + QStringLiteral("/in"); }
    QString path(const QString &name) const { return in() + QLatin1Char('/') + name; }

    // Header records (one of the version by default), segments (count of
    // them), one container summary and its label record.
    void writeJob(const QString &version, int segments = 2, const QList<QByteArray> &header = {});

    // Imports the job of writeJob: the file dialog answers its header, the
    // stages are driven by run (as the progress window would) or run to
    // their end.
    uint8_t import(std::function<bool(ImportRunner &)> run = {}, taglog *tlg = nullptr);

    int64_t jobRecords();
    QStringList jobFiles() const;

    QTemporaryDir dir;
    QString root_;
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    AppContext ctx;
    std::unique_ptr<GlobalFiles> globals;
    bool formCancels = false; // the job form answers Cancel
    int formShown = 0;
};
