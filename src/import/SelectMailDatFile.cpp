#include "import/SelectMailDatFile.h"

#include "core/AppContext.h"
#include "core/settings/Settings.h"
#include "core/support/Dialogs.h"
#include "core/support/Messages.h"
#include "platform/BarcodeService.h"
#include "platform/Folders.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kZipCaption = QStringLiteral("Process Error...  ");
const char *const kJobExtensions[] = {"HDR", "SEG", "CSM", "CLR"};

QString openMailDatFile(AppContext &ctx, const QString &start)
{
    return ctx.dialogs->openFile(QStringLiteral("Select Mail.Dat File to Import"), start,
                                 QStringLiteral("Mail.Dat/.Zip (*.hdr *.HDR *.zip *.ZIP *.Zip);;"
                                                "Mail.Dat (*.hdr *.HDR);;Zip (*.Zip *.zip *.ZIP)"));
}

int chooseHeader(AppContext &ctx, const QStringList &members)
{
    const int n = ctx.dialogs->popup(members.join(QLatin1Char('|')) + QStringLiteral("|-|Cancel"));
    return n >= 1 && n <= members.size() ? n - 1 : -1;
}

// One COMPRESSION call; the service's count, names in *names.
// *failure: the service's reason when it could not read the archive;
// *skipped: the members it left out and why.
int32_t compression(AppContext &ctx, const QString &action, uint8_t overwrite, QStringList *names,
                    const QString &folder, const QString &file, const QString &target, const QString &spec,
                    QString *failure, QString *skipped = nullptr)
{
    names->clear();
    failure->clear();
    if (skipped)
        skipped->clear();
    if (!ctx.barcodes)
        return 0;
    CompressionRequest rq;
    CompressionResponse rs;
    rq.CALLINGPROGRAMWILLMAKEKRDREQUEST = 0;
    rq.WRITEXMLTOFILE = ctx.tco.WRITEOUTKRDXMLFILES;
    rq.DONOTCHECKFORCONNECTIONPROBLEMS = 0;
    rq.ATTEMPTTORESTARTKRD = 1;
    rq.COMPRESSIONACTION = action;
    rq.COMPRESSIONFILETYPE = QStringLiteral("ZIP");
    rq.DONOTOVERWRITEEXISTING = action == QLatin1String("UnCompress") && !overwrite ? 1 : 0;
    rq.DONOTRESETREADONLYATTRIBUTE = 0;
    rq.DONOTCREATENONEXTANTTARGETUNCPATH = 0;
    rq.SOURCEUNCPATH = folder.isEmpty() ? QDir::currentPath() : folder;
    rq.SOURCEUNCFILENAME = file;
    rq.FILESPEC = spec;
    if (action == QLatin1String("UnCompress"))
        rq.TARGETUNCPATH = target.isEmpty() ? QDir::currentPath() : target;
    ctx.barcodes->COMPRESSION(rq, rs);
    if (rs.RESULT != 1) {
        *failure = rs.EXCEPTION.trimmed();
        if (failure->isEmpty())
            *failure = rs.ERRORDESCRIPTION.trimmed();
    } else if (skipped) {
        *skipped = rs.EXCEPTION.trimmed();
    }
    for (const KrdFileListRow &row : rs.FILELIST)
        names->append(row.FILENAME.left(260));
    return rs.RECORDSIMPORTED;
}

bool locateZip(AppContext &ctx, const char *who, const QString &zipPath, const QString &zipName, QString &folder,
               QString &file);
void zipFailure(AppContext &ctx, const char *what, const QString &folder, const QString &file, const QString &why);

