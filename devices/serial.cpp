#include "devices/serial.h"

#include <poll.h>

#include <QSerialPort>

#include "app/state.h"
#include "devices/encode.h"

namespace lv {

namespace {

QSerialPort* dataPort = nullptr;  // main thread only

bool safePart(const std::string& part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Every '/'-separated part of s from `from` on is a safe name.
bool safeParts(const std::string& s, std::size_t from) {
    while (from <= s.size()) {
        std::size_t end = s.find('/', from);
        if (end == std::string::npos) end = s.size();
        if (!safePart(s.substr(from, end - from))) return false;
        from = end + 1;
    }
    return true;
}

// Qt reports a full line (EAGAIN) and a vanished device (EIO) alike as a
// resource or write error. Only a device that has gone leaves the terminal
// hung up or in error; a full line is simply tried again later.
bool lineHungUp(QSerialPort* port) {
    pollfd p{static_cast<int>(port->handle()), POLLOUT, 0};
    if (p.fd < 0) return true;
    if (poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Drops the port after the system took its device away. The object goes at
// the next turn of the event loop, since this runs inside its own signal.
void portFailed(QSerialPort* port) {
    QObject::disconnect(port, nullptr, nullptr, nullptr);
    if (dataPort == port) {
        dataPort = nullptr;
        serialOpen = 0;
    }
    port->close();
    port->deleteLater();
}

}  // namespace

std::string serialDevicePath(const std::string& name) {
    if (name.empty()) return {};
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm')) {
        bool digits = name.size() <= 3 + 6;
        for (std::size_t i = 3; i < name.size() && digits; ++i) digits = name[i] >= '0' && name[i] <= '9';
        if (digits) {
            const long n = std::stol(name.substr(3));
            if (n < 1) return {};
            return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    if (name[0] == '/') return safeParts(name, 1) ? name : std::string{};
    return safeParts(name, 0) ? "/dev/" + name : std::string{};
}

bool openDataPort(const std::string& name) {
    closeDataPort();
    const std::string path = serialDevicePath(name);
    if (path.empty()) return false;
    auto* port = new QSerialPort;
    port->setPortName(QString::fromStdString(path));
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::WriteOnly)) {
        delete port;
        return false;
    }
    QObject::connect(port, &QSerialPort::errorOccurred, port, [port](QSerialPort::SerialPortError e) {
        if ((e == QSerialPort::ResourceError || e == QSerialPort::WriteError) && lineHungUp(port)) portFailed(port);
    });
    dataPort = port;
    serialOpen = 1;
    return true;
}

void closeDataPort() {
    if (dataPort) {
        QObject::disconnect(dataPort, nullptr, nullptr, nullptr);
        // Pending output is discarded so that closing never waits for the line.
        dataPort->clear(QSerialPort::Output);
        dataPort->close();
        delete dataPort;
        dataPort = nullptr;
    }
    serialOpen = 0;
}

void serialTick() {
    if (serialEnabled.load() != 1 || serialOpen.load() != 1) return;
    QSerialPort* port = dataPort;
    if (!port || !port->isOpen()) return;
    // A line that cannot keep up loses whole frames, never the main thread.
    if (port->bytesToWrite() > serialBacklogLimit) return;
    int32_t levels[channelCount];
    for (int i = 0; i < channelCount; ++i) levels[i] = serialLevels[i].load(std::memory_order_relaxed);
    const auto frame = serialFrame(levels, frameTail.load());
    // Queued here, handed to the (non-blocking) descriptor by the event loop
    // as soon as the line can take it.
    port->write(reinterpret_cast<const char*>(frame.data()), serialFrameBytes);
}

long long serialPendingBytes() { return dataPort ? dataPort->bytesToWrite() : 0; }

}  // namespace lv
