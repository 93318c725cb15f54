#pragma once
// The state every tag run over a job's view keeps: records read, and
// whether it failed, was cancelled, has more to do or has finished.
#include "core/support/SlicedRun.h"

#include <QString>
#include <chrono>

class TagWalkRun : public SlicedRun {
public:
    // Cancel answered Yes: what the run handled so far stays done.
    void cancel() override { cancelled_ = true; }
    Status status() const override
    {
        if (failed_)
            return Failed;
        if (cancelled_)
            return Cancelled;
        return more_ && !finished_ ? Running : Done;
    }
    QString description() const override { return QStringLiteral("%1 Records Read").arg(read_); }
    int recordsRead() const { return read_; }
    // Handles up to `count` tags; false once the run has nothing more to do.
    virtual bool step(int count) = 0;

protected:
    // Steps of `count` tags until the budget is spent.
    Status runSteps(std::chrono::milliseconds budget, int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + budget;
        while (status() == Running && step(count) && std::chrono::steady_clock::now() < deadline) {
        }
        return status();
    }
    // True the first time a run that started ends: the ending follows.
    bool ending()
    {
        if (finished_)
            return false;
        finished_ = true;
        return started_;
    }

    int read_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    bool more_ = true;
};
