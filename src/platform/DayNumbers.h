#pragma once
#include <QDate>
#include <QTime>
#include <cstdint>

// Dates and times as the data files store them: a day number (4 is
// 1 January 1801, 0 is no date) and hundredths of a second after midnight
// plus one (1 is midnight, 0 is no time).
namespace DayNumbers {

int32_t fromDate(const QDate &date);   // 0 for an invalid date
QDate toDate(int32_t day);             // invalid for 0 or less
int32_t fromTime(const QTime &time);   // 0 for an invalid time
QTime toTime(int32_t time);            // invalid for 0 or less

int32_t today();
int32_t now();

} // namespace DayNumbers
