// Brimvault_updater: downloads the release that Brimvault offered, checks it and puts it in place.
#include <windows.h>
#include <commctrl.h>

#include "updater/main_window.h"
#include "updater/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The program runs from the temporary folder: system DLLs come from the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);  // the notes box's class
    try {
        return bv::updater::RunUpdater(instance);
    } catch (const std::exception& e) {
        bv::ShowMessage(bv::MsgKind::Error, e.what());
    } catch (...) {
        bv::ShowMessage(bv::MsgKind::Error, bv::LoadMsg(IDS_UNKNOWN_ERROR));
    }
    return 1;
}
