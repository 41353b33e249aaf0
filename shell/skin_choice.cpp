/*
 * Fills the skin list and applies the selected skin to the window. The index in the list is the
 * index handed to SelectSkin, so entries must keep the order of kSkinNames. A change by the user
 * and the form's applySkin callbacks both go through ChangeSkin.
 */
#include "shell/skin_choice.h"

#include "engine/folders.h"
#include "shell/main_msg.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "skin/glass_frame.h"
#include "skin/skin_apply.h"
#include "skin/skin_engine.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

void FillSkinChoice(HWND combo) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const char* name : skin::kSkinNames) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(Widen(name).c_str()));
    SendMessageW(combo, CB_SETCURSEL, skin::kStartSkin, 0);
}

void ChangeSkin(MainWindow& form) {
    form.SwitchWaitState();
    // Its destructor leaves the wait state on each way out, the early return included.
    struct LeaveWaitState {
        MainWindow& form;
        ~LeaveWaitState() { form.SwitchWaitState(); }
    } leave{form};
    const int index = static_cast<int>(SendMessageW(form.Item(IDC_cbSkinSelected), CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is selected.
    if (index < 0) return;
    if (!skin::SelectSkin(form.Handle(), index, GetWorkFolder()))
        ShowMessage(MsgKind::Error, LoadMsg(IDS_SKIN_LOAD_FAILED));
}

void RegisterSkinChoice(MainWindow& form) {
    // Selecting by message sends no CBN_SELCHANGE, so filling the list applies no skin; applySkin
    // does that later.
    FillSkinChoice(form.Item(IDC_cbSkinSelected));
    skin::SetRole(form.Item(IDC_lLink), skin::Role::Link);
    skin::SetGlassFrame(form.Handle(), true);
    form.OnCommand(IDC_cbSkinSelected, [&form](int code) {
        if (code == CBN_SELCHANGE) ChangeSkin(form);
    });
    form.applySkin.push_back([&form] { ChangeSkin(form); });
}

}  // namespace bv
