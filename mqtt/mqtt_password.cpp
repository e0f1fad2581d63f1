// The broker's password: its file and lumivexor --mqtt-password.
#include "mqtt/mqtt_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/password_command.h"
#include "app/secret_file.h"
#include "mqtt/mqtt.h"

namespace lv::mqtt {

namespace {

// Longest password accepted, in bytes; the file may hold one extra byte for a line ending.
constexpr size_t longest = 1024;

}  // namespace

std::string readMqttPassword(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link as the final path component; a missing file gives an
    // empty password.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st {};
    char buf[longest + 2];
    ssize_t n = -1;
    // A file others may read has been seen by them: still used, it is the
    // user's choice, but only a regular file.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = read(fd, buf, sizeof buf);
    close(fd);
    // A read of 1026 bytes, a full buffer, is too long and refused, as is an empty file;
    // "secret\n" gives "secret" after the line ending is stripped.
    if (n <= 0 || static_cast<size_t>(n) > longest + 1) return {};
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool writeMqttPassword(const std::string& path, const std::string& password, std::string* error) {
    return writeOwnerOnlyLine(path, password, error);
}

int runMqttPasswordCommand(int argc, char** argv) {
    std::string password;
    const int refused = askNewPassword(
        argc, argv, "--mqtt-password", "Password for the MQTT broker: ",
        [](const std::string& p) {
            // An empty string accepts the password; any other text is the refusal shown.
            return p.size() > longest ? "the password is longer than " + std::to_string(longest) + " characters"
                                      : std::string();
        },
        &password);
    // A nonzero refusal is returned as the exit status.
    if (refused != 0) return refused;
    std::string error;
    if (!writeMqttPassword(passwordFile, password, &error)) {
        std::fprintf(stderr, "lumivexor: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "lumivexor: the MQTT password is stored in %s, readable by you only. It is kept as typed, "
                 "because the client must send it to the broker; a running engine takes it at its next start\n",
                 passwordFile);
    return 0;
}

}  // namespace lv::mqtt
