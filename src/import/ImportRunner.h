#pragma once
// Runs the import stages headless, in time slices.
//
// How to use:
//     ImportRunner run(state, mailDatImportStages());
//     while (run.runSlice(std::chrono::milliseconds(50)) == SlicedRun::Running)
//         showProgress(run.description(), run.percent());   // the window does this
// or run.runToEnd() in tests and the benchmark. cancel() (from the window's
// Cancel button) makes the next slice stop with Cancelled; what the stages
// wrote stays for the driver's clean-up to remove with the job file.
// A stage that fails, or an input file that cannot be opened or read,
// ends with Failed and failure() holds the message.
// While the run goes on, a stage may still be writing in the background
// between two slices; once a slice returns anything but Running, or
// settle() has returned, nothing is. Only the runner touches the job file
// until then.
#include "core/support/SlicedRun.h"
#include "import/ImportStage.h"

#include <chrono>
#include <memory>
#include <vector>

using ImportStageList = std::vector<std::unique_ptr<ImportStage>>;

class ImportRunner : public SlicedRun {
public:
    ImportRunner(ImportState &state, ImportStageList stages);

    Status runSlice(std::chrono::milliseconds budget) override;
    void cancel() override { cancelRequested_ = true; }

    Status status() const override { return status_; }
    QString description() const override { return description_; }
    int percent() const override { return state_.percent; }
    QString failure() const override { return state_.failure; }
    // Waits until the stage running now has written what it was given.
    void settle();
    // The stage running now (0 before the first, after the last).
    int stageNumber() const;

private:
    bool startStage();   // the next stage that runs, or Done
    bool startCurrent(); // StartImportStage
    void showProgress();
    Status fail(const QString &message);
    Status runStages(std::chrono::milliseconds budget);

    ImportState &state_;
    ImportStageList stages_;
    size_t current_ = 0;
    bool started_ = false;
    bool inputEnded_ = false;
    bool cancelRequested_ = false;
    Status status_ = Running;
    QString description_;
};
