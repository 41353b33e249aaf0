#pragma once
// The language list of the Options tab ("Langue :" automatique / Français / English). The
// program reads the stored choice once, at start (shell/main.cpp): a change made here says
// that it counts from the next start.
#include <windows.h>

namespace bv {

class MainWindow;

// Fills the list in the order of LanguageSetting (base/language_choice.h) and selects
// "automatique".
void FillLanguageChoice(HWND combo);

// Fills the list and registers its change handler, which tells the user that the choice is
// applied at the next start.
void RegisterLanguageOption(MainWindow& form);

}  // namespace bv
