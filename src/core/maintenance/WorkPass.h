#pragma once
#include "core/support/SlicedRun.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>

// A pass over a known number of items: each slice steps through items
// until its budget is spent. The percentage is counter x 100 / total, at
// most 100; an empty pass shows 100.
class WorkPass : public SlicedRun {
public:
    Status runSlice(std::chrono::milliseconds budget) override;
    void cancel() override { cancelRequested_ = true; }
    Status status() const override { return status_; }
    int percent() const override;
    QString failure() const override { return failure_; }
    // "nnn% Completed", the number right-aligned in three places.
    QString percentText() const;

protected:
    // Called once before the first item; false fails the pass.
    virtual bool begin() { return true; }
    // Handles one item; false when there is none left (the pass is done).
    virtual bool step() = 0;
    // Called once when the pass ends, with its status.
    virtual void end(Status) {}
    void fail(const QString &message);

    int64_t counter_ = 0;
    int64_t total_ = 0;

private:
    Status status_ = Running;
    bool started_ = false;
    bool cancelRequested_ = false;
    bool failed_ = false;
    QString failure_;
};
