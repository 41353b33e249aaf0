#include "shell/language_option.h"

#include "base/language_choice.h"
#include "shell/language_msg.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

void FillLanguageChoice(HWND combo) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (UINT text : {IDS_LANGUAGE_AUTOMATIC, IDS_LANGUAGE_FRENCH, IDS_LANGUAGE_ENGLISH})
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(Widen(LoadMsg(text)).c_str()));
    SendMessageW(combo, CB_SETCURSEL, WPARAM(LanguageSetting::Automatic), 0);
}

void RegisterLanguageOption(MainWindow& form) {
    FillLanguageChoice(form.Item(IDC_cbLanguage));
    // Only a choice made by the user comes here: the settings restore selects without a
    // notification.
    form.OnCommand(IDC_cbLanguage, [](int code) {
        if (code == CBN_SELCHANGE) ShowMessage(MsgKind::Information, LoadMsg(IDS_LANGUAGE_AT_NEXT_START));
    });
}

}  // namespace bv
