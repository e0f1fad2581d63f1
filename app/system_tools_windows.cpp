// Windows back end of the system tools: the Sound control panel at its
// Recording page (Vista and later), the old volume control's recording
// view on XP.
#include "app/system_tools.h"

#include <windows.h>
#include <shellapi.h>
#include <versionhelpers.h>

namespace lv {

namespace {

bool openSoundRecording() {
    if (IsWindowsVistaOrGreater()) {
        ShellExecuteW(nullptr, L"open", L"Rundll32.exe", L"shell32,Control_RunDLL mmsys.cpl,,1", nullptr,
                      SW_SHOWNORMAL);
    } else if (IsWindowsXPOrGreater()) {
        ShellExecuteW(nullptr, L"open", L"SNDVOL32.EXE", L"-R", nullptr, SW_SHOWNORMAL);
    }
    return true;
}

}  // namespace

SystemToolsTable systemToolsTable{openSoundRecording};

}  // namespace lv
