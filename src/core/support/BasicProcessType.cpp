#include "core/support/BasicProcessType.h"

#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "core/support/ProcessWindow.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr int kDefaultStep = 25;
constexpr int kDefaultMaximum = 1000;

int absolute(int v)
{
    return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(v);
}

} // namespace

BasicProcessType::BasicProcessType(Messages &messages, Dialogs *dialogs) : messages_(messages), dialogs_(dialogs) {}

BasicProcessType::~BasicProcessType() = default;

ProcessWindow *BasicProcessType::window() const
{
    return own_ ? ownWindow_.get() : callersWindow_;
}

bool BasicProcessType::checkInitialised(const char *method)
{
    if (initialised_)
        return true;
    messages_.show(QStringLiteral("\"BasicProcessType\" class does not initialized!|Point of issue is method \"")
                       + QLatin1String(method) + QStringLiteral("\".||You should call Init-method before."),
                   QStringLiteral("Attention!"), Msg::Icon::Question, Msg::Ok, Msg::Ok);
    return false;
}

void BasicProcessType::Init(const QString &userText, const std::optional<QString> &title, bool ownWindow,
                            int step, int maximum, bool escAllowed, ProcessWindow *callersWindow)
{
    Kill();
    own_ = ownWindow;
    callersWindow_ = nullptr;
    if (own_) {
        ownWindow_ = dialogs_ ? dialogs_->processWindow() : nullptr;
        if (ownWindow_) {
            ownWindow_->setTitle(title ? *title : QStringLiteral("Processing..."));
            ownWindow_->setUserText(userText);
        }
    } else {
        // The caller's window keeps its own timer and progress range: a
        // ProcessWindow always ticks while waited on and shows 0 to 100,
        // so there is nothing to save here or give back in Kill.
        callersWindow_ = callersWindow;
    }
    step_ = step ? absolute(step) : kDefaultStep;
    maximum_ = maximum ? absolute(maximum) : kDefaultMaximum;
    escAllowed_ = escAllowed;
    interrupted_ = false;
    initialised_ = true;
    Reset();
}

void BasicProcessType::SetUserString(const QString &text)
{
    if (!checkInitialised("SetUserString"))
        return;
    if (own_ && ownWindow_)
        ownWindow_->setUserText(text);
}

void BasicProcessType::Reset(const QString &userText, int maximum, int step)
{
    if (!checkInitialised("Reset"))
        return;
    if (!userText.trimmed().isEmpty())
        SetUserString(userText);
    if (maximum)
        maximum_ = absolute(maximum);
    if (step)
        step_ = absolute(step);
    count_ = 0;
    countdown_ = 0;
    lastPercentage_ = -1;
    LoopStep(0);
    if (ProcessWindow *w = window())
        w->redraw();
}

int BasicProcessType::percentage() const
{
    const int64_t maximum = maximum_ > 0 ? maximum_ : kDefaultMaximum;
    const int64_t p = int64_t(count_) * 100 / maximum;
    return p > 100 ? 100 : int(p);
}

int BasicProcessType::LoopStep(int steps)
{
    if (!checkInitialised("LoopStep"))
        return 0;
    count_ += steps;
    const int pct = percentage();
    ProcessWindow *w = window();
    if (pct != lastPercentage_ && w) {
        w->setProgress(pct);
        if (own_)
            w->setPercentText(QStringLiteral("%1% Completed").arg(pct, 3));
    }
    if (countdown_ > 0 && pct == lastPercentage_) {
        --countdown_;
        return count_;
    }
    countdown_ = step_;
    lastPercentage_ = pct;
    if (!w) {
        --countdown_;
        return count_;
    }
    for (;;) {
        if (w->waitForTick(escAllowed_) == ProcessWindow::Event::Timer) {
            if (countdown_ > 0)
                --countdown_;
            return count_;
        }
        if (messages_.show(QStringLiteral("Do you want to interrupt the process?"), QStringLiteral("Attention!"),
                           Msg::Icon::Exclamation, Msg::Yes | Msg::No, Msg::No)
            == Msg::Yes) {
            interrupted_ = true;
            return 0;
        }
        w->redraw();
    }
}

void BasicProcessType::Kill()
{
    if (!initialised_)
        return;
    ownWindow_.reset();
    callersWindow_ = nullptr;
    initialised_ = false;
}
