#pragma once
#include "core/dictionary/GlobalTables.h"

#include <QString>
#include <functional>

class QWidget;
class QDialog;
struct AppContext;

// The job listing, the job picker and the job form over taglog.
enum class FormRequest { Insert, Change, View };

// A test or a headless caller drives a window instead of exec(): it gets
// the dialog (already filled) and returns the dialog result it chose,
// QDialog::Accepted or QDialog::Rejected.
using DialogDriver = std::function<int(QDialog &)>;

// "Job &Listing": the job list, editable in place.
void BrowseTaglogImported(AppContext &ctx, QWidget *parent = nullptr, const DialogDriver &drive = {});

// The job picker; titles by ctx.glo.JOBMODE. True with the chosen job in tlg.
bool SelectTaglog(AppContext &ctx, taglog &tlg, QWidget *parent = nullptr, const DialogDriver &drive = {});

// The job form. For an insert it reserves the next TLG:SYSID (with
// ctx.glo.JOBMODE 1 on a cleared record, otherwise keeping what the caller
// filled), names the job file after it and stamps today and now. True when
// the record was written (then tlg holds it); a cancelled insert gives the
// number back.
bool UpdateTaglog(AppContext &ctx, taglog &tlg, FormRequest request = FormRequest::Insert,
                  QWidget *parent = nullptr, const DialogDriver &drive = {});

// Window titles by GLO:JOBMODE (the picker's own title for other modes).
QString jobListTitle(uint8_t jobMode, const QString &ownTitle);
