#pragma once
// The program's own theme engine: paints a top-level window and every window in it with the
// colours of a skin, or leaves them to the system's own look.
#include <windows.h>

#include "skin/format/skin_format.h"

namespace bv::skin {

// Puts `skin` on `top` and on all its descendants (windows created later too: tab pages,
// overlay panels, drop-down lists, popup menus it owns), replacing a skin already in force,
// and repaints everything.
void AttachSkin(HWND top, const Skin& skin);

// Takes the skin off: every window gets the system's own look back and is repainted.
void DetachSkin(HWND top);

// The skin in force on `top`, or null for the system's look.
const Skin* SkinOf(HWND top);

// What the engine cannot tell from a window's class. Set before or after attaching.
enum class Role {
    Auto,   // from the window class and styles
    Panel,  // a container drawn as an overlay panel
    Link,   // a label that opens something: link colours, brighter under the mouse
    Skip,   // leave this window to the system
};
void SetRole(HWND window, Role role);

}  // namespace bv::skin
