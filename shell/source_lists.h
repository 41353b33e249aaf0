#pragma once
// The folder and key lists of the Save tab and the exclusion list of the Options tab: how lines
// enter and leave them, and the checks that guard them. The operations work on any edit box and
// list box given to them.
#include <windows.h>
#include <string>

namespace bv {

class MainWindow;

// True if the folder exists. A missing folder says so ("Ce dossier n'existe pas");
// an empty path is false without a message.
bool CheckFolderExists(const std::string& path);

// True if the list holds a line equal to `line`, ignoring letter case (whole lines only).
bool ListHasLine(HWND list, const std::string& line);

// Append the edit box's text after the existence and duplicate checks.
void AddFolderToList(HWND edit, HWND list);
void AddKeyToList(HWND edit, HWND list);
// Append the edit box's text as an exclusion pattern, unless it is refused (its message is
// shown) or listed already.
void AddPatternToList(HWND edit, HWND list);
// Put the edit box's text in place of the selected line after the existence check; no
// duplicate check, nothing when no line is selected.
void ReplaceFolderInList(HWND edit, HWND list);
void ReplaceKeyInList(HWND edit, HWND list);
void DeleteSelectedLine(HWND list);
// Remove, without a message, every line whose folder or key does not exist.
void RemoveMissingFolders(HWND list);
void RemoveMissingKeys(HWND list);

// The buttons, Enter keys, double clicks, popup menu lines and shortcuts of both lists,
// and the two folder pickers of the Save tab; the exclusion list of the Options tab.
void RegisterSourceLists(MainWindow& form);

}  // namespace bv
