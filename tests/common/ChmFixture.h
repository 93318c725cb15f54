#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Compiles a small help file with chmcmd (Debian fp-utils) from the given
// files (path inside the help file, contents). Returns the file's full
// name, or blank with error set.
QString BuildChmFixture(const QString &folder, const QString &fileName,
                        const QList<QPair<QString, QByteArray>> &files, QString *error);

// A one-pixel GIF, for the pictures of fixture pages.
QByteArray TinyGif();

// The reference help file of the tests: "DMMTC.HTM" (contents, linking to
// "235.HTM"), "235.HTM" ("235 Letters" with the picture "img/dot.gif") and
// "M010.HTM" ("M010 Mailable Items").
QString BuildReferenceHelpFixture(const QString &folder, QString *error);
