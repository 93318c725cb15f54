#pragma once
#include "platform/KrdRecords.h"

#include <QString>
#include <cstdint>
#include <vector>

struct AppContext;

// Intelligent Mail serials through the barcode service (ctx.barcodes).
//
// AssignIMbSerials sends one "Assignment" request for the rows that can be
// sent (tray rows without a 10-character code are passed over) and hands
// back one answer row per row of the service's reply, in order; the result
// is the number of answer rows. With IMB:PARTICIPATEINIMB off, no rows, or
// nothing to send: no call, no message, 0. A failed call shows "The call
// of QNKRD:IMBM function has failed.|Exception: ..." and gives 0. An answer
// row of a refused request row carries IMBUID 0 and a blank code. With
// failureShown given, the failure is shown only while it is false, and
// sets it (one message for a run of calls).
int32_t AssignIMbSerials(AppContext &ctx, const std::vector<ImbRequestItem> &requests,
                         std::vector<ImbResponseItem> &answers, bool *failureShown = nullptr);

// The Mailer ID as the codes carry it: fewer than 6 digits zero-filled to
// 6, 7 or 8 digits zero-filled to 9; 6 or 9 digits as they are.
QString MailerIdText(int64_t mailerId);

// The code base that the service completes with a serial: for "IMTL" the
// first 8 characters of the 10-character code, "1" when its characters 9
// and 10 are "01" else "7", the Mailer ID text, then "1" after a 6-digit
// and "8" after a 9-digit Mailer ID; for "IMCL" "99M" and the Mailer ID
// text; blank for any other type.
QString ImbCodeBase(const QString &imbType, const QString &barcode10, const QString &mailerIdText);

// The one-digit mail class of a class text from the labeling lists
// (identifier 5 gives "2"); blank when the lists are not loaded or do not
// hold the class.
QString MailClassDigit(AppContext &ctx, const QString &cls);
