#pragma once
// Keys as a user presses them: "Delete", "Ctrl+Delete", "F5", "Return", "Shift+Tab", "a".
#include <windows.h>

#include <optional>
#include <string>

namespace bvdrive {

struct KeyChord {
    WORD vk = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

std::optional<KeyChord> ParseKeyChord(const std::string& spec);

// Makes the control's window the foreground window and gives the control the keyboard focus.
bool FocusControl(HWND control);

// Focuses the control, then types the chord through the system input queue, so the program
// sees real key state (GetKeyState, accelerators) as with a keyboard. Returns the number of
// input events sent, -1 on failure.
int PressChord(HWND control, const KeyChord& chord);

// Posts WM_KEYDOWN/WM_KEYUP straight to the control (no modifier state, no focus change).
bool PostChord(HWND control, const KeyChord& chord);

}  // namespace bvdrive
