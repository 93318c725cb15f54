#include "core/jobs/OpenLastJob.h"

#include "core/AppContext.h"
#include "core/dictionary/GlobalFiles.h"

namespace {
const QString kSection = QStringLiteral("Crateline Setup");
const QString kLastFile = QStringLiteral("Last File");
}

void OpenLastJob(AppContext &ctx, const std::function<void(const taglog &)> &openWindow)
{
    ProfileFile settings = ctx.settingsFile();
    const int32_t number = settings.get(kSection, kLastFile, QString()).trimmed().toInt();
    if (number <= 0 || !ctx.files)
        return;
    taglog tlg;
    tlg.SYSID = number;
    if (!ctx.files->TLG().fetch(taglog::SYSID_KEY, tlg)) {
        settings.put(kSection, kLastFile, QStringLiteral("00000000"));
        return;
    }
    ctx.glo.JOBMODE = 69;
    if (openWindow)
        openWindow(tlg);
}
