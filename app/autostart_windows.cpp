// Windows back end of the autostart table: the per-user Run value.
#include "app/autostart.h"

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

namespace {

std::wstring wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The full path of the program file, however long.
std::wstring modulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

void setRunValue(int on, const std::string& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    const std::wstring name = wide(valueName);
    if (on == 1) {
        const std::wstring path = modulePath();
        if (!path.empty()) {
            // The data is the bare path with its terminating null, counted in bytes.
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        }
    } else {
        RegDeleteValueW(key, name.c_str());
    }
    RegCloseKey(key);
}

}  // namespace

AutostartTable autostartTable{setRunValue};

}  // namespace lv
