#pragma once
// Choosing the Mail.Dat input: a header file, or a zip from which one
// job's HDR, SEG, CSM and CLR members are unpacked into the Mail.Dat
// import folder (TCO:MAILDAT_DIRECTORY, else the current folder).
//
// How to use: QString hdr = SelectMailDatFile(ctx);  // blank: cancelled
// The open dialog and the choice among several header members are asked
// of ctx.dialogs.
// The zip is listed and unpacked through ctx.barcodes (COMPRESSION).
#include <QString>
#include <QStringList>
#include <cstdint>

struct AppContext;

QString SelectMailDatFile(AppContext &ctx);

// The zip layer over the service. Results: 0 done, 5 failed.
struct ZipNameQueue {
    QStringList SFILENAME;
};
uint8_t GetZipContents(AppContext &ctx, uint8_t all, ZipNameQueue &names, const QString &spec,
                       const QString &zipPath, const QString &zipName);
uint8_t RestoreZipFile(AppContext &ctx, uint8_t all, uint8_t toCurrentFolder, uint8_t overwrite,
                       const QString &spec, const QString &target, const QString &zipPath,
                       const QString &zipName);

// The folder part with its trailing "/" and the name part of a path.
QString PathOfFile(const QString &path);
QString FileNameOfPath(const QString &path);
