#pragma once
#include <QString>
#include <QStringList>

class Tracer;

// Where the maker's programs keep things. The maker's folder (under the
// XDG config folder, "Quennell") holds "QNIInstall.ini" with section
// "Quennell": "PrivateDir", "BookShelf", "NetBookShelf" and per product its
// program file and data folder ("Crln707Path", "Crln707DataPath"). A key
// missing there is looked up in the settings library's own store in the same
// folder. Nothing is cached: every call reads the files again. Results use
// "/" as separator; the "backslash" flag asks for one trailing "/".
class Folders {
public:
    // Defaults from the XDG locations and the running executable.
    Folders();

    QString makerFolder;        // holds "QNIInstall.ini"
    QString programFile;        // full file name of the running program
    QString defaultDataFolder;  // data folder of product 1 when no key names one
    QString defaultPrivateFolder;
    const Tracer *tracer = nullptr;

    QString installFile() const;   // makerFolder + "/QNIInstall.ini"
    QString ownStoreFile() const;  // makerFolder + "/qnini.ini"

    QString AppCompletePathName() const;
    static QString ExtractDirFromPathname(const QString &path, bool backslash);
    static QString qnLongpath(const QString &path);
    static QString AddBackslash(const QString &path);
    static QString RemoveBackslash(const QString &path);
    static QString withBackslash(const QString &path, bool backslash);

    QString QnNewLabelItem(const QString &key, bool backslash) const;
    QString ReadFolderKey(const QString &key, bool backslash) const;
    QString qnPrivDir(bool backslash) const;
    QString qnDir(bool backslash) const;
    QString QnNetDir(bool backslash) const;

    // Product locator; this program is product 1.
    QString ProductDataPath(int product, bool backslash) const;
    QString ProductProgramPath(int product, bool backslash) const;
    QString ExpandShelfMacro(const QString &value) const;

    // Program folder without trailing "/": the product's program folder,
    // else the folder of the running program (never the current folder).
    QString ProgramFolderOf(int product) const;
    // Data folder without trailing "/": the product's data folder; for
    // product 1 the default data folder when no key names one; else blank.
    QString DataFolderOf(int product) const;

private:
    // The key from the install file, else from the library's own store.
    QString installOrOwnKey(const QString &key, bool backslash) const;
    QString folderKey(const QString &key, bool backslash, const char *tag) const;
    void trace(const QString &text) const;
};

// A folder with one trailing "/" (blank stays blank), for joining file names.
QString AppendBackslash(const QString &path);

// The folders the shipped data (labeling-list sample set, ...) is looked for
// in, in order: "../share/crateline" beside the running program, then the
// build tree's copy for a developer build.
QStringList ShippedDataPlaces();
// The first of those that exists. When none does, the first place, and a
// warning naming every place looked in.
QString ShippedDataFolder();
