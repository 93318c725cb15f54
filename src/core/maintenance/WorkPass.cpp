#include "core/maintenance/WorkPass.h"

int WorkPass::percent() const
{
    if (!started_)
        return 0;
    if (total_ <= 0)
        return 100;
    const int64_t p = counter_ * 100 / total_;
    return int(p > 100 ? 100 : p < 0 ? 0 : p);
}

QString WorkPass::percentText() const
{
    return QStringLiteral("%1% Completed").arg(percent(), 3);
}

void WorkPass::fail(const QString &message)
{
    failed_ = true;
    failure_ = message;
}

SlicedRun::Status WorkPass::runSlice(std::chrono::milliseconds budget)
{
    if (status_ != Running)
        return status_;
    if (!started_) {
        started_ = true;
        if (!begin()) {
            status_ = Failed;
            end(status_);
            return status_;
        }
    }
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    do {
        if (cancelRequested_) {
            status_ = Cancelled;
            end(status_);
            return status_;
        }
        more = step();
        if (failed_) {
            status_ = Failed;
            end(status_);
            return status_;
        }
    } while (more && clock.elapsed() < budget.count());
    if (!more) {
        status_ = Done;
        end(status_);
        if (failed_)
            status_ = Failed; // what end() could not finish
    }
    return status_;
}
