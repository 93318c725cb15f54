#pragma once
// The port of a direct printer for one run. A serial port ("COM1".."COM4")
// is opened once, with the printer's line settings and handshake, and every
// line goes out followed by a carriage return. A parallel port
// ("LPT1".."LPT3") is the mapped device opened for writing per line, as raw
// bytes followed by a carriage return and a line feed.
#include "core/dictionary/GlobalTables.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

// Handshakes of TPR:HANDSHAKE.
namespace Handshake {
enum : uint16_t { RtsCts = 0, XonXoff = 1, DsrDtr = 2 };
}

class DirectPort {
public:
    DirectPort();
    ~DirectPort();
    DirectPort(const DirectPort &) = delete;
    DirectPort &operator=(const DirectPort &) = delete;

    // Opens the port named by tpr.PORT on device (a parallel port is only
    // remembered). False with the reason in error().
    bool open(const tagprinters &tpr, const QString &device);
    bool isOpen() const { return open_; }
    bool serial() const { return serial_; }
    QString portName() const { return name_; }
    QString device() const { return device_; }

    // Sends one command line with its line end; false with the reason in
    // error() when it did not all go out.
    bool sendLine(const QByteArray &line);
    void close();

    QString error() const { return error_; }
    // Lines and bytes sent so far (line ends included).
    qint64 bytesSent() const { return bytes_; }

    // How long a serial line may take to leave (flow control held back).
    static constexpr int kWriteTimeoutMs = 30000;
    // How long DSR/DTR waits for the printer to raise DSR.
    static constexpr int kDsrWaitMs = 10000;

private:
    bool openSerial(const tagprinters &tpr);
    bool waitForDsr();
    std::unique_ptr<QSerialPort> port_;
    bool open_ = false;
    bool serial_ = false;
    uint16_t handshake_ = 0;
    QString name_;
    QString device_;
    QString error_;
    qint64 bytes_ = 0;
};
