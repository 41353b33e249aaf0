/*
 * Shows message boxes for the program: ShowMessage maps a kind to caption, buttons and icon,
 * Confirm asks through it, and both end in ShowMessageBox. The owner window is shared state, set
 * once through SetMessageOwner and read at every box.
 */
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"
#include "win/win_msg.h"

namespace bv {

namespace {
HWND g_owner = nullptr;
}

void SetMessageOwner(HWND owner) { g_owner = owner; }

int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
    // The owner may have been destroyed since it was set, and MessageBoxW fails on an invalid one;
    // the box then appears without an owner.
    HWND owner = (g_owner && IsWindow(g_owner)) ? g_owner : nullptr;
    return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags | MB_SETFOREGROUND);
}

int ShowMessage(MsgKind kind, const std::string& text) {
    switch (kind) {
    case MsgKind::Error: return ShowMessageBox(text, LoadMsg(IDS_CAPTION_ERROR), MB_OK | MB_ICONERROR);
    case MsgKind::Warning: return ShowMessageBox(text, LoadMsg(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING);
    case MsgKind::Information:
        return ShowMessageBox(text, LoadMsg(IDS_CAPTION_INFORMATION), MB_OK | MB_ICONINFORMATION);
    case MsgKind::Confirmation:
        // The second button is No, so a hasty Enter declines.
        return ShowMessageBox(text, LoadMsg(IDS_CAPTION_CONFIRMATION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    return 0;
}

bool Confirm(const std::string& text) { return ShowMessage(MsgKind::Confirmation, text) == IDYES; }

}  // namespace bv
