#pragma once
// Headless rules of the direct printer list and form.
#include "core/dictionary/GlobalTables.h"
#include "platform/StorageTable.h"

#include <QString>
#include <QStringList>
#include <vector>

class Messages;

// The printers in printer-name order.
std::vector<tagprinters> ListDirectPrinters(storage::Table<tagprinters> &table);
// The first printer whose name is at or after the locator text (no case);
// the last one when none is; -1 for an empty list.
int LocateDirectPrinter(const std::vector<tagprinters> &rows, const QString &text);

// A new record as the form starts it: "LPT1", 9600 baud, no parity, 8 data
// bits, stop-bit code 1, darkness 10, CTS/RTS.
tagprinters NewDirectPrinter();

// "None", "Odd", "Even" for TPR:PARITY (anything else "None"), and back
// (any other text 0).
QString ParityText(uint16_t parity);
uint16_t ParityFromText(const QString &text);
// The serial parameters are shown for a "COM" port only.
bool SerialParametersShown(const QString &port);

// The form's action message for a request (1 insert, 2 change, 3 delete,
// other view).
QString DirectPrinterActionText(int request);

// What the form refuses before the field checks: a port that is not one
// of the seven names, a command-file prefix that is not a plain file name.
QString DirectPrinterProblem(const tagprinters &tpr);

// The form's OK: checks the record, then inserts it (a new number),
// writes it over the record of its number, or deletes that record
// (request 1, 2, 3). A failure is shown and leaves the table as it was.
bool SaveDirectPrinter(storage::Table<tagprinters> &table, int request, tagprinters &rec, Messages *messages);
