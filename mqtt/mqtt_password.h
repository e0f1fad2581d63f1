// The broker's password, in the file mqtt-password beside settings.ini,
// readable by its owner only. Kept as typed: the client has to send it.
#pragma once

#include <string>

namespace lv::mqtt {

// The password stored in the file; empty when there is none (or it cannot
// be read, or is not the owner's alone).
std::string readMqttPassword(const std::string& path);

// Stores it (owner read/write only), replacing the file whole. False with
// the reason in error.
bool writeMqttPassword(const std::string& path, const std::string& password, std::string* error);

}  // namespace lv::mqtt
