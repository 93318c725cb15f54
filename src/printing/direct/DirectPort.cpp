/*
 * Carries command lines to a printer over one of two routes, chosen when the port is opened. A
 * serial port is configured once and held until close; for any other port only the device path is
 * kept, and each line is handed to WriteRawToPort. A successful open has to come before sendLine,
 * and a false result leaves its reason in error_. A failed line does not close the port, so the
 * caller decides whether to go on. Calls wait in the calling thread while the printer holds data
 * back.
 */
#include "printing/direct/DirectPort.h"

#include "platform/Text.h"
#include "printing/direct/PortNames.h"
#include "printing/direct/RawPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace {

// Takes the errno value, which must be read before another call can overwrite it.
QString reason(int err)
{
    return QString::fromStdString(std::system_category().message(err));
}

} // namespace

// Constructor and destructor are defined here because the header only declares QSerialPort, and
// the unique_ptr needs the full type to delete it.
DirectPort::DirectPort() = default;

DirectPort::~DirectPort()
{
    close();
}

bool DirectPort::open(const tagprinters &tpr, const QString &device)
{
    // Gives up a port still held from an earlier open, so that the same device can be opened
    // again; the error and byte count start afresh too.
    close();
    error_.clear();
    bytes_ = 0;
    name_ = text::clip(tpr.PORT).toUpper();
    device_ = device;
    serial_ = IsSerialPortText(tpr.PORT);
    if (device_.isEmpty()) {
        error_ = QStringLiteral("no device is set for this port");
        return false;
    }
    if (!serial_) {
        // opened per line; here only whether it can be
        open_ = RawTargetWritable(device_, &error_);
        return open_;
    }
    open_ = openSerial(tpr);
    // The reason is already copied into error_, so it outlives the port object.
    if (!open_)
        port_.reset();
    return open_;
}

bool DirectPort::openSerial(const tagprinters &tpr)
{
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(device_);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        return false;
    }
    // Copies the port's error text before closing, since closing can clear it, and returns false
    // so that a caller can return its result directly.
    auto failed = [this](const QString &what) {
        error_ = what + QStringLiteral(": ") + port_->errorString();
        port_->close();
        return false;
    };
    // The settings are made on the open port, so a value the device refuses fails here and not at
    // the first line.
    if (!port_->setBaudRate(tpr.BAUD))
        return failed(QStringLiteral("baud rate %1 not set").arg(tpr.BAUD));
    // Any value other than 7 means 8 data bits.
    const QSerialPort::DataBits bits = tpr.DATABITS == 7 ? QSerialPort::Data7 : QSerialPort::Data8;
    if (!port_->setDataBits(bits))
        return failed(QStringLiteral("%1 data bits not set").arg(tpr.DATABITS));
    // 1 is odd and 2 is even; any other value means no parity.
    const QSerialPort::Parity parity = tpr.PARITY == 1   ? QSerialPort::OddParity
                                       : tpr.PARITY == 2 ? QSerialPort::EvenParity
                                                         : QSerialPort::NoParity;
    if (!port_->setParity(parity))
        return failed(QStringLiteral("parity not set"));
    // STOPBITS is a code, not a number of bits: 1 asks for one and a half, 2 for two, anything
    // else for one.
    QSerialPort::StopBits stop = QSerialPort::OneStop;
    if (tpr.STOPBITS == 1)
        stop = QSerialPort::OneAndHalfStop;
    else if (tpr.STOPBITS == 2)
        stop = QSerialPort::TwoStop;
    // The terminal interface of this system has no one and a half stop bits.
    if (stop == QSerialPort::OneAndHalfStop || !port_->setStopBits(stop)) {
        error_ = stop == QSerialPort::OneAndHalfStop
                     ? QStringLiteral("one and a half stop bits are not offered by this system")
                     : QStringLiteral("stop bits not set: ") + port_->errorString();
        port_->close();
        return false;
    }
    // Kept because sendLine has to know whether to wait for DSR before each line.
    handshake_ = tpr.HANDSHAKE;
    switch (tpr.HANDSHAKE) {
    case Handshake::RtsCts:
        if (!port_->setFlowControl(QSerialPort::HardwareControl))
            return failed(QStringLiteral("RTS/CTS handshake not set"));
        break;
    case Handshake::XonXoff:
        if (!port_->setFlowControl(QSerialPort::SoftwareControl))
            return failed(QStringLiteral("XON/XOFF handshake not set"));
        break;
    case Handshake::DsrDtr:
        // No flow mode of its own: DTR is raised for the run, and every
        // line waits for the printer's DSR.
        if (!port_->setFlowControl(QSerialPort::NoFlowControl))
            return failed(QStringLiteral("handshake not set"));
        if (!port_->setDataTerminalReady(true))
            return failed(QStringLiteral("DTR cannot be raised"));
        break;
    // An unknown code ends the open, as running without flow control could lose data.
    default:
        error_ = QStringLiteral("handshake %1 is not one of 0 (CTS/RTS), 1 (XON/XOFF) and 2 (DSR/DTR)")
                     .arg(tpr.HANDSHAKE);
        port_->close();
        return false;
    }
    return true;
}

