#include "core/dictionary/StandardWarning.h"

#include "core/support/Messages.h"
#include "platform/StorageFile.h"
#include "platform/StorageTable.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

struct Warning {
    QString title;
    QString text;
    int buttons = Msg::Ok;
    int defaultButton = Msg::Ok;
    Msg::Icon icon = Msg::Icon::Exclamation;
    QString halt;          // ends the program after the message
};

Warning warningFor(long code, const QString &t1, const QString &t2, const QString &err)
{
    const Msg::Icon Q = Msg::Icon::Question;
    const QString endApp = QStringLiteral(".  Press OK to end this application.");
    const QString notAllowed = QStringLiteral(", however %1 are not allowed for this procedure.  Press OK to return to the calling procedure");
    switch (code) {
    case 1:
        return {"Invalid File", "Error: (" + err + ") accessing " + t1 + endApp, Msg::Ok, Msg::Ok,
                Msg::Icon::Exclamation, "Invalid File!"};
    case 2:
        return {"Invalid Key", t1 + " key file is invalid.  Do you want to rebuild the key?", Msg::Yes | Msg::No,
                Msg::Yes, Q, QString()};
    case 3:
        return {"Key Rebuild Error", "Error: (" + err + ") repairing key for " + t1 + endApp, Msg::Ok, Msg::Ok,
                Msg::Icon::Exclamation, "Error Rebuilding Key!"};
    case 4:
        return {"File Creation Error", "Error: (" + err + ") creating " + t1 + endApp, Msg::Ok, Msg::Ok,
                Msg::Icon::Exclamation, "File Creation Error!"};
    case 5:
        return {"File Creation Error", "Error: (" + err + ") opening created file:" + t1 + endApp, Msg::Ok,
                Msg::Ok, Msg::Icon::Exclamation, "File Creation Error!"};
    case 6:
        return {"Procedure not defined", "The Procedure " + t1 + " has not been defined."};
    case 7:
        return {QString(), "Unable to read keyed record.  Error: " + err + ".  Insert Aborted"};
    case 8:
        return {"Range Error", "The value of " + t1 + " must be lower than " + t2 + "."};
    case 9:
        return {"Range Error", "The value of " + t1 + " must be higher than " + t2 + "."};
    case 10:
        return {"Range Error", "The value of " + t1 + " must be between " + t2 + "."};
    case 11:
        return {"Field Contents Error", "The value for " + t1 + " must be found in the " + t2 + " file."};
    case 12:
        return {"Referential Integrity Update Error",
                "This record is referenced from the file " + t1
                    + ".  Linking field(s) have been restricted from change and have been reset to original values."};
    case 13:
        return {"Referential Integrity Delete Error",
                "This record is referenced from the file " + t1
                    + ".  This record cannot be deleted while these references exist."};
    case 14:
        return {"Record Insert Error", "An error was experienced during the update of record.  Error: " + err + "."};
    case 15:
        return {"Update Operation Error",
                err.isEmpty() ? QStringLiteral("This record was changed by another station.")
                              : "An error (" + err
                                    + ") was experienced when attempting to update a record from the file.  Probable Cause: "
                                    + t1 + "."};
    case 16:
        return {"Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?",
                Msg::Yes | Msg::No | Msg::Cancel, Msg::Cancel};
    case 17:
        return {"Delete Operation Error",
                "An error (" + err + ") was experienced when attempting to delete a record from the file " + t1 + "."};
    case 18:
        return {"Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?",
                Msg::Yes | Msg::No | Msg::Cancel, Msg::Cancel};
    case 19:
        return {"Invalid Request", "This procedure was called to insert a record" + notAllowed.arg("inserts")};
    case 20:
        return {"Invalid Request", "This procedure was called to change a record" + notAllowed.arg("changes")};
    case 21:
        return {"Invalid Request", "This procedure was called to delete a record" + notAllowed.arg("deletions")};
    case 22:
        return {"File Creation Not Allowed",
                "The File " + t1 + "was not found, and creation of the file is not allowed" + endApp, Msg::Ok, Msg::Ok,
                Msg::Icon::Exclamation, "File Creation Error!"};
    case 23:
        return {"Update Cancelled", "Are you sure you want to cancel?", Msg::Yes | Msg::No, Msg::No, Q};
    case 24:
        return {"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:" + t1};
    case 25:
        return {"Auto Increment Error", "Attempts to automatically number this record have failed.  Error: " + err + ".",
                Msg::Retry | Msg::Cancel, Msg::Cancel};
    case 26:
        return {"File Load Error", t1 + " File Load Error.  Error: " + err + "."};
    case 27:
        return {"Cancel Request", "Are you certain you want to stop loading " + t1 + "?", Msg::Ok | Msg::Cancel,
                Msg::Cancel, Q};
    case 28:
        return {"File Load Error", t1 + " File Load Error.  The file you've requested contains no text."};
    case 29:
        if (t1 == QLatin1String("Down"))
            return {"End of File Error",
                    "The end of the viewed file was encountered.  Do you want to start again from the beginning?",
                    Msg::Yes | Msg::No, Msg::Yes, Q};
        return {"Beginning of File Error",
                "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?",
                Msg::Yes | Msg::No, Msg::Yes, Q};
    case 30:
        return {"File Access Error", "File (" + t1 + ") could not be opened.  Error: " + err + "."};
    case 31:
        if (t1 == QLatin1String("Put"))
            return {"Process PUT Error",
                    "An error was experienced when making changes to the " + t2 + " file.  Error: " + err};
        return {"Process DELETE Error",
                "An error was experienced when deleting a record from the " + t2 + " file.  Error: " + err};
    case 32:
        return {"Confirm Delete",
                "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
                Msg::Ok | Msg::Cancel, Msg::Cancel, Q};
    case 33:
        return {"Update Cancelled", "Do you want to save the changes to this record?", Msg::Yes | Msg::No | Msg::Cancel,
                Msg::No, Q};
    case 34:
        return {"Transaction Framing Error", "Error: (" + err + ") attempting to frame the " + t1.toLower()
                                                 + " transaction on " + t2 + ".  " + t1 + " transaction cancelled."};
    case 35:
        return {"Record Retrieval Error",
                "Error: (" + err + ") attempting to access a record from the " + t1 + " file.  Returning to previous window."};
    case 36:
        return {"View Open Error",
                "Error: (" + err + ") attempting to open the current VIEW. Filter and Range Limits ignored."};
    case 37:
        return {"Record Added", "This record has been added to the file. Do you want to add another record?",
                Msg::Yes | Msg::No, Msg::Yes, Q};
    case 38:
        return {"Record Was Not Updated",
                "This record was changed by another station. Those changes will now be displayed. Use the Ditto "
                "Button or Ctrl+' to recall your changes."};
    default:
        return {};
    }
}

} // namespace

