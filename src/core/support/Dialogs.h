#pragma once
#include "core/support/SlicedRun.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AppContext;
struct taglog;
class ProcessWindow;
enum class FormRequest;

// How a progress window looks over a sliced run.
struct ProgressLook {
    QString title;          // "Mail.Dat Import", "Printing Labels"
    QString objectName;     // the window's name, for tests and window positions
    bool percentBar = true; // a progress bar with the run's percentage
    // Asked before a cancel; blank: Cancel stops the run at once.
    QString cancelQuestion;
    QString cancelTitle;
    bool waitCursor = false;
};

// What a lower layer asks of the user besides message boxes: pop-up
// menus, file choices, the job form and picker, progress windows. The
// program's own (in the windows layer) shows them; tests answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A pop-up menu at the mouse. Items are separated by "|": "-" is a
    // separator, a leading "~" greys an item out. The answer is the number
    // of the chosen item, counting only items that are not separators (1
    // for the first); 0 when the menu was closed.
    virtual int popup(const QString &items) = 0;
    // The open-file dialog; blank when cancelled.
    virtual QString openFile(const QString &title, const QString &startFolder, const QString &filter) = 0;
    // The job form over tlg: true when the record was written.
    virtual bool jobForm(AppContext &ctx, taglog &tlg, FormRequest request) = 0;
    // The job picker: true with the chosen job in tlg.
    virtual bool pickJob(AppContext &ctx, taglog &tlg) = 0;
    // Runs the run behind a modal progress window until it ends.
    virtual SlicedRun::Status runProgress(SlicedRun &run, const ProgressLook &look) = 0;
    // The small window of a progress object.
    virtual std::unique_ptr<ProcessWindow> processWindow() = 0;
};

// The items of a pop-up menu text with their greyed flags, separators left out.
struct PopupItem {
    QString text;
    bool greyed = false;
};
std::vector<PopupItem> PopupItems(const QString &items);

// Answers from scripts and records what was asked (tests, benchmarks,
// headless runs). Once a script runs out: menus and file dialogs are
// closed, the job picker is cancelled, the job form is accepted as it was
// filled, and a progress window runs its run to the end.
class ScriptedDialogs : public Dialogs {
public:
    int popup(const QString &items) override;
    QString openFile(const QString &title, const QString &startFolder, const QString &filter) override;
    bool jobForm(AppContext &ctx, taglog &tlg, FormRequest request) override;
    bool pickJob(AppContext &ctx, taglog &tlg) override;
    SlicedRun::Status runProgress(SlicedRun &run, const ProgressLook &look) override;
    std::unique_ptr<ProcessWindow> processWindow() override;

    // The item chosen in the next menu; an item greyed out counts as closed.
    void answerPopup(int item) { popupAnswers_.push_back(item); }
    void answerFile(const QString &path) { fileAnswers_.push_back(path); }
    // Forgets the answers not used yet.
    void clearAnswers()
    {
        popupAnswers_.clear();
        fileAnswers_.clear();
    }
    // The job form: edits the record as the user would; false presses Cancel.
    std::function<bool(taglog &tlg, FormRequest request)> onJobForm;
    // The job picker: the SYSID chosen, 0 for Cancel.
    std::function<int32_t()> onPickJob;
    // The progress window: drives the run (cancel it after a few slices,
    // say) and answers its final status.
    std::function<SlicedRun::Status(SlicedRun &run, const ProgressLook &look)> onProgress;

    const QStringList &popups() const { return popups_; }
    const QStringList &fileDialogs() const { return fileDialogs_; } // their start folders
    const std::vector<ProgressLook> &progressWindows() const { return progress_; }
    int jobForms() const { return jobForms_; }

private:
    std::vector<int> popupAnswers_;
    QStringList fileAnswers_;
    QStringList popups_;
    QStringList fileDialogs_;
    std::vector<ProgressLook> progress_;
    int jobForms_ = 0;
};
