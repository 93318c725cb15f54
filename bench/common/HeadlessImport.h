#pragma once
// A program context on a data folder for headless runs of the import:
// messages recorded (default buttons), the global data files, the
// counters, the shipped labeling lists and the barcode service (for zips).
#include "core/AppContext.h"
#include "core/dictionary/GlobalTables.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"

#include <QString>
#include <memory>

class GlobalFiles;
class Counters;
class LabelingLists;
class BarcodeService;

class HeadlessImport {
public:
    HeadlessImport();
    ~HeadlessImport();

    // Opens the data folder (made when missing); false with error() set.
    bool open(const QString &dataFolder);
    // Imports a header file or a zip with the job form confirmed; true when
    // a new job was made (then job() holds its record).
    bool importPath(const QString &path);

    const taglog &job() const { return job_; }
    // The job's file and the rows of its container summary.
    QString jobFilePath() const;
    long long containerCount();
    // The messages shown so far, one a line.
    QString messageText() const;
    const QString &error() const { return error_; }

    AppContext ctx;

private:
    ScriptedMessages messages_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<GlobalFiles> globals_;
    std::unique_ptr<Counters> counters_;
    std::unique_ptr<LabelingLists> lists_;
    std::unique_ptr<BarcodeService> barcodes_;
    taglog job_;
    QString error_;
};