// GetZipContents; *readFailed when the archive could not be read (and
// that was shown), *skipped as compression() gives it.
uint8_t zipContents(AppContext &ctx, uint8_t all, ZipNameQueue &names, const QString &spec, const QString &zipPath,
                    const QString &zipName, bool *readFailed, QString *skipped)
{
    names.SFILENAME.clear();
    if (readFailed)
        *readFailed = false;
    QString folder, file;
    if (!locateZip(ctx, "imp.GetZipContents", zipPath, zipName, folder, file))
        return 5;
    QString failure;
    const int32_t n = compression(ctx, QStringLiteral("QueryContents"), 0, &names.SFILENAME, folder, file, QString(),
                                  all ? QStringLiteral("*.*") : spec, &failure, skipped);
    if (!failure.isEmpty()) {
        zipFailure(ctx, "imp.GetZipContents - The zip file could not be read.", folder, file, failure);
        if (readFailed)
            *readFailed = true;
    }
    return n != 0 ? 0 : 5;
}

// The header member to import, "" when none was picked.
QString pickHeaderMember(AppContext &ctx, const QString &zip)
{
    ZipNameQueue names;
    QStringList members;
    QStringList refused;
    bool readFailed = false;
    QString skipped;
    const uint8_t listed = zipContents(ctx, 0, names, QStringLiteral("*.HDR"), zip, QString(), &readFailed, &skipped);
    if (readFailed)
        return {}; // said already
    if (!skipped.isEmpty())
        refused << skipped;
    if (listed == 0) {
        for (const QString &n : names.SFILENAME) {
            // Only names that stay inside the import folder, and only ".hdr" ones.
            QString why;
            const QString safe = ZipArchive::safeMemberPath(n, &why);
            if (safe.isEmpty())
                refused << QStringLiteral("The member \"%1\" is refused because %2.").arg(n, why);
            else if (safe.contains(QLatin1Char('|'))) // it would split the menu's items
                refused << QStringLiteral("The member \"%1\" is refused because its name holds a \"|\".").arg(n);
            else if (safe.endsWith(QLatin1String(".HDR"), Qt::CaseInsensitive))
                members << safe;
        }
    }
    if (members.isEmpty()) {
        QString text = QStringLiteral("No HDR files found within selected zip.");
        if (!refused.isEmpty())
            text += QStringLiteral("||") + refused.join(QLatin1Char('|'));
        ctx.messages->show(text, QStringLiteral("No HDR found..."), Msg::Icon::Information, Msg::Ok, Msg::Ok);
        return {};
    }
    if (members.size() == 1)
        return members.front();
    const int i = chooseHeader(ctx, members);
    return i >= 0 && i < members.size() ? members[i] : QString();
}

