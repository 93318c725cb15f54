#pragma once
#include <QString>
#include <QStringList>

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

// Gives a file the permissions of a normal file of the user (read and
// write for the owner, read for others), as after unpacking.
bool SetNormalAttributes(const QString &path);

// The system's text for an error number (errno).
QString FormatErrorText(int code);

} // namespace Shell
