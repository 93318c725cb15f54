#pragma once
#include "core/dictionary/GlobalTables.h"

class Messages;

// Value checks of tagprinters and tagmedia fields, by field number (1 is
// the first field). Level 0 passes, 5 (notify) fails; with report set a
// failure shows "The value of %Field must be in the list : %Message."
namespace FieldCheck {
constexpr int Benign = 0;
constexpr int Notify = 5;
} // namespace FieldCheck

int ValidateTagprintersField(const tagprinters &tpr, int field, bool report, Messages *messages);
int ValidateTagmediaField(const tagmedia &tme, int field, bool report, Messages *messages);
// Every checked field of the record; the first failure is reported.
int ValidateTagprintersRecord(const tagprinters &tpr, bool report, Messages *messages);
int ValidateTagmediaRecord(const tagmedia &tme, bool report, Messages *messages);