// True when name is base + "." + one of the job's extensions, in any case.
bool isJobFileOf(const QString &name, const QString &base)
{
    for (const char *ext : kJobExtensions)
        if (name.compare(base + QLatin1Char('.') + QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Files of the folder named base + "." + one of the job's extensions, in any case.
QStringList jobFilesIn(const QString &folder, const QString &base)
{
    const QFileInfo where(Folders::AddBackslash(folder) + base + QStringLiteral(".x"));
    const QDir dir = where.dir();
    const QString stem = where.completeBaseName(); // the base's own name part
    QStringList found;
    for (const QString &e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isJobFileOf(e, stem))
            found << dir.filePath(e);
    return found;
}

// The zip's folder and file name (a blank zipName: both from zipPath).
// False after "<who> - Archived file not found." when it is no file.
bool locateZip(AppContext &ctx, const char *who, const QString &zipPath, const QString &zipName, QString &folder,
               QString &file)
{
    folder = zipPath;
    file = zipName;
    if (zipName.isEmpty()) {
        folder = PathOfFile(zipPath);
        file = FileNameOfPath(zipPath);
    }
    const QString full = Folders::AddBackslash(folder.isEmpty() ? QDir::currentPath() : folder) + file;
    if (QFileInfo(full).isFile())
        return true;
    ctx.messages->show(QLatin1String(who) + QStringLiteral(" - Archived file not found. || File: ") + full, kZipCaption,
                       Msg::Icon::Information, Msg::Ok, Msg::Ok);
    return false;
}

void zipFailure(AppContext &ctx, const char *what, const QString &folder, const QString &file, const QString &why)
{
    const QString full = Folders::AddBackslash(folder.isEmpty() ? QDir::currentPath() : folder) + file;
    ctx.messages->show(QLatin1String(what) + QStringLiteral(" || File: ") + full + QStringLiteral(" || ") + why,
                       kZipCaption, Msg::Icon::Information, Msg::Ok, Msg::Ok);
}

} // namespace

QString PathOfFile(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileNameOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.mid(slash + 1);
}

uint8_t GetZipContents(AppContext &ctx, uint8_t all, ZipNameQueue &names, const QString &spec,
                       const QString &zipPath, const QString &zipName)
{
    return zipContents(ctx, all, names, spec, zipPath, zipName, nullptr, nullptr);
}

uint8_t RestoreZipFile(AppContext &ctx, uint8_t all, uint8_t toCurrentFolder, uint8_t overwrite,
                       const QString &spec, const QString &target, const QString &zipPath,
                       const QString &zipName)
{
    const QString into = toCurrentFolder ? QDir::currentPath() : target;
    QString folder, file;
    if (!locateZip(ctx, "imp.RestoreZipFile", zipPath, zipName, folder, file))
        return 5;
    if (!QFileInfo(into).isDir()) {
        ctx.messages->show(QStringLiteral("imp.RestoreZipFile - Target Path does not exist. || Path: ") + into,
                           kZipCaption, Msg::Icon::Information, Msg::Ok, Msg::Ok);
        return 5;
    }
    QStringList names;
    QString failure;
    const int32_t n = compression(ctx, QStringLiteral("UnCompress"), overwrite, &names, folder, file, into,
                                  all ? QStringLiteral("*.*") : spec, &failure);
    if (n == 0 && failure.isEmpty())
        failure = QStringLiteral("No file of the job was unpacked.");
    if (!failure.isEmpty()) {
        zipFailure(ctx, "imp.RestoreZipFile - The zip file could not be unpacked.", folder, file, failure);
        return 5;
    }
    for (const QString &name : names) {
        const QString path = Folders::AddBackslash(into) + name;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return 0;
}

QString SelectMailDatFile(AppContext &ctx)
{
    LoadSettings(ctx);
    QString start = ctx.tco.MAILDAT_DIRECTORY.trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::currentPath();

    const QString chosen = openMailDatFile(ctx, start);
    if (chosen.isEmpty())
        return {};
    // A zip by its extension, not by ".zip" anywhere in the path.
    if (!chosen.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return chosen;

    const QString member = pickHeaderMember(ctx, chosen);
    if (member.isEmpty())
        return {};
    const QString base = member.left(member.size() - 4);

    // The job's members as the zip spells them.
    ZipNameQueue all;
    QStringList spec;
    QStringList paths;
    if (GetZipContents(ctx, 1, all, QString(), chosen, QString()) == 0) {
        for (const QString &n : all.SFILENAME) {
            const QString safe = ZipArchive::safeMemberPath(n);
            if (!safe.isEmpty() && isJobFileOf(safe, base)) {
                spec << n;
                paths << safe;
            }
        }
    }
    if (spec.isEmpty()) {
        spec << member;
        paths << member;
    }
    if (RestoreZipFile(ctx, 0, 0, 1, spec.join(QLatin1Char('|')), start, chosen, QString()) != 0)
        return {};
    // No file of an earlier job of that name may survive; removed only once
    // the new ones are in place.
    const QString folder = Folders::AddBackslash(start);
    for (const QString &old : jobFilesIn(start, base)) {
        bool unpacked = false;
        for (const QString &p : paths)
            unpacked = unpacked || QFileInfo(folder + p).absoluteFilePath() == QFileInfo(old).absoluteFilePath();
        if (!unpacked)
            QFile::remove(old);
    }
    return folder + member;
}
