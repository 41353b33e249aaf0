#pragma once
// The shell's folder browser, filling an edit box with the folder the user chooses.
#include <windows.h>
#include <string>

namespace bv {

enum class PickFolderOptions {
    Plain,               // new dialog style, no button to make a folder
    NewFolderAndEdit,    // the same with the "make a new folder" button and a path edit field
};

// Opens the folder browser with `title` above its tree, rooted at the desktop, owned by the
// edit box's top-level window, starting at the folder named by the edit box's text when that
// folder exists. On confirmation the chosen folder becomes the edit box's text and the result
// is true; on cancel (or a choice that is no file-system folder) the edit box is unchanged.
bool PickFolder(const std::string& title, HWND edit, PickFolderOptions options);

// The browser's flags for each option set (BIF_...).
UINT BrowseFlagsOf(PickFolderOptions options);

// The folder the browser starts at: the text when it names an existing folder, else "".
std::string StartFolderFor(const std::string& editText);

}  // namespace bv
