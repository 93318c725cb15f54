// Direct printer ports: the port map, raw writes to devices and files,
// and serial ports on a pseudo-terminal (line settings, XON/XOFF, the
// open and failure paths; a pseudo-terminal has no modem lines, so
// RTS/CTS and DSR/DTR cannot be driven here).
#include "common/PseudoTerminal.h"

#include "platform/Folders.h"
#include "platform/ProfileFile.h"
#include "printing/direct/DirectPort.h"
#include "printing/direct/PortNames.h"
#include "printing/direct/RawPort.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <termios.h>
#include <thread>

namespace {

// A file that cannot be read gives the same result as an empty one. The callers compare with
// content that is not empty, so a missing file still fails the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The base setting is 9600 baud, 8 data bits, no parity and one stop bit, which is coded as 0. The
// handshake is 0 for CTS/RTS, 1 for XON/XOFF and 2 for DSR/DTR. Tests change single fields from
// here.
tagprinters serialPrinter(uint16_t handshake)
{
    tagprinters t;
    t.PORT = QStringLiteral("COM1");
    t.BAUD = 9600;
    t.DATABITS = 8;
    t.STOPBITS = 0;
    t.PARITY = 0;
    t.HANDSHAKE = handshake;
    return t;
}

} // namespace

// Temporary files and /dev/full take the place of parallel devices, and a pseudo-terminal that of
// a serial one. The tests go from the port name to its device, then to single raw writes, and last
// to DirectPort, which adds opening, line ends and error texts on top.
class TestDirectPorts : public QObject {
    Q_OBJECT
private slots:
    void portDevices_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // The default devices count from zero while the port names count from one, so COM1 is
        // ttyS0 and COM4 is ttyS3.
        QTest::newRow("COM1 default") << "COM1" << "/dev/ttyS0";
        QTest::newRow("COM4 default") << "COM4" << "/dev/ttyS3";
        QTest::newRow("LPT1 default") << "LPT1" << "/dev/usb/lp0";
        QTest::newRow("LPT3 default") << "LPT3" << "/dev/usb/lp2";
        // The map holds the key "COM2", so the name from the printer record has to be matched
        // without regard to case. The next row does the same for a trailing blank.
        QTest::newRow("mapped, lower case, blanks") << "com2" << "/dev/ttyUSB0";
        QTest::newRow("mapped LPT2") << "LPT2 " << "/tmp/tags.prn";
        // An empty device means that the name is not a port. COM stops at 4 and LPT at 3, and a
        // device path given as the name is refused too.
        QTest::newRow("COM5 is no port") << "COM5" << "";
        QTest::newRow("LPT4 is no port") << "LPT4" << "";
        QTest::newRow("a path is no port") << "/dev/sda" << "";
        QTest::newRow("blank") << "" << "";
    }
    void portDevices()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QTemporaryDir dir;
        Folders folders;
        folders.makerFolder = dir.path();
        // Both entries are written for every row, so the default rows also show that a map without
        // their port leaves the default in force.
        ProfileFile::write(folders.installFile(), QStringLiteral("Ports"), QStringLiteral("COM2"),
                           QStringLiteral("/dev/ttyUSB0"));
        ProfileFile::write(folders.installFile(), QStringLiteral("Ports"), QStringLiteral("LPT2"),
                           QStringLiteral("/tmp/tags.prn"));
        QCOMPARE(PortDevice(folders, port), device);
    }

    // Lines are appended with CR LF; a lone form feed goes without one.
    void rawWritesAppendToAFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lpt1.prn"));
        QCOMPARE(WriteRawToPort(file, "FIRST  ", true), int(RawWrite::Written)); // a missing file is created
        QCOMPARE(WriteRawToPort(file, "\f", true), int(RawWrite::Written));
        // Trailing blanks go before the test for a lone form feed, so this counts as one and gets
        // no CR LF.
        QCOMPARE(WriteRawToPort(file, "\f  ", true), int(RawWrite::Written));
        // With false no line end is added, and the next write continues directly behind the text.
        QCOMPARE(WriteRawToPort(file, "NO END", false), int(RawWrite::Written));
        // Two form feeds are not a lone one, so CR LF follows them.
        QCOMPARE(WriteRawToPort(file, "\f\f", true), int(RawWrite::Written));
        QCOMPARE(readAll(file), QByteArray("FIRST\r\n\f\fNO END\f\f\r\n"));
    }

    void rawWriteFailures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reason");
        // Only the file itself may be created, not the folder that should hold it.
        QTest::newRow("missing folder") << "/nonexistent-folder/lpt1" << int(RawWrite::CannotOpen)
                                        << "No such file or directory";
        // /dev/full can be opened but refuses every write for lack of space, so the failure is a
        // short write and not a failed open.
        QTest::newRow("device full") << "/dev/full" << int(RawWrite::ShortWrite) << "No space left on device";
        QTest::newRow("missing device is not made") << "/dev/no-such-lp" << int(RawWrite::CannotOpen)
                                                    << "No such file or directory";
    }
    void rawWriteFailures()
    {
        QFETCH(QString, target);
        QFETCH(int, result);
        QFETCH(QString, reason);
        QString why;
        QCOMPARE(WriteRawToPort(target, "LINE", true, &why), result);
        QCOMPARE(why, reason);
        // A mistyped or unplugged device must not leave an ordinary file in its place, which would
        // then swallow later output without an error. /dev/full passes because it is a character
        // device.
        QVERIFY(!QFileInfo(target).isFile());
    }

    // A parallel port writes every line to its device, each with CR LF.
    void parallelPortLines()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lp0"));
        tagprinters t;
        t.PORT = QStringLiteral("LPT1");
        DirectPort port;
        QVERIFY(port.open(t, file));
        QVERIFY(!port.serial());
        QVERIFY(port.sendLine("^XA"));
        QVERIFY(port.sendLine("^FDHELLO"));
        QCOMPARE(readAll(file), QByteArray("^XA\r\n^FDHELLO\r\n"));
        DirectPort full;
        // Opening succeeds, so the full device shows only when the first line is written.
        QVERIFY(full.open(t, QStringLiteral("/dev/full")));
        QVERIFY(!full.sendLine("^XA"));
        QCOMPARE(full.error(), QStringLiteral("No space left on device"));
    }

    void serialLineSettings_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("handshake");
        // The termios constant is kept in the row because cfgetospeed() returns that constant,
        // which need not equal the baud rate as a number.
        QTest::addColumn<int>("speed");
        // a pseudo-terminal keeps 8 data bits without parity whatever is asked
        QTest::newRow("9600 8N1 xon") << 9600 << 8 << 0 << 0 << 1 << int(B9600);
        // Stop bits are coded, not counted: 0 is one, 1 is one and a half and 2 is two.
        QTest::newRow("300 8N2 rts") << 300 << 8 << 0 << 2 << 0 << int(B300);
        QTest::newRow("2400 8N1 rts") << 2400 << 8 << 0 << 0 << 0 << int(B2400);
        QTest::newRow("4800 8N2 xon") << 4800 << 8 << 0 << 2 << 1 << int(B4800);
    }
    void serialLineSettings()
    {
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(int, handshake);
        QFETCH(int, speed);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        tagprinters t = serialPrinter(static_cast<uint16_t>(handshake));
        t.BAUD = baud;
        t.DATABITS = static_cast<uint16_t>(dataBits);
        t.PARITY = static_cast<uint16_t>(parity);
        t.STOPBITS = static_cast<uint16_t>(stopBits);
        DirectPort port;
        QVERIFY2(port.open(t, pty.slavePath()), qPrintable(port.error()));
        QVERIFY(port.serial());
        termios tio{};
        // Reads the settings back from the terminal, so the checks below see what took effect and
        // not what was asked for.
        QVERIFY(pty.settings(tio));
        QCOMPARE(int(cfgetospeed(&tio)), speed);
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(dataBits == 7 ? CS7 : CS8));
        QCOMPARE(bool(tio.c_cflag & PARENB), parity != 0);
        QCOMPARE(bool(tio.c_cflag & PARODD), parity == 1);
        QCOMPARE(bool(tio.c_cflag & CSTOPB), stopBits == 2);
        // The two kinds of flow control exclude each other: handshake 0 sets CRTSCTS alone, and
        // handshake 1 sets IXON and IXOFF alone.
        QCOMPARE(bool(tio.c_cflag & CRTSCTS), handshake == 0);
        QCOMPARE(bool(tio.c_iflag & IXON), handshake == 1);
        QCOMPARE(bool(tio.c_iflag & IXOFF), handshake == 1);
        QVERIFY(port.sendLine("LINE"));
        // A serial line ends in CR alone, unlike the CR LF of a parallel port. The exact match
        // also shows that the terminal adds nothing to the output.
        QCOMPARE(pty.received(), QByteArray("LINE\r"));
    }

    // Lines longer than 254 characters are cut on a serial port.
    void serialLinesAreCut()
    {
        PseudoTerminal pty;
        DirectPort port;
        QVERIFY(port.open(serialPrinter(1), pty.slavePath()));
        QVERIFY(port.sendLine(QByteArray(300, 'x')));
        // The limit applies to the text before the line end is added, so 300 characters become 254
        // and a CR, 255 bytes in all.
        QCOMPARE(pty.received(), QByteArray(254, 'x') + '\r');
    }

    // XOFF from the printer holds the output back until XON.
    void xonXoffHoldsTheOutput()
    {
        PseudoTerminal pty;
        DirectPort port;
        QVERIFY(port.open(serialPrinter(1), pty.slavePath()));
        QVERIFY(port.sendLine("BEFORE"));
        QCOMPARE(pty.received(), QByteArray("BEFORE\r"));
        // Empties the record of received bytes, so the checks below see only what comes after
        // XOFF.
        pty.clear();
        // 0x13 is XOFF and 0x11, sent further down, is XON.
        QVERIFY(pty.sendToProgram("\x13"));
        // Gives the terminal time to act on XOFF. Without the pause the next line could slip
        // through before the output is held.
        QTest::qWait(100);
        bool sent = false;
        // Sending may block until XON arrives, so it runs on a thread of its own while this one
        // plays the printer.
        std::thread writer([&] { sent = port.sendLine("HELD"); });
        QCOMPARE(pty.received(), QByteArray());
        QVERIFY(pty.sendToProgram("\x11"));
        // The flag is a plain bool, so it may be read only after the thread has been joined.
        writer.join();
        QVERIFY2(sent, qPrintable(port.error()));
        QCOMPARE(pty.received(), QByteArray("HELD\r"));
    }

    void serialOpenFailures_data()
    {
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("handshake");
        QTest::addColumn<bool>("missingDevice");
        QTest::addColumn<QString>("reason");
        // An empty reason means that the text is not compared, only that there is one.
        QTest::newRow("no such device") << 8 << 0 << 1 << true << "";
        QTest::newRow("one and a half stop bits")
            << 8 << 1 << 1 << false << "one and a half stop bits are not offered by this system";
        // a pseudo-terminal takes 8 data bits only
        QTest::newRow("a setting the device refuses") << 7 << 0 << 1 << false << "7 data bits not set";
        QTest::newRow("handshake 3") << 8 << 0 << 3 << false
                                     << "handshake 3 is not one of 0 (CTS/RTS), 1 (XON/XOFF) and 2 (DSR/DTR)";
        // a pseudo-terminal has no DTR line
        QTest::newRow("DSR/DTR without modem lines") << 8 << 0 << 2 << false << "DTR cannot be raised";
    }
    void serialOpenFailures()
    {
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(int, handshake);
        QFETCH(bool, missingDevice);
        QFETCH(QString, reason);
        PseudoTerminal pty;
        tagprinters t = serialPrinter(static_cast<uint16_t>(handshake));
        t.DATABITS = static_cast<uint16_t>(dataBits);
        t.STOPBITS = static_cast<uint16_t>(stopBits);
        DirectPort port;
        QVERIFY(!port.open(t, missingDevice ? QStringLiteral("/dev/no-such-tty") : pty.slavePath()));
        // A failed open must leave the port closed, even where the device itself was opened and a
        // setting was then refused.
        QVERIFY(!port.isOpen());
        QVERIFY(!port.error().isEmpty());
        if (!reason.isEmpty())
            QVERIFY2(port.error().startsWith(reason), qPrintable(port.error()));
        // Sending on a port that is not open fails quietly, and the check below shows that nothing
        // got out during the failed set-up either.
        QVERIFY(!port.sendLine("X"));
        QCOMPARE(pty.received(), QByteArray());
    }

    // The printer goes away: the next line fails with the system's reason.
    void serialPortGoesAway()
    {
        // Held by pointer so that the terminal can be destroyed while the port still has its end
        // open.
        auto pty = std::make_unique<PseudoTerminal>();
        DirectPort port;
        QVERIFY(port.open(serialPrinter(1), pty->slavePath()));
        QVERIFY(port.sendLine("ONE"));
        QCOMPARE(pty->received(), QByteArray("ONE\r"));
        // Once the other end is closed, writes to the slave fail with EIO, whose system text is
        // the one expected below.
        pty.reset();
        QVERIFY(!port.sendLine("TWO"));
        QCOMPARE(port.error(), QStringLiteral("Input/output error"));
    }
};

QTEST_GUILESS_MAIN(TestDirectPorts)
#include "test_directports.moc"
