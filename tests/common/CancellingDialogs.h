#pragma once
#include "core/support/Dialogs.h"
#include "core/support/ProcessWindow.h"

#include <QString>
#include <QStringList>
#include <memory>

// The progress object's window, which reports Cancel at one tick and
// keeps the titles and user texts it is given.
class CancellingWindow : public ProcessWindow {
public:
    CancellingWindow(int cancelAt, QStringList &texts) : cancelAt_(cancelAt), texts_(texts) {}
    void setTitle(const QString &t) override { texts_ << t; }
    void setUserText(const QString &t) override { texts_ << t; }
    void setPercentText(const QString &) override {}
    void setProgress(int) override {}
    void redraw() override {}
    Event waitForTick(bool) override { return ++ticks_ == cancelAt_ ? Event::Interrupt : Event::Timer; }

private:
    int cancelAt_;
    int ticks_ = 0;
    QStringList &texts_;
};

// Scripted dialogs whose progress windows report Cancel at tick cancelAt.
class CancellingDialogs : public ScriptedDialogs {
public:
    std::unique_ptr<ProcessWindow> processWindow() override
    {
        return std::make_unique<CancellingWindow>(cancelAt, texts);
    }
    int cancelAt = 0;
    QStringList texts;
};
