#pragma once
// The one place that shows message boxes. Nothing else calls MessageBox, so tests can find
// every box (a #32770 dialog with these captions) and answer it.
#include <windows.h>
#include <string>

namespace bv {

enum class MsgKind { Error, Warning, Information, Confirmation };

// Shows text with the caption and icon of the kind: "Erreur", "Attention", "Information",
// or "Confirmation" (Yes/No, No the default). Returns the button pressed (IDOK, IDYES, ...).
int ShowMessage(MsgKind kind, const std::string& text);

// Yes/No question with the caption "Confirmation"; true only for Yes.
bool Confirm(const std::string& text);

// A box with free caption and flags, for the few dialogs that need other buttons.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

// Owner window of every box (the main window once it exists).
void SetMessageOwner(HWND owner);

}  // namespace bv
