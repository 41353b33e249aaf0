/*
 * Runs a modal password dialog and returns the typed text only once it passes the checks in the
 * question. AskPassword keeps the state in an Asking on its stack and hands its address to
 * PasswordProc, which stores it in the dialog. OK leads to Answer, which either fills in the
 * answer and closes the dialog or calls AskAgain and leaves it open.
 */
#include "shell/password_window.h"

#include "shell/crypt_options_msg.h"
#include "shell/resource.h"
#include "win/language_module.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

// Borrows the caller's question, which is valid because the dialog is modal. `answer` stays empty
// unless Answer accepts the text.
struct Asking {
    const PasswordQuestion* question = nullptr;
    std::optional<std::string> answer;
};

std::string TypedText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

void Clear(HWND dialog, int id) { SetDlgItemTextW(dialog, id, L""); }

// Says what was wrong, empties the boxes and puts the focus back into the first.
void AskAgain(HWND dialog, UINT why) {
    SetDlgItemTextW(dialog, IDC_lPasswordWrong, Widen(LoadMsg(why)).c_str());
    Clear(dialog, IDC_ePasswordAsk);
    Clear(dialog, IDC_ePasswordAskAgain);
    // WM_NEXTDLGCTL moves the focus and keeps the dialog's default button right, which plain
    // SetFocus does not; TRUE says that a handle is passed.
    SendMessageW(dialog, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dialog, IDC_ePasswordAsk)), TRUE);
}

// The order matters: `fits` never sees an empty text or one whose repetition differs. Without a
// `fits` function, any text that gets this far is accepted.
void Answer(HWND dialog, Asking& asking) {
    std::string typed = TypedText(dialog, IDC_ePasswordAsk);
    if (typed.empty()) return AskAgain(dialog, IDS_CRYPT_ASK_EMPTY);
    if (asking.question->twice && typed != TypedText(dialog, IDC_ePasswordAskAgain)) return AskAgain(dialog, IDS_CRYPT_ASK_DIFFER);
    if (asking.question->fits && !asking.question->fits(typed)) return AskAgain(dialog, IDS_CRYPT_ASK_WRONG);
    asking.answer = std::move(typed);
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* asking = reinterpret_cast<Asking*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        asking = reinterpret_cast<Asking*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(asking));
        SetDlgItemTextW(dialog, IDC_lPasswordWhy, Widen(asking->question->why).c_str());
        if (!asking->question->twice) {
            ShowWindow(GetDlgItem(dialog, IDC_lPasswordAskAgain), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, IDC_ePasswordAskAgain), SW_HIDE);
        }
        SetForegroundWindow(dialog);
        SetFocus(GetDlgItem(dialog, IDC_ePasswordAsk));
        // FALSE keeps the focus set just above; TRUE would let the dialog manager choose.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) Answer(dialog, *asking);
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

std::optional<std::string> AskPassword(HWND owner, const PasswordQuestion& question) {
    Asking asking;
    asking.question = &question;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), DialogTemplate(StringModule(), IDD_PASSWORD), owner, PasswordProc,
                            LPARAM(&asking));
    // Empty on Cancel, and equally when the dialog could not be created.
    return asking.answer;
}

}  // namespace bv
