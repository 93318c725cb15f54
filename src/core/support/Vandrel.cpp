#include "core/support/Vandrel.h"

#include "core/AppContext.h"
#include "core/settings/SiteSettings.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The file of that name in the folder, in whatever case it is stored.
QString fileIn(const QString &folder, const QString &name)
{
    if (folder.trimmed().isEmpty())
        return {};
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList found = dir.entryList({name}, QDir::Files);
    return found.isEmpty() ? QString() : dir.filePath(found.front());
}
} // namespace

QStringList VandrelHelpFolders(const AppContext &ctx)
{
    QStringList folders;
    const QString own = ctx.folders.ProgramFolderOf(1);
    if (!own.isEmpty())
        folders << own;
    const QString shipped = ShippedDataFolder();
    if (!shipped.isEmpty() && !folders.contains(shipped))
        folders << shipped;
    return folders;
}

void InitVandrel(AppContext &ctx)
{
    auto state = std::make_shared<VandrelState>();
    state->referenceFolder = ctx.folders.qnDir(false).trimmed();
    state->programName = LoadSiteSettings(ctx.folders).vandrelProgram.trimmed();
    if (!state->referenceFolder.isEmpty()) {
        for (const QString &folder : VandrelHelpFolders(ctx)) {
            state->helpFile = fileIn(folder, QLatin1String(kVandrelHelpFile));
            if (!state->helpFile.isEmpty())
                break;
        }
        state->helpFileFound = !state->helpFile.isEmpty();
        if (!state->programName.isEmpty()) {
            state->programFile = QDir(state->referenceFolder).filePath(state->programName);
            state->programFound = QFileInfo(state->programFile).isFile();
        }
    }
    ctx.vandrel = std::move(state);
}

const VandrelState &Vandrel(AppContext &ctx)
{
    if (!ctx.vandrel)
        InitVandrel(ctx);
    return *ctx.vandrel;
}

QString VandrelTopic(const QString &argument)
{
    QString topic = argument;
    while (topic.startsWith(QLatin1Char(' ')))
        topic.remove(0, 1);
    topic = topic.left(80);
    if (topic.trimmed().isEmpty())
        return QStringLiteral("DMMTC.HTM");
    // a fixed-width reference ends in blanks: "M010    " is "M010.HTM"
    const qsizetype blank = topic.indexOf(QLatin1Char(' '));
    if (blank > 0)
        topic = (topic.left(blank) + QStringLiteral(".htm")).toUpper();
    return topic;
}

QStringList VandrelTopicPages(const QString &topic)
{
    QStringList pages{topic};
    QString base = topic;
    const QString lower = topic.toLower();
    if (lower.endsWith(QLatin1String(".htm")))
        base.chop(4);
    else if (lower.endsWith(QLatin1String(".html")))
        base.chop(5);
    else
        pages << topic + QStringLiteral(".HTM");
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    if (dot > 0)
        pages << base.left(dot).toUpper() + QStringLiteral(".HTM");
    pages.removeDuplicates();
    return pages;
}

QString VandrelContactText(const Glo &glo)
{
    return QStringLiteral("Contact ") + glo.COMPANY.trimmed() + QStringLiteral(" at ") + glo.PHONE.trimmed()
           + QStringLiteral(" for more ") + QStringLiteral("information about our Vandrel");
}
