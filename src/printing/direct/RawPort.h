#pragma once
// Raw output to a parallel port's device or to a file: each call opens the
// target, writes one piece of data and closes it again.
#include <QByteArray>
#include <QString>

namespace RawWrite {
enum : int { Written = 0, CannotOpen = 1, ShortWrite = 2, CloseFailed = 3, CannotPosition = 4 };
}

// Writes data to target (a device path or a file name; trailing blanks of
// both are dropped). With lineEnd, a carriage return and a line feed follow
// the data, unless the data is a single form feed. A target that is not a
// device (a plain file, or one not there yet, which is created) receives
// the data at its end; a missing device (under "/dev", shared memory
// aside) is not created. Returns one of RawWrite; *why gets the system's
// reason of a failure.
int WriteRawToPort(const QString &target, const QByteArray &data, bool lineEnd, QString *why = nullptr);

// Whether WriteRawToPort could open target, without writing to it.
bool RawTargetWritable(const QString &target, QString *why = nullptr);
