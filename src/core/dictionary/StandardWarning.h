#pragma once
#include <QString>

class Messages;

namespace storage {
class DataFile;
class TableCore;
struct Error;
} // namespace storage

// The numbered standard messages. Returns the button pressed (Msg::Button),
// or 2 after a confirmed key rebuild (code 2). For the codes that end the
// program, *halt (when given) receives the halt text ("Invalid File!") and
// the caller ends the program; otherwise *halt is left empty.
int StandardWarning(Messages &messages, long code, const QString &text1 = QString(),
                    const QString &text2 = QString(), const QString &errorText = QString(),
                    QString *halt = nullptr);

// Shows a failed read or write of a data file as the access layer words
// it: a duplicate key names the key's description ("Adding this record
// creates a duplicate entry for the key: tcn:ContainerID_key").
void ReportStorageError(Messages &messages, const storage::Error &e);

// Error text of a storage failure: its text, a blank and "(" code ")".
QString storageErrorText(const storage::Error &e);

// Why no file can be made in folder, in the system's words; blank when
// one can.
QString folderWriteFailure(const QString &folder);

// The error slot of a failed write into a data folder: when the folder
// takes no files, the folder and the system's reason before the storage
// text; else storageErrorText(e).
QString dataFolderErrorText(const storage::Error &e, const QString &folder);

// Opens a table, repairing what can be repaired: a locked file is tried
// again, a missing one created when create is set, broken keys rebuilt
// after asking. False with *halt set when the program must end.
bool CheckOpen(Messages &messages, storage::TableCore &table, bool create, bool noCreate,
               QString *halt);
