#pragma once
#include "core/dictionary/GlobalTables.h"

#include <QString>
#include <cstdint>

struct AppContext;

// The job form's rules, without its window: what a form over a taglog
// record starts from and how it writes the record.
enum class FormRequest { Insert, Change, View };

// Readies the record for the form. An insert reserves the next TLG:SYSID
// (with glo.JOBMODE 1 on a cleared record, otherwise keeping what the
// caller filled), names the job file after it and stamps today and now; a
// change or view finds the stored record (its row in *row). False, with
// the failure shown, when the form cannot open.
bool PrepareJobForm(AppContext &ctx, taglog &tlg, FormRequest request, int64_t *row);
// Writes what the form holds: false, with the failure shown, when the
// write failed (the form stays open then).
bool SaveJobForm(AppContext &ctx, taglog &tlg, FormRequest request, int64_t row);
// The form closed without saving: an insert gives its number back.
void CancelJobForm(AppContext &ctx, FormRequest request);

// Window titles of the job list by GLO:JOBMODE (the list's own title for
// other modes).
QString jobListTitle(uint8_t jobMode, const QString &ownTitle);