int StandardWarning(Messages &messages, long code, const QString &text1, const QString &text2,
                    const QString &errorText, QString *halt)
{
    if (halt)
        halt->clear();
    const Warning w = warningFor(code, text::clip(text1), text::clip(text2), errorText);
    if (w.text.isEmpty())
        return 0;
    const int button = messages.show(w.text, w.title, w.icon, w.buttons, w.defaultButton);
    if (code == 2) {
        if (button == Msg::Yes)
            return 2;
        if (halt)
            *halt = QStringLiteral("Invalid Key!");
        return button;
    }
    if (halt && !w.halt.isEmpty())
        *halt = w.halt;
    return button;
}

QString storageErrorText(const storage::Error &e)
{
    const QString text = e.text.isEmpty() ? QStringLiteral("Unknown error") : e.text;
    return (text + QStringLiteral(" (%1)").arg(e.sqliteCode ? e.sqliteCode : int(e.code))).left(150);
}

QString folderWriteFailure(const QString &folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.constData());
    return {};
}

QString dataFolderErrorText(const storage::Error &e, const QString &folder)
{
    const QString reason = folderWriteFailure(folder);
    if (reason.isEmpty())
        return storageErrorText(e);
    return QStringLiteral("the folder %1 cannot be written: %2 - %3")
        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), reason, storageErrorText(e));
}

void ReportStorageError(Messages &messages, const storage::Error &e)
{
    using storage::ErrorCode;
    switch (e.code) {
    case ErrorCode::None:
        return;
    case ErrorCode::DuplicateKey:
        messages.show(QStringLiteral("Adding this record creates a duplicate entry for the key: ") + e.keyDescription,
                      QStringLiteral("Duplicate Key Error"), Msg::Icon::Exclamation);
        return;
    case ErrorCode::NumberingFailed:
        StandardWarning(messages, 25, QString(), QString(), storageErrorText(e));
        return;
    case ErrorCode::RecordNotFound:
        StandardWarning(messages, 35, e.table, QString(), storageErrorText(e));
        return;
    default:
        StandardWarning(messages, 31, QStringLiteral("Put"), e.table.isEmpty() ? e.file : e.table, storageErrorText(e));
        return;
    }
}

bool CheckOpen(Messages &messages, storage::TableCore &table, bool create, bool noCreate, QString *halt)
{
    if (halt)
        halt->clear();
    const QString path = table.file().path();
    const QString name = path + QStringLiteral(" ") + table.name();
    if (!table.file().isOpen() && !QFileInfo::exists(path)) {
        if (noCreate) {
            storage::Error e;
            e.code = storage::ErrorCode::FileNotFound;
            e.text = QStringLiteral("File Not Found");
            StandardWarning(messages, 30, name, QString(), storageErrorText(e));
            if (halt)
                *halt = QStringLiteral("Disk Error");
            return false;
        }
        if (!create) {
            storage::Error e;
            e.code = storage::ErrorCode::FileNotFound;
            e.text = QStringLiteral("File Not Found");
            StandardWarning(messages, 4, name, QString(), storageErrorText(e), halt);
            return false;
        }
        if (!table.open()) {
            StandardWarning(messages, 4, name, QString(), storageErrorText(table.lastError()), halt);
            return false;
        }
        return true;
    }
    if (table.open())
        return true;
    if (table.lastError().code == storage::ErrorCode::Locked && table.open())
        return true;
    const storage::Error e = table.lastError();
    switch (e.code) {
    case storage::ErrorCode::BadStructure:
        StandardWarning(messages, 1, name, QString(), storageErrorText(e), halt);
        return false;
    case storage::ErrorCode::DuplicateKey:
        if (StandardWarning(messages, 2, name, QString(), QString(), halt) != 2)
            return false;
        if (table.buildKeys() && table.open())
            return true;
        StandardWarning(messages, 3, name, QString(), storageErrorText(table.lastError()), halt);
        return false;
    default:
        StandardWarning(messages, 30, name, QString(), storageErrorText(e));
        if (halt)
            *halt = QStringLiteral("Disk Error");
        return false;
    }
}
