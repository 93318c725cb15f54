/*
 * Sets up on disk and in the printer table what a direct print run reads, and builds both sides of
 * a comparison: probeCommandFile gives the command lines, probeStream the bytes expected from
 * them. The two must change together, since nothing else ties them.
 */
#include "common/DirectRig.h"

#include "core/AppContext.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>

namespace direct_rig {

void mapPort(AppContext &ctx, const QString &folder, const QString &port, const QString &device)
{
    QDir().mkpath(folder);
    ctx.folders.makerFolder = folder;
    ProfileFile::write(ctx.folders.installFile(), QStringLiteral("Ports"), port, device);
}

void writeCommandFile(AppContext &ctx, const QString &name, const QStringList &lines)
{
    // The name is joined to DATAPATH as it stands, so DATAPATH must already end in a slash.
    QFile f(ctx.glo.DATAPATH + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

QStringList probeCommandFile(int dataLines)
{
    QStringList out{QStringLiteral("; a comment"), QStringLiteral("CSTART")};
    for (int i = 1; i <= dataLines; ++i)
        out << QStringLiteral("D%1=").arg(i);
    // The lower-case line has no counterpart in probeStream, and the blanks after CEND do not
    // appear in its "END".
    out << QStringLiteral("ZZEBRA") << QStringLiteral("cLOWER CASE IS A COMMENT") << QStringLiteral("CEND   ");
    return out;
}

QByteArray probeStream(const QList<QByteArray> &elements, bool zebraLines, int copies, const QByteArray &lineEnd,
                       int dataLines)
{
    QByteArray one = "START" + lineEnd;
    // The shorter of the two counts ends the loop: 3 elements with dataLines 12 give "1=", "2="
    // and "3=" only.
    for (int i = 1; i <= dataLines && i <= elements.size(); ++i)
        one += QByteArray::number(i) + "=" + elements.at(i - 1) + lineEnd;
    if (zebraLines)
        one += "ZEBRA" + lineEnd;
    one += "END" + lineEnd;
    return one.repeated(copies);
}

tagprinters addPrinter(storage::Table<tagprinters> &table, const QString &name, const QString &prefix,
                       const QString &port, uint16_t handshake, int16_t darkness)
{
    tagprinters t;
    t.PRINTERNAME = name;
    t.FILEPREFIX = prefix;
    t.PORT = port;
    t.BAUD = 9600;
    t.DATABITS = 8;
    t.STOPBITS = 0;
    t.PARITY = 0;
    t.HANDSHAKE = handshake;
    t.DARKNESS = darkness;
    table.insert(t);
    return t;
}

} // namespace direct_rig
