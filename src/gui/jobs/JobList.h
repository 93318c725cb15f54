#pragma once
#include "core/dictionary/GlobalTables.h"
#include "core/jobs/JobForm.h"

#include <QString>
#include <functional>

class QWidget;
class QDialog;
struct AppContext;

// The job listing, the job picker and the job form over taglog.

// A test drives a window instead of exec(): it gets the dialog (already
// filled) and returns the dialog result it chose, QDialog::Accepted or
// QDialog::Rejected.
using DialogDriver = std::function<int(QDialog &)>;

// "Job &Listing": the job list, editable in place.
void BrowseTaglogImported(AppContext &ctx, QWidget *parent = nullptr, const DialogDriver &drive = {});

// The job picker; titles by ctx.glo.JOBMODE. True with the chosen job in tlg.
bool SelectTaglog(AppContext &ctx, taglog &tlg, QWidget *parent = nullptr, const DialogDriver &drive = {});

// The job form (see PrepareJobForm for what an insert starts from). True
// when the record was written (then tlg holds it); a cancelled insert gives
// the number back.
bool UpdateTaglog(AppContext &ctx, taglog &tlg, FormRequest request = FormRequest::Insert,
                  QWidget *parent = nullptr, const DialogDriver &drive = {});
