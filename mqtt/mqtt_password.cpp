// The broker's password: its file and lumivexor --mqtt-password.
#include "mqtt/mqtt_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/secret_file.h"
#include "app/user_dir.h"
#include "mqtt/mqtt.h"

namespace lv::mqtt {

namespace {

constexpr size_t longest = 1024;

}  // namespace

std::string readMqttPassword(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st {};
    char buf[longest + 2];
    ssize_t n = -1;
    // A file others may read has been seen by them: still used, it is the
    // user's choice, but only a regular file.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = read(fd, buf, sizeof buf);
    close(fd);
    if (n <= 0 || static_cast<size_t>(n) > longest + 1) return {};
    std::string text(buf, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool writeMqttPassword(const std::string& path, const std::string& password, std::string* error) {
    return writeOwnerOnlyLine(path, password, error);
}

int runMqttPasswordCommand(int argc, char** argv) {
    bool userDir = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--user-dir") == 0) {
            userDir = true;
        } else {
            std::fprintf(stderr, "lumivexor: unknown option '%s' for --mqtt-password (see lumivexor --help)\n", argv[i]);
            return 2;
        }
    }
    std::string error;
    if (userDir && !enterUserFolder(&error)) {
        std::fprintf(stderr, "lumivexor: %s\n", error.c_str());
        return 1;
    }
    std::string first, second;
    if (!readHiddenLine("Password for the MQTT broker: ", &first) || first.empty()) {
        std::fprintf(stderr, "lumivexor: no password given; nothing changed\n");
        return 1;
    }
    if (first.size() > longest) {
        std::fprintf(stderr, "lumivexor: the password is longer than %zu characters; nothing changed\n", longest);
        return 1;
    }
    if (isatty(STDIN_FILENO)) {
        if (!readHiddenLine("The same again: ", &second) || second != first) {
            std::fprintf(stderr, "lumivexor: the two passwords differ; nothing changed\n");
            return 1;
        }
    }
    if (!writeMqttPassword(passwordFile, first, &error)) {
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