// Polls the modem lines about every 20 ms until DSR is up or kDsrWaitMs has passed.
bool DirectPort::waitForDsr()
{
    QDeadlineTimer deadline(kDsrWaitMs);
    for (;;) {
        const QSerialPort::PinoutSignals pins = port_->pinoutSignals();
        // A failed read also returns no signals, so the error is tested before a missing DSR is
        // taken as the printer's answer.
        if (port_->error() != QSerialPort::NoError) {
            error_ = QStringLiteral("the modem lines cannot be read: ") + port_->errorString();
            return false;
        }
        // Tested before the deadline, so a DSR raised during the last sleep still counts.
        if (pins & QSerialPort::DataSetReadySignal)
            return true;
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("the printer did not raise DSR");
            return false;
        }
        QThread::msleep(20);
    }
}

bool DirectPort::sendLine(const QByteArray &line)
{
    if (!open_) {
        error_ = QStringLiteral("the port is not open");
        return false;
    }
    if (!serial_) {
        QString why;
        const int rc = WriteRawToPort(device_, line, true, &why);
        if (rc != RawWrite::Written) {
            error_ = why;
            return false;
        }
        // The 2 are the carriage return and line feed that end a line on this route.
        bytes_ += line.size() + 2;
        return true;
    }
    if (handshake_ == Handshake::DsrDtr && !waitForDsr())
        return false;
    // At most 255 bytes leave with the carriage return; what lies past byte 254 is cut off.
    QByteArray out = line.left(254);
    out += '\r';
    // Written straight to the device, so that a failure keeps the system's reason.
    const int fd = port_->handle();
    // One deadline covers the whole line and is not restarted when part of it is taken.
    QDeadlineTimer deadline(kWriteTimeoutMs);
    qsizetype done = 0;
    while (done < out.size()) {
        // The device may take only part: if 60 of 100 bytes go, the next turn starts at byte 60
        // with 40 left.
        const ssize_t n = ::write(fd, out.constData() + done, static_cast<size_t>(out.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // The signal came before any byte was taken, so the repeat sends nothing twice.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const qint64 left = deadline.remainingTime();
            if (left == 0) {
                error_ = QStringLiteral("the printer took no data for %1 seconds").arg(kWriteTimeoutMs / 1000);
                return false;
            }
            pollfd p{fd, POLLOUT, 0};
            // A poll that times out returns 0, which is no error: the write is tried once more,
            // and if still refused the spent deadline ends the loop.
            if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
                error_ = reason(errno);
                return false;
            }
            // a held-back terminal can report room it does not take
            QThread::msleep(10);
            continue;
        }
        // A result of 0 sets no errno, so it gets a text of its own.
        error_ = n < 0 ? reason(errno) : QStringLiteral("the device took no data");
        return false;
    }
    // Reached only when the whole line is out; the bytes of a line that failed midway are not
    // counted.
    bytes_ += out.size();
    return true;
}

// Can be called repeatedly, as open and the destructor do. Name, error and byte count stay
// readable afterwards.
void DirectPort::close()
{
    if (port_) {
        if (port_->isOpen())
            port_->close();
        port_.reset();
    }
    open_ = false;
}
