#include "common/PseudoTerminal.h"

#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    ::close(slave);
    master_ = master;
    slave_ = QString::fromLocal8Bit(name);
    reader_ = std::thread([this] { readLoop(); });
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
}

void PseudoTerminal::readLoop()
{
    char buf[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            std::lock_guard<std::mutex> g(lock_);
            data_.append(buf, n);
            ++arrivals_;
        }
    }
}

QByteArray PseudoTerminal::received()
{
    // settled once no new bytes arrived for a quarter second
    long seen = -1;
    while (seen != arrivals_.load()) {
        seen = arrivals_.load();
        QThread::msleep(250);
    }
    std::lock_guard<std::mutex> g(lock_);
    return data_;
}

void PseudoTerminal::clear()
{
    received();
    std::lock_guard<std::mutex> g(lock_);
    data_.clear();
}

bool PseudoTerminal::sendToProgram(const QByteArray &bytes)
{
    return master_ >= 0 && ::write(master_, bytes.constData(), bytes.size()) == bytes.size();
}

bool PseudoTerminal::settings(termios &out) const
{
    return master_ >= 0 && ::tcgetattr(master_, &out) == 0;
}

void PseudoTerminal::hangUp()
{
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}
