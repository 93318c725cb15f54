#pragma once
#include <QString>
#include <chrono>

// A long pass that runs in time slices on the GUI thread: each slice does
// as much work as fits in its budget, then reports where the run stands.
// A progress window (or a test, with runToEnd) drives it:
//
//     while (run.runSlice(std::chrono::milliseconds(50)) == SlicedRun::Running)
//         show(run.description(), run.percent());
//
// cancel() makes the next slice end the run with Cancelled; what the run
// must undo or keep then is the run's own business.
class SlicedRun {
public:
    enum Status { Running, Done, Failed, Cancelled };

    virtual ~SlicedRun() = default;

    virtual Status runSlice(std::chrono::milliseconds budget) = 0;
    virtual void cancel() = 0;
    virtual Status status() const = 0;
    // What the run is doing now ("Reading ...", "12 Records Read").
    virtual QString description() const = 0;
    // 0 to 100; -1 when the run cannot tell.
    virtual int percent() const { return -1; }
    // The message of a failed run.
    virtual QString failure() const { return {}; }

    Status runToEnd();
};
