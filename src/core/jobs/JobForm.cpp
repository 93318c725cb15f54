#include "core/jobs/JobForm.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/dictionary/StandardWarning.h"
#include "core/jobs/ImportMark.h"
#include "core/jobs/JobFile.h"
#include "core/support/Messages.h"
#include "platform/DayNumbers.h"

#include <QFileInfo>

namespace {
// Held while a new job's number is reserved: a start-up elsewhere then
// leaves the reservation alone.
ImportMark &formGate(AppContext &ctx)
{
    if (!ctx.jobFormGate)
        ctx.jobFormGate = std::make_shared<ImportMark>();
    return *ctx.jobFormGate;
}
} // namespace

bool PrepareJobForm(AppContext &ctx, taglog &tlg, FormRequest request, int64_t *row)
{
    auto &table = ctx.files->TLG();
    if (request == FormRequest::Insert) {
        if (ctx.glo.JOBMODE == 1)
            tlg = taglog{};
        const taglog filled = tlg;
        taglog reserved;
        formGate(ctx).holdGate(ctx.glo.DATAPATH);
        if (!table.prime(reserved)) {
            formGate(ctx).releaseGate();
            const storage::Error &e = table.lastError();
            const QString folder = e.file.isEmpty() ? ctx.glo.DATAPATH : QFileInfo(e.file).absolutePath();
            StandardWarning(*ctx.messages, 25, QString(), QString(), dataFolderErrorText(e, folder));
            return false;
        }
        tlg = filled;
        tlg.SYSID = reserved.SYSID;
        tlg.FILENAME = JobFile::fileNameFor(tlg.SYSID);
        tlg.CREATION_DATE = DayNumbers::today();
        tlg.CREATION_TIME = DayNumbers::now();
        if (row)
            *row = 0;
        return true;
    }
    taglog key;
    key.SYSID = tlg.SYSID;
    if (!table.fetch(taglog::SYSID_KEY, key)) {
        StandardWarning(*ctx.messages, 35, QStringLiteral("taglog"), QString(), storageErrorText(table.lastError()));
        return false;
    }
    if (row)
        *row = table.rowId();
    return true;
}

bool SaveJobForm(AppContext &ctx, taglog &tlg, FormRequest request, int64_t row)
{
    if (request == FormRequest::View)
        return true;
    auto &table = ctx.files->TLG();
    const bool ok = request == FormRequest::Insert ? table.insertPrimed(tlg) : table.updateRow(row, tlg);
    if (ok && request == FormRequest::Insert)
        formGate(ctx).releaseGate();
    if (!ok)
        ReportStorageError(*ctx.messages, table.lastError());
    return ok;
}

void CancelJobForm(AppContext &ctx, FormRequest request)
{
    if (request == FormRequest::Insert) {
        ctx.files->TLG().cancelPrime();
        formGate(ctx).releaseGate();
    }
}

QString jobListTitle(uint8_t jobMode, const QString &ownTitle)
{
    switch (jobMode) {
    case 1: return QStringLiteral("Select Job to Copy");
    case 2: return QStringLiteral("Select Job to Open");
    case 3: return QStringLiteral("Select Job to Delete");
    case 69: return QStringLiteral("Select Job to Print");
    default: return ownTitle;
    }
}
