#include "jobwindow/MarkRules.h"

namespace MarkRules {

bool toggle(uint8_t &tag, uint8_t &flag, int32_t *tagged)
{
    if (tag == Unmarked) {
        tag = Marked;
        flag = 1;
        if (tagged)
            ++*tagged;
        return true;
    }
    if (tag == Marked) {
        tag = Unmarked;
        flag = 0;
        if (tagged && *tagged > 0)
            --*tagged;
        return true;
    }
    return false;
}

bool markAllStep(uint8_t &tag, uint8_t &flag, bool match, Counts &c)
{
    if (tag == Marked) {
        ++c.tagged;
        return false;
    }
    if (tag == Printed) {
        ++c.mailed;
        return false;
    }
    if (tag != Unmarked || !match)
        return false;
    return toggle(tag, flag, &c.tagged);
}

bool unmarkAllStep(uint8_t &tag, uint8_t &flag, bool match, Counts &c)
{
    if (tag == Printed) {
        ++c.mailed;
        return false;
    }
    if (tag != Marked)
        return false;
    if (!match) {
        ++c.tagged;
        return false;
    }
    tag = Unmarked;
    flag = 0;
    return true;
}

bool resetPrintedStep(uint8_t &tag, bool match, Counts &c)
{
    if (tag == Marked) {
        ++c.tagged;
        return false;
    }
    if (tag != Printed)
        return false;
    if (!match) {
        ++c.mailed;
        return false;
    }
    tag = Unmarked;
    return true;
}

bool fromFlagsStep(uint8_t &tag, uint8_t &flag, Counts &c)
{
    if (tag == Printed) {
        ++c.mailed;
        if (flag != 0) {
            flag = 0;
            return true;
        }
        return false;
    }
    if (tag == Marked) {
        if (flag != 0) {
            ++c.tagged;
            return false;
        }
        tag = Unmarked;
        return true;
    }
    if (tag == Unmarked && flag != 0) {
        tag = Marked;
        ++c.tagged;
        return true;
    }
    return false;
}

bool markSegmentStep(uint8_t &tag, uint8_t statusBefore, Counts &c)
{
    if (tag == Printed) {
        ++c.mailed;
        return false;
    }
    switch (statusBefore) {
    case 0:
    case 1:
    case 2: {
        const bool changed = tag != Marked;
        tag = Marked;
        ++c.tagged;
        return changed;
    }
    case 3: {
        const bool changed = tag != Unmarked;
        tag = Unmarked;
        return changed;
    }
    default:
        if (tag == Marked)
            ++c.tagged;
        return false;
    }
}

bool kindMatches(uint8_t filter, uint8_t kindOfTag)
{
    return filter == AnyKind || filter == kindOfTag;
}

int tagIcon(uint8_t tag)
{
    if (tag == Marked)
        return 2;
    if (tag == Printed)
        return 3;
    return 1;
}

int segmentIcon(uint8_t status)
{
    switch (status) {
    case 1: return 4;
    case 2: return 5;
    case 3: return 2;
    case 4: return 3;
    default: return 1;
    }
}

} // namespace MarkRules
