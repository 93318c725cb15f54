#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Starting documents, web pages and programs.
namespace Shell {

// The address with "http://" in front unless it starts with "http://" or
// "https://" (any case), cut to 256 characters.
QString webAddress(const QString &address);
// Opens the address in the user's browser; no result, no message.
void OpenWebPage(const QString &address);
// Opens a document (a local file) with its program.
bool openDocument(const QString &path);

// Starts a program by its absolute file name, without a shell and without
// waiting. Refuses relative names and files that are not executable.
bool startProgram(const QString &absolutePath, const QStringList &arguments = {});
// Whether startProgram would start the file.
bool canStart(const QString &absolutePath);
// Why startProgram would refuse the file ("it does not exist", ...); blank
// when it would start it.
QString whyNotStartable(const QString &absolutePath);
// startProgram with the folder the program starts in; error receives the
// reason when it does not start.
bool startProgramIn(const QString &absolutePath, const QString &folder, QString *error = nullptr);

// What starts programs; tests put a recorder in its place. Returns the one
// it replaces; an empty one restores the real starter.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments,
                                          const QString &folder, QString *error)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

// Opens a full address (scheme included) in the browser; false when no
// program took it.
bool openAddress(const QString &address);

// Gives a file the permissions of a normal file of the user (read and
// write for the owner, read for others), as after unpacking.
bool SetNormalAttributes(const QString &path);

// The system's text for an error number (errno).
QString FormatErrorText(int code);

} // namespace Shell
