/*
 * Shows the shell's folder browser and writes the chosen file-system folder into an edit box.
 * PickFolder reads the box for a start folder, which SelectStartFolder selects once the browser is
 * ready, and changes the box only after the choice has become a path.
 */
#include "shell/pick_folder.h"

#include <objbase.h>
#include <shlobj.h>

#include "engine/path_checks.h"
#include "win/text.h"

namespace bv {

namespace {

int CALLBACK SelectStartFolder(HWND dialog, UINT msg, LPARAM, LPARAM start) {
    // The selection can be made only once the dialog exists; TRUE means `start` is a path string,
    // not an item list.
    if (msg == BFFM_INITIALIZED && start) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// The new dialog style needs COM on this thread; initialise it when nobody has.
class ComScope {
public:
    // S_FALSE, for COM already initialised on this thread, counts as success and also needs its
    // CoUninitialize. A failure, such as another threading model, must not be balanced.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() { if (initialised_) CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

}  // namespace

UINT BrowseFlagsOf(PickFolderOptions options) {
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (options == PickFolderOptions::Plain) return flags | BIF_NONEWFOLDERBUTTON;
    return flags | BIF_EDITBOX;
}

std::string StartFolderFor(const std::string& editText) {
    return DirectoryExists(editText) ? editText : std::string();
}

bool PickFolder(const std::string& title, HWND edit, PickFolderOptions options) {
    ComScope com;
    std::wstring wideTitle = Widen(title);
    std::wstring start = Widen(StartFolderFor(WindowText(edit)));
    wchar_t displayName[MAX_PATH] = {};

    BROWSEINFOW info{};
    info.hwndOwner = edit ? GetAncestor(edit, GA_ROOT) : nullptr;
    info.pidlRoot = nullptr;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BrowseFlagsOf(options);
    info.lpfn = SelectStartFolder;
    // Borrowed from `start`, which lives until the browser returns; 0 makes the callback select
    // nothing.
    info.lParam = start.empty() ? 0 : LPARAM(start.c_str());

    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return false;
    wchar_t path[MAX_PATH * 2] = {};
    bool isFolder = SHGetPathFromIDListW(chosen, path) && path[0];
    // The item list is the caller's to free, so this precedes the return for choices without a
    // path.
    CoTaskMemFree(chosen);
    if (!isFolder) return false;
    SetWindowTextW(edit, path);
    return true;
}

}  // namespace bv
