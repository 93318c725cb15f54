#pragma once
#include <QString>
#include <cstdint>

class LabelingLists;

// "Database Version Information" centred in 90 characters.
QString DatabaseVersionHeading();
// The labeling lists' version and, for lists 1 to 3, their publication,
// effective, mandatory and expiry dates (MM/DD/YYYY, "N/A" for none).
// Without lists the version is blank and every date "N/A".
QString DatabaseVersionInformation(LabelingLists *lists);
// A packed list date as MM/DD/YYYY; "N/A" for 0 or less.
QString listDateText(int32_t packed);
