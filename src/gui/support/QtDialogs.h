#pragma once
#include "core/support/Dialogs.h"

class Messages;

// The dialogs on screen: menus at the mouse, the file dialog, the job form
// and picker, progress windows.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(Messages &messages) : messages_(messages) {}

    int popup(const QString &items) override;
    QString openFile(const QString &title, const QString &startFolder, const QString &filter) override;
    bool jobForm(AppContext &ctx, taglog &tlg, FormRequest request) override;
    bool pickJob(AppContext &ctx, taglog &tlg) override;
    SlicedRun::Status runProgress(SlicedRun &run, const ProgressLook &look) override;
    std::unique_ptr<ProcessWindow> processWindow() override;

private:
    Messages &messages_;
};
