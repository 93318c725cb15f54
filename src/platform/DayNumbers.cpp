#include "platform/DayNumbers.h"

namespace DayNumbers {

namespace {
const QDate kDayZero(1800, 12, 28);
}

int32_t fromDate(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return static_cast<int32_t>(kDayZero.daysTo(date));
}

QDate toDate(int32_t day)
{
    if (day <= 0)
        return {};
    return kDayZero.addDays(day);
}

int32_t fromTime(const QTime &time)
{
    if (!time.isValid())
        return 0;
    return time.msecsSinceStartOfDay() / 10 + 1;
}

QTime toTime(int32_t time)
{
    if (time <= 0)
        return {};
    return QTime::fromMSecsSinceStartOfDay(((time - 1) % 8640000) * 10);
}

int32_t today() { return fromDate(QDate::currentDate()); }
int32_t now() { return fromTime(QTime::currentTime()); }

} // namespace DayNumbers
