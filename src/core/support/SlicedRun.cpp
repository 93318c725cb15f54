#include "core/support/SlicedRun.h"

SlicedRun::Status SlicedRun::runToEnd()
{
    Status s = status();
    while (s == Running)
        s = runSlice(std::chrono::milliseconds(200));
    return s;
}
