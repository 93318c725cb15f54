/*
 * Turns the port text of a printer record into a device path. The text is first reduced to one of
 * seven fixed names, then looked up in the install file, and the built-in default is used when no
 * entry is found.
 */
#include "printing/direct/PortNames.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"

const QStringList &DirectPortNames()
{
    static const QStringList names = {QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
                                      QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                      QStringLiteral("COM4")};
    return names;
}

QString CanonicalPortName(const QString &port)
{
    const QString name = text::clip(port).toUpper();
    return DirectPortNames().contains(name) ? name : QString();
}

bool IsSerialPortText(const QString &port)
{
    // Looser than CanonicalPortName: "COM9" counts as serial here although it is not a valid port.
    return port.toUpper().contains(QLatin1String("COM"));
}

QString DefaultPortDevice(const QString &name)
{
    const QString n = CanonicalPortName(name);
    if (n.isEmpty())
        return QString();
    // The canonical name has exactly four characters, so index 3 is its digit. Devices count from
    // zero: "COM3" gives "/dev/ttyS2" and "LPT1" gives "/dev/usb/lp0".
    const int digit = n.at(3).digitValue();
    if (n.startsWith(QLatin1String("COM")))
        return QStringLiteral("/dev/ttyS%1").arg(digit - 1);
    return QStringLiteral("/dev/usb/lp%1").arg(digit - 1);
}

QString PortDevice(const Folders &folders, const QString &port)
{
    const QString n = CanonicalPortName(port);
    if (n.isEmpty())
        return QString();
    // A blank entry counts as missing and falls back to the default.
    const QString mapped = ProfileFile::read(folders.installFile(), QStringLiteral("Ports"), n).trimmed();
    return mapped.isEmpty() ? DefaultPortDevice(n) : mapped;
}
