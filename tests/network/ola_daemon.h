// An olad of our own for the tests: a scratch config folder owned by the
// olad user (olad refuses to run as root), only the E1.31, Art-Net and
// dummy plugins on, listening on 127.0.0.1. Started and stopped by its PID.
#pragma once

#include <string>
#include <vector>

namespace lv::net::test {

class OlaDaemon {
public:
    OlaDaemon();
    ~OlaDaemon();
    // Why olad cannot run here (not installed, no olad user); empty when it can.
    std::string unavailable() const;
    bool start();   // waits until it answers and its devices are there
    void stop();
    // ola_patch -d DEVICE -p PORT [-i] -u UNIVERSE, the device found by the
    // start of its name ("E1.31", "ArtNet", "Dummy").
    bool patch(const std::string& device, int port, bool input, unsigned universe);
    // The universe's current slots, as olad holds them (the OLA client).
    bool fetch(unsigned universe, std::vector<uint8_t>* slots);
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    int pid_ = -1;
};

}  // namespace lv::net::test
