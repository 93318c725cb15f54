/*
 * Opens the tag form modally on a scratch job file with no job behind it, and closes the job
 * tables afterwards.
 */
#include "gui/tagform/OneTag.h"

#include "core/AppContext.h"
#include "core/jobs/JobFile.h"
#include "core/jobs/QuickTagFile.h"
#include "core/support/Messages.h"
#include "gui/tagform/UpdateMcont_label.h"

#include <QTimer>

void RunOneTag(AppContext &ctx, QWidget *parent, const std::function<void(UpdateMcont_label &)> &shown)
{
    if (!ctx.messages)
        return;
    // the scratch file is held for as long as the form is open
    QuickTagFile scratch(ctx);
    JobFile jf(ctx.glo.DATAPATH, *ctx.messages);
    taglog tlg;
    if (scratch.open(jf, tlg) != QuickTagFile::Open::Ready)
        return;
    {
        // The inner block destroys the form before the job tables it was given are closed.
        UpdateMcont_label w(ctx, jf, tlg, TagFormModel::Insert, TagFormModel::Mode::OneTag, parent);
        if (w.open(mcont_label{})) {
            // The zero timer fires inside exec(), when the form is already running.
            if (shown)
                QTimer::singleShot(0, &w, [&w, &shown] { shown(w); });
            w.exec();
        }
    }
    jf.CloseJobTables();
}
