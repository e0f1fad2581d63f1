// The password file, watched from the server thread: a new password
// (lumivexor --web-password, in this or another process) ends every session
// logged in with the old one, and the open pages are closed.
#include <sys/stat.h>

#include "web/web.h"
#include "web/web_messages.h"
#include "web/web_password.h"
#include "web/web_server.h"
#include "web/web_server_state.h"

namespace lv::web::server {

namespace {

// The password file as last seen: a new password (lumivexor --web-password)
// ends every session logged in with the old one.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileStamp passwordStamp;
Clock::time_point nextPasswordLook;

FileStamp stampOf(const char* path) {
    FileStamp f;
    struct stat st {};
    if (stat(path, &st) != 0) return f;
    f.exists = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.size = st.st_size;
    f.modified = st.st_mtim;
    return f;
}

}  // namespace

void resetPasswordWatch() {
    passwordStamp = stampOf(passwordFile);
    nextPasswordLook = Clock::now() + std::chrono::seconds(1);
}

// At most once a second: a changed password file ends every session; open
// pages are closed (and ask for the new password when they reconnect).
void watchPassword() {
    if (!config.needPassword) return;
    const auto now = Clock::now();
    if (now < nextPasswordLook) return;
    nextPasswordLook = now + std::chrono::seconds(1);
    const FileStamp stamp = stampOf(passwordFile);
    if (stamp == passwordStamp) return;
    passwordStamp = stamp;
    const std::string hash = readPasswordHash(passwordFile);
    if (hash == config.hash) return;
    config.hash = hash;
    sessions.clear();
    for (auto& [key, c] : conns) c.trusted = false;
    if (context && wsProtocol) L->callback_on_writable_all_protocol(context, wsProtocol);
    publishNotice(webMessage("web_error_password_changed",
                             "The web page's password has changed: every browser logged in with the old one has to "
                             "log in again"));
}

}  // namespace lv::web::server
