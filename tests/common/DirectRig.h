#pragma once
#include "core/dictionary/GlobalTables.h"
#include "platform/StorageTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct AppContext;

// Direct printers for a test: the port map in the maker's install file,
// command files in the data folder and printer records.
namespace direct_rig {

// Points ctx.folders.makerFolder at folder and maps port names to devices
// there ("COM1" -> "/dev/pts/3").
void mapPort(AppContext &ctx, const QString &folder, const QString &port, const QString &device);

// Writes a command file into the data folder.
void writeCommandFile(AppContext &ctx, const QString &name, const QStringList &lines);

// The lines of a command file that sends every element: "CSTART", "D<n>="
// for n in 1..dataLines, a "Z" line, a comment, a lower-case "c" line, "CEND".
QStringList probeCommandFile(int dataLines = 12);
// What probeCommandFile sends for the elements: "START", "<n>=" with
// element n (lines past the elements skipped), "ZEBRA" when zebraLines,
// "END"; each followed by lineEnd; the whole repeated per copy.
QByteArray probeStream(const QList<QByteArray> &elements, bool zebraLines, int copies, const QByteArray &lineEnd,
                       int dataLines = 12);

// A printer record, inserted; its number is written back.
tagprinters addPrinter(storage::Table<tagprinters> &table, const QString &name, const QString &prefix,
                       const QString &port, uint16_t handshake = 1, int16_t darkness = 7);

} // namespace direct_rig
