#pragma once
// The port names of a direct printer and the devices of this machine they
// stand for. The maker's install file ("QNIInstall.ini" in the maker's
// folder), section "Ports", maps "COM1".."COM4" and "LPT1".."LPT3" to
// device paths; a name missing there takes its default ("/dev/ttyS0".. and
// "/dev/usb/lp0"..). The map is per machine, so it is not kept in the data
// folder, which several machines may share.
#include <QString>
#include <QStringList>

class Folders;

// "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", in the form's order.
const QStringList &DirectPortNames();
// The port text (trailing blanks and case ignored) as one of the seven
// names; blank when it is none of them.
QString CanonicalPortName(const QString &port);
// "COM" anywhere in the port text, in any case.
bool IsSerialPortText(const QString &port);
// The device the default map gives a port name ("COM1" -> "/dev/ttyS0").
QString DefaultPortDevice(const QString &name);
// The device of a port name on this machine; blank for a text that is not
// one of the seven names.
QString PortDevice(const Folders &folders, const QString &port);
