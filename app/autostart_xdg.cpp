// Linux back end of the autostart table: an XDG autostart Desktop Entry.
#include "app/autostart.h"
#include "app/autostart_xdg.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/app_folder.h"
#include "app/safe_file.h"

namespace lv::xdg {

namespace {

// Strict enough UTF-8 check: well-formed sequences, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte, at i + more, must lie inside the string.
        if (i + static_cast<size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point each length may carry. A smaller one is an overlong form: C0 80
        // decodes to 0, which is below 0x80, so it fails.
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

bool representable(const std::string& s) {
    if (s.empty() || !validUtf8(s)) return false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Newline, tab and carriage return are allowed because escapeString writes them as \n, \t
        // and \r; any other control byte or DEL makes the text unrepresentable.
        if ((c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F) return false;
    }
    return true;
}

// The escapes of a Desktop Entry string value.
std::string escapeString(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (const char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // An absolute HOME wins; otherwise the password database's entry for the real user id is used,
    // but only if it too is absolute.
    if (home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string withSlash(std::string folder) {
    if (folder.back() != '/') folder += '/';
    return folder;
}

// mkdir -p with the 0700 the base directory rules ask for new folders.
bool makeFolders(const std::string& folder) {
    // Searching from index 1 skips the root '/'. Each later '/' ends a prefix to create, and since
    // the folder ends in '/', the last prefix is the folder itself: "/h/.config/autostart/" makes
    // /h, /h/.config and /h/.config/autostart.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // EEXIST is accepted, so existing folders keep their own mode and only new ones get 0700.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    // EEXIST also comes for a non-folder of that name, so the result is checked to be a directory.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name becomes part of a file name and goes unescaped into the Name line, so it may hold no
// '/', may not be "." or "..", and may hold none of the three escapable controls.
bool usableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           representable(name) && name.find_first_of("\n\t\r") == std::string::npos;
}

}  // namespace

std::string execArgument(const std::string& path) {
    if (!representable(path)) return {};
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
        // '%' starts a field code in Exec, so "50%" is written "50%%".
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    // The quoted argument gets the string escapes on top: the path /x$y becomes "/x\$y" and then
    // "/x\\$y" in the file.
    return escapeString(quoted);
}

std::string stringValue(const std::string& path) { return representable(path) ? escapeString(path) : std::string(); }

// The entry starts the program as the desktop entry does: the lumivexor
// launcher beside the running program, in the per-user folder.
std::string entryText(const std::string& programPath, const std::string& name) {
    std::string exec = execArgument(programPath);
    // --user-dir is appended only after a usable path, so an unrepresentable path still yields
    // empty text.
    if (!exec.empty()) exec += " --user-dir";
    if (exec.empty() || !usableName(name)) return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.5\n"
           "Name=" + name + "\n"
           "Comment=Colour music: LED light devices play along with the computer's sound\n"
           "Comment[ru]=Цветомузыка: светодиодные устройства светятся в такт звуку компьютера\n"
           "Exec=" + exec + "\n"
           "TryExec=" + stringValue(programPath) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string autostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return withSlash(config) + "autostart/";
    const std::string home = homeFolder();
    if (home.empty()) return {};
    return withSlash(home) + ".config/autostart/";
}

bool setEntry(int on, const std::string& name) {
    if (!usableName(name)) return false;
    const std::string folder = autostartFolder();
    if (folder.empty()) return false;
    const std::string file = folder + name + ".desktop";
    // Removal counts as done when the file was already absent (ENOENT).
    if (on != 1) return unlink(file.c_str()) == 0 || errno == ENOENT;
    const std::string running = applicationPath();
    // The launcher is the file lumivexor in the running program's folder. When the path has no
    // '/', npos + 1 wraps to 0 and the bare name is used.
    const std::string text = entryText(running.substr(0, running.rfind('/') + 1) + "lumivexor", name);
    if (text.empty() || !makeFolders(folder)) return false;
    std::string error;
    return replaceFileContent(file, text, &error);
}

}  // namespace lv::xdg

namespace lv {

AutostartTable autostartTable{[](int on, const std::string& valueName) { xdg::setEntry(on, valueName); }};

}  // namespace lv
