#include "core/jobs/StorageSession.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"
#include "core/dictionary/StandardWarning.h"
#include "core/jobs/Counters.h"
#include "core/jobs/ImportMark.h"
#include "core/jobs/JobFile.h"
#include "core/settings/TagmediaSeed.h"
#include "core/support/Messages.h"

namespace {

struct Storage {
    explicit Storage(AppContext &ctx) : files(ctx.glo.DATAPATH) {}
    GlobalFiles files;
    std::unique_ptr<Counters> counters;
};

} // namespace

bool openStorage(AppContext &ctx)
{
    ScriptedMessages quiet;
    Messages &messages = ctx.messages ? *ctx.messages : quiet;
    if (!JobFile::CreateQueueFolder(ctx.glo.DATAPATH, messages))
        return false;
    auto s = std::make_shared<Storage>(ctx);
    SeedTagmediaIfNew(s->files.TME());   // a failure shows as the open's below
    if (!s->files.open()) {
        const storage::Error &e = s->files.lastError();
        StandardWarning(messages, 30, e.file + QStringLiteral(" ") + e.table, QString(), storageErrorText(e));
        return false;
    }
    ctx.files = &s->files;
    RemoveUnfinishedImports(ctx);
    s->counters = std::make_unique<Counters>(ctx);
    ctx.counters = s->counters.get();
    ctx.storage = s;
    return true;
}

void closeStorage(AppContext &ctx)
{
    // Only the files opened here: ctx.files may since point at others.
    if (const auto s = std::static_pointer_cast<Storage>(ctx.storage)) {
        s->files.close();
        if (ctx.files == &s->files)
            ctx.files = nullptr;
        if (ctx.counters == s->counters.get())
            ctx.counters = nullptr;
    }
    ctx.storage.reset();
}
