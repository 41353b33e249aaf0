#pragma once
// The skin list of the Options tab ("Skin disponible:") and its change handler.
#include <windows.h>

namespace bv {

class MainWindow;

// Fills the list with "Normal", "iTunes", "MSN", "Green purple", "Vista", "Office 2003"
// (the position is the skin number) and selects "Green purple".
void FillSkinChoice(HWND combo);

// Change handler of cbSkinSelected: in the wait state, the glass frame goes on for "Normal"
// and off for any other item, then the selected skin is applied; a skin that cannot be
// loaded shows "Impossible de charger le skin selectionné" and the previous one stays.
void ChangeSkin(MainWindow& form);

// Fills the list, switches the glass frame on (the window starts unskinned), marks the link
// label for the skins, and registers the handler and its ShowAtStart step.
void RegisterSkinChoice(MainWindow& form);

}  // namespace bv
