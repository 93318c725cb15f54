#pragma once
// Headless rules of the tag media list and form.
#include "core/dictionary/GlobalTables.h"
#include "platform/StorageTable.h"

#include <QString>
#include <cstdint>
#include <vector>

class Messages;

// Kinds of tag stock (TME:TYPE).
enum TagmediaType : uint8_t { MediaAll = 0, MediaTray = 1, MediaSack = 2, MediaPallet = 3, MediaAct = 4 };

// A record is listed when its kind is the requested one, when it serves all
// kinds, or when every kind was requested.
bool TagmediaListed(const tagmedia &tme, uint8_t mtype);

// The 2-inch-sack flag belongs to sack stock (and stock for all kinds).
bool TwoInchSackAllowed(uint8_t type);
// Clears the flag when the kind does not allow it.
void ApplyTagmediaTypeRule(tagmedia &tme);

// The form's title for a request (1 insert, 2 change, 3 delete, 6 view).
QString UpdateTagmediaTitle(int request);

// The records listed for a kind, in description order.
std::vector<tagmedia> ListTagmedia(storage::Table<tagmedia> &table, uint8_t mtype);

// The index of the first record whose description is at or after the
// locator text (no case); the last record when none is.
int LocateTagmedia(const std::vector<tagmedia> &rows, const QString &text);

// What the form refuses before the record check: a blank code (the
// settings name a stock by its code).
QString TagmediaProblem(const tagmedia &tme);

// The form's OK: checks the record (reporting a failed field check),
// then inserts it, writes it over the record of originalName, or deletes
// that record (request 1, 2, 3). A failure is shown through messages and
// leaves the table as it was; true when stored.
bool SaveTagmedia(storage::Table<tagmedia> &table, int request, tagmedia &rec, const QString &originalName,
                  Messages *messages);
