/*
 * Sets up an AppContext on a data folder and runs the Mail.Dat import in it with scripted answers
 * in place of a user. open() must succeed before importPath(), since it fills the paths and the
 * services that ctx points to. importPath() leaves the new job's record in job_, from which
 * jobFilePath() and containerCount() find the job file. The object owns the services, while ctx
 * holds plain pointers to them.
 */
#include "common/HeadlessImport.h"

#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/Counters.h"
#include "core/jobs/JobFile.h"
#include "core/services/BarcodeServiceStart.h"
#include "core/services/LabelingListService.h"
#include "core/settings/Settings.h"
#include "import/ImportMailDat.h"
#include "platform/BarcodeService.h"
#include "platform/LabelingLists.h"

#include <QDir>
#include <QFileInfo>

HeadlessImport::HeadlessImport()
{
    ctx.messages = &messages_;
    ctx.dialogs = &dialogs_;
}

HeadlessImport::~HeadlessImport()
{
    // counters_ is still null when open() was never called or failed early.
    if (counters_) {
        counters_->ClosePalletCounter();
        counters_->CloseImtbCounter();
    }
    ctx.counters = nullptr;
    ctx.files = nullptr;
    ctx.lists = nullptr;
    ctx.barcodes = nullptr;
}

bool HeadlessImport::open(const QString &dataFolder)
{
    // The trailing slash lets file names be appended directly.
    const QString path = QDir(dataFolder).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(path)) {
        error_ = QStringLiteral("cannot make the data folder ") + path;
        return false;
    }
    ctx.glo.PROGRAM = QStringLiteral("Crateline");
    ctx.glo.DATAPATH = path;
    ctx.glo.SETTINGSFILE = path + QStringLiteral("tagtco.ini");
    ctx.glo.WINDOWSETTINGSFILE = path + QStringLiteral("crln.ini");
    if (!JobFile::CreateQueueFolder(path, messages_)) {
        error_ = messageText();
        return false;
    }
    globals_ = std::make_unique<GlobalFiles>(path);
    if (!globals_->open()) {
        error_ = globals_->lastError().summary();
        return false;
    }
    ctx.files = globals_.get();
    LoadSettings(ctx);
    counters_ = std::make_unique<Counters>(ctx);
    ctx.counters = counters_.get();
    counters_->OpenImtbCounter();
    counters_->OpenPalletCounter();
    lists_ = MakeLabelingLists(ctx);
    ctx.lists = lists_.get();
    StartLabelingList(ctx);
    return true;
}

bool HeadlessImport::importPath(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only zips need the barcode service; it is made once and kept for later imports.
    if (absolute.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && !barcodes_) {
        barcodes_ = CreateBarcodeService(ctx);
        ctx.barcodes = barcodes_.get();
    }
    // Drops answers an earlier import left unused, which would otherwise be taken for this one's.
    dialogs_.clearAnswers();
    dialogs_.answerFile(absolute);
    dialogs_.answerPopup(1); // the first header of a zip with several
    job_ = taglog();
    return ImportMailDat(ctx, &job_) == 1;
}

QString HeadlessImport::jobFilePath() const
{
    return JobFile::queueFolder(ctx.glo.DATAPATH) + QLatin1Char('/') + job_.FILENAME;
}

// Opens the job's tables afresh for the count and closes them again; -1 means they could not be
// opened, which differs from an empty job's 0.
long long HeadlessImport::containerCount()
{
    JobFile jf(ctx.glo.DATAPATH, messages_);
    if (!jf.SetJobTableNames(job_) || !jf.OpenJobTables())
        return -1;
    const long long n = jf.MDC().count();
    jf.CloseJobTables();
    return n;
}

QString HeadlessImport::messageText() const
{
    QStringList out;
    for (const auto &m : messages_.shown())
        out << (m.title.isEmpty() ? QString() : m.title + QStringLiteral(": ")) + Messages::displayText(m.text);
    return out.join(QLatin1Char('\n'));
}
