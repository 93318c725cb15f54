#include "platform/Folders.h"

#include "platform/ProfileFile.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Quennell");

struct ProductKeys {
    int product;
    const char *programKey;
    const char *dataKey;
};
const ProductKeys kProducts[] = {
    {1, "Crln707Path", "Crln707DataPath"},
};

const ProductKeys *productKeys(int product)
{
    for (const auto &p : kProducts)
        if (p.product == product)
            return &p;
    return nullptr;
}
} // namespace

Folders::Folders()
{
    makerFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/Quennell");
    defaultDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        + QStringLiteral("/Quennell/Crateline");
    defaultPrivateFolder = makerFolder;
    if (QCoreApplication::instance())
        programFile = QCoreApplication::applicationFilePath();
}

QString Folders::installFile() const
{
    const QString name = QStringLiteral("QNIInstall.ini");
    const QString path = makerFolder + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    // Other programs of the maker spell it in their own case.
    const QStringList found = QDir(makerFolder).entryList(QDir::Files);
    for (const QString &f : found)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return makerFolder + QLatin1Char('/') + f;
    return path;
}
QString Folders::ownStoreFile() const { return makerFolder + QStringLiteral("/qnini.ini"); }

void Folders::trace(const QString &text) const
{
    if (tracer)
        tracer->DebugTrace(text);
}

QString Folders::AppCompletePathName() const
{
    const QString r = qnLongpath(programFile);
    trace(QStringLiteral("AppCompletePathName loc:ComplPathName=") + r);
    return r;
}

QString Folders::ExtractDirFromPathname(const QString &path, bool backslash)
{
    const QString p = path.trimmed();
    const int at = p.lastIndexOf(QLatin1Char('/'));
    if (at < 0)
        return QString();
    QString r = p.left(at + 1);
    if (!backslash)
        r.chop(1);
    return qnLongpath(r);
}

// Paths have one form here; the conversion leaves every path as it is.
QString Folders::qnLongpath(const QString &path) { return path; }

QString Folders::AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString Folders::RemoveBackslash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

QString Folders::withBackslash(const QString &path, bool backslash)
{
    return backslash ? AddBackslash(path) : RemoveBackslash(path);
}

QString Folders::QnNewLabelItem(const QString &key, bool backslash) const
{
    QString v = ProfileFile::read(installFile(), kSection, key).trimmed();
    if (v.isEmpty())
        return v;
    v = withBackslash(qnLongpath(v), backslash);
    trace(QStringLiteral("QnNewLabelItem loc:path=") + v);
    return v;
}

QString Folders::ReadFolderKey(const QString &key, bool backslash) const
{
    const QString v = ProfileFile::read(ownStoreFile(), kSection, key).trimmed();
    if (v.isEmpty())
        return v;
    return withBackslash(qnLongpath(v), backslash);
}

QString Folders::installOrOwnKey(const QString &key, bool backslash) const
{
    const QString v = QnNewLabelItem(key, backslash);
    return v.isEmpty() ? ReadFolderKey(key, backslash) : v;
}

QString Folders::folderKey(const QString &key, bool backslash, const char *tag) const
{
    QString v = installOrOwnKey(key, true);
    if (v.isEmpty())
        return v;
    v = withBackslash(qnLongpath(v), backslash);
    trace(QLatin1String(tag) + v);
    return v;
}

QString Folders::qnPrivDir(bool backslash) const
{
    const QString v = folderKey(QStringLiteral("PrivateDir"), backslash, "qnPrivDir loc:path=");
    if (!v.isEmpty() || defaultPrivateFolder.isEmpty())
        return v;
    return withBackslash(defaultPrivateFolder, backslash);
}

QString Folders::qnDir(bool backslash) const
{
    return folderKey(QStringLiteral("BookShelf"), backslash, "qnDir qnDir=");
}

QString Folders::QnNetDir(bool backslash) const
{
    return folderKey(QStringLiteral("NetBookShelf"), backslash, "QnNetDir loc:path=");
}

QString Folders::ExpandShelfMacro(const QString &value) const
{
    // The case of the value is kept: folder names here are case-sensitive.
    QString v = value;
    while (!v.isEmpty() && v.front().isSpace())
        v.remove(0, 1);
    struct Macro {
        const char *name;
        bool net;
    };
    for (const Macro m : {Macro{"%BS%", false}, Macro{"%NBS%", true}}) {
        const QString name = QLatin1String(m.name);
        for (const QChar sep : {QLatin1Char('/'), QLatin1Char('\\')}) {
            const int p = v.indexOf(name + sep, 0, Qt::CaseInsensitive);
            if (p < 0)
                continue;
            const QString rest = v.mid(p + name.size() + 1);
            const QString shelf = m.net ? QnNetDir(false) : qnDir(false);
            return shelf.trimmed() + QLatin1Char('/') + rest;
        }
    }
    return v;
}

QString Folders::ProductDataPath(int product, bool backslash) const
{
    const ProductKeys *k = productKeys(product);
    if (!k)
        return QString();
    const QString v = installOrOwnKey(QLatin1String(k->dataKey), false);
    if (v.isEmpty())
        return v;
    return withBackslash(ExpandShelfMacro(v), backslash);
}

QString Folders::ProductProgramPath(int product, bool backslash) const
{
    const ProductKeys *k = productKeys(product);
    if (!k)
        return QString();
    const QString v = installOrOwnKey(QLatin1String(k->programKey), false);
    if (v.isEmpty())
        return v;
    const QString r = ExtractDirFromPathname(ExpandShelfMacro(v), backslash);
    trace(QStringLiteral("ExtractDirFromPathname loc:result=") + r);
    return r;
}

QString Folders::ProgramFolderOf(int product) const
{
    const QString p = RemoveBackslash(ProductProgramPath(product, false));
    if (!p.isEmpty())
        return p;
    return ExtractDirFromPathname(programFile, false);
}

QString Folders::DataFolderOf(int product) const
{
    const QString p = RemoveBackslash(ProductDataPath(product, false));
    if (!p.isEmpty() || product != 1)
        return p;
    return RemoveBackslash(defaultDataFolder);
}

QString AppendBackslash(const QString &path)
{
    return Folders::AddBackslash(path.left(260));
}

QStringList ShippedDataPlaces()
{
    QStringList places;
    if (QCoreApplication::instance())
        places << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/crateline"));
#ifdef CRATELINE_BUILD_DATA_DIR
    // Only for a program run from the build tree (or with no application):
    // an installed program never reads the build tree.
    const QString built = QDir::cleanPath(QStringLiteral(CRATELINE_BUILD_DATA_DIR));
    const QString buildTree = QDir::cleanPath(built + QStringLiteral("/../.."));
    const bool inBuildTree = !QCoreApplication::instance()
        || QDir::cleanPath(QCoreApplication::applicationDirPath()).startsWith(buildTree + QLatin1Char('/'));
    if (inBuildTree && !places.contains(built))
        places << built;
#endif
    return places;
}

QString ShippedDataFolder()
{
    const QStringList places = ShippedDataPlaces();
    for (const QString &p : places)
        if (QFileInfo(p).isDir())
            return p;
    qWarning("The program's data folder is missing; looked in: %s",
             qPrintable(places.join(QStringLiteral(", "))));
    return places.value(0);
}
