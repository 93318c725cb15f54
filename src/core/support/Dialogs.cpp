#include "core/support/Dialogs.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/jobs/JobForm.h"
#include "core/support/ProcessWindow.h"

std::vector<PopupItem> PopupItems(const QString &items)
{
    std::vector<PopupItem> out;
    for (const QString &part : items.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("-"))
            continue;
        PopupItem it;
        it.greyed = part.startsWith(QLatin1Char('~'));
        it.text = it.greyed ? part.mid(1) : part;
        out.push_back(it);
    }
    return out;
}

namespace {

class QuietProcessWindow : public ProcessWindow {
public:
    void setTitle(const QString &) override {}
    void setUserText(const QString &) override {}
    void setPercentText(const QString &) override {}
    void setProgress(int) override {}
    void redraw() override {}
    Event waitForTick(bool) override { return Event::Timer; }
};

} // namespace

int ScriptedDialogs::popup(const QString &items)
{
    popups_.push_back(items);
    if (popupAnswers_.empty())
        return 0;
    const int a = popupAnswers_.front();
    popupAnswers_.erase(popupAnswers_.begin());
    const std::vector<PopupItem> list = PopupItems(items);
    if (a < 1 || a > static_cast<int>(list.size()) || list[size_t(a - 1)].greyed)
        return 0;
    return a;
}

QString ScriptedDialogs::openFile(const QString &, const QString &startFolder, const QString &)
{
    fileDialogs_.push_back(startFolder);
    if (fileAnswers_.isEmpty())
        return {};
    return fileAnswers_.takeFirst();
}

bool ScriptedDialogs::jobForm(AppContext &ctx, taglog &tlg, FormRequest request)
{
    ++jobForms_;
    int64_t row = 0;
    taglog t = tlg;
    if (!PrepareJobForm(ctx, t, request, &row))
        return false;
    if (onJobForm && !onJobForm(t, request)) {
        CancelJobForm(ctx, request);
        return false;
    }
    if (request == FormRequest::View)
        return false;
    if (!SaveJobForm(ctx, t, request, row)) {
        CancelJobForm(ctx, request);
        return false;
    }
    tlg = t;
    return true;
}

bool ScriptedDialogs::pickJob(AppContext &ctx, taglog &tlg)
{
    const int32_t sysid = onPickJob ? onPickJob() : 0;
    if (sysid == 0)
        return false;
    taglog key;
    key.SYSID = sysid;
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, key))
        return false;
    tlg = key;
    return true;
}

SlicedRun::Status ScriptedDialogs::runProgress(SlicedRun &run, const ProgressLook &look)
{
    progress_.push_back(look);
    return onProgress ? onProgress(run, look) : run.runToEnd();
}

std::unique_ptr<ProcessWindow> ScriptedDialogs::processWindow()
{
    return std::make_unique<QuietProcessWindow>();
}
