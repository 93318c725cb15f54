#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

struct termios;

// A pseudo-terminal pair standing in for a serial printer: the program
// opens slavePath() as its port, and a reader thread keeps what arrives on
// the master side. A pseudo-terminal has no modem lines (no RTS/CTS, no
// DSR/DTR).
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return master_ >= 0; }
    QString slavePath() const { return slave_; }

    // Everything received so far, once nothing more arrives for a moment.
    QByteArray received();
    void clear();
    // Sends bytes to the program (XON, XOFF).
    bool sendToProgram(const QByteArray &bytes);
    // The line settings the program set on its side.
    bool settings(termios &out) const;
    // The printer goes away: the master side is closed.
    void hangUp();

private:
    void readLoop();
    int master_ = -1;
    QString slave_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<long> arrivals_{0};
    std::mutex lock_;
    QByteArray data_;
};
