#pragma once
// The state every tag run over a job's view keeps: records read, and
// whether it failed, was cancelled, has more to do or has finished.
#include "core/support/SlicedRun.h"

#include <QString>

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

protected:
    int read_ = 0;
    bool finished_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    bool more_ = true;
};
