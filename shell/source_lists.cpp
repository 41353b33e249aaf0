/*
 * Wires three list boxes to the edit boxes, buttons, popup menu lines and keys that fill and empty
 * them. One constant table entry per list holds its control ids and operations, and RegisterList
 * turns an entry into handlers on the window. Text from an edit box has to pass an existence check
 * or the pattern parser before it enters a list. The list boxes themselves hold the lines, so no
 * second copy has to be kept in step.
 */
#include "shell/source_lists.h"

#include "base/exclude_patterns.h"
#include "engine/exclusion_text.h"
#include "engine/path_checks.h"
#include "shell/pick_folder.h"
#include "engine/registry_keys.h"
#include "shell/list_lines.h"
#include "shell/main_msg.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected, so callers test for a negative
// index.
int SelectedIndex(HWND list) { return int(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

// These wrappers fix the message flag, so each check has the one-argument signature that the
// helpers below take as a function pointer.
bool KeyExistsWithMessage(const std::string& key) { return CheckKeyExists(key, true); }
bool KeyExistsSilently(const std::string& key) { return CheckKeyExists(key, false); }
bool FolderExistsSilently(const std::string& path) { return DirectoryExists(path); }

// A failed check returns without a message here because a check meant for user input reports the
// failure itself. The duplicate test comes second, so a missing item is never reported as listed
// already.
void AddLine(HWND edit, HWND list, bool (*exists)(const std::string&), UINT duplicateMsg) {
    std::string line = WindowText(edit);
    if (!exists(line)) return;
    if (ListHasLine(list, line)) {
        ShowMessage(MsgKind::Error, LoadMsg(duplicateMsg));
        return;
    }
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(Widen(line).c_str()));
}

// The check runs before the selection is looked at, so a missing folder or key is reported even
// when no line is selected.
void ReplaceLine(HWND edit, HWND list, bool (*exists)(const std::string&)) {
    std::string line = WindowText(edit);
    if (!exists(line)) return;
    int selected = SelectedIndex(list);
    if (selected < 0) return;
    SetListLine(list, size_t(selected), line);
}

void RemoveLinesThatFail(HWND list, bool (*exists)(const std::string&)) {
    for (int i = int(SendMessageW(list, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
        if (!exists(ListLine(list, size_t(i)))) SendMessageW(list, LB_DELETESTRING, i, 0);
}

// The wait state of the window around a short piece of work; left however the work ends.
class WaitState {
public:
    // The same call is made on entry and on exit, so the calls must stay paired. Copying is
    // deleted because a copy's destructor would add an unmatched one.
    explicit WaitState(MainWindow& form) : form_(form) { form_.SwitchWaitState(); }
    ~WaitState() { form_.SwitchWaitState(); }
    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;

private:
    MainWindow& form_;
};

// The controls of one list and the operations behind them (0 and nullptr for those a list lacks).
struct SourceList {
    int edit, list, add, replace, remove, removeMissing, menuRemove, menuClear;
    // RegisterList tests only the control ids, so an entry with a nonzero replace or removeMissing
    // id must also give the matching function.
    void (*addLine)(HWND edit, HWND list);
    void (*replaceLine)(HWND edit, HWND list);
    void (*removeMissingLines)(HWND list);
};

const SourceList kFolderList{IDC_eDirForAddToSaveList, IDC_lbDirForSave, IDC_btAddDir, IDC_btReplaceDir,
                             IDC_btDelDir, IDC_btDelDirDoesntExist, IDM_pmmiDelDir, IDM_pmmiDelAllDir,
                             AddFolderToList, ReplaceFolderInList, RemoveMissingFolders};
const SourceList kKeyList{IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, IDC_btAddKey, IDC_btReplaceKey,
                          IDC_btDelKey, IDC_btDelKeyDoesntExist, IDM_pmmiDelKey, IDM_pmmiDelAllKey,
                          AddKeyToList, ReplaceKeyInList, RemoveMissingKeys};
// The zero ids keep the two null functions from being called. Del and Ctrl+Del still work on this
// list, since the key handler is registered without looking at the menu ids.
const SourceList kExcludeList{IDC_eExcludeForSave, IDC_lbExcludeForSave, IDC_btAddExclude, 0,
                              IDC_btDelExclude, 0, 0, 0, AddPatternToList, nullptr, nullptr};

// Buttons send other notification codes through the same command, so everything except a real
// click is dropped.
MainWindow::CommandHandler OnClick(std::function<void()> action) {
    return [action = std::move(action)](int code) { if (code == BN_CLICKED) action(); };
}

void RegisterList(MainWindow& form, const SourceList& side) {
    MainWindow* f = &form;
    // The control is looked up at each event, so the handlers store no window handles. They do
    // keep the window's address and their own copy of the table entry.
    auto edit = [f, side] { return f->Item(side.edit); };
    auto list = [f, side] { return f->Item(side.list); };

    auto addClick = [=] { side.addLine(edit(), list()); };
    form.OnCommand(side.add, OnClick(addClick));
    // Enter in the edit box adds as the button does; the dialog swallows the key itself.
    form.OnCommand(side.edit, [addClick](int code) { if (code == kEnterPressed) addClick(); });
    if (side.replace) form.OnCommand(side.replace, OnClick([=] { side.replaceLine(edit(), list()); }));
    form.OnCommand(side.remove, OnClick([=] { DeleteSelectedLine(list()); }));
    if (side.removeMissing) form.OnCommand(side.removeMissing, OnClick([=] {
        WaitState wait(*f);
        side.removeMissingLines(list());
    }));
    form.OnCommand(side.list, [=](int code) {
        if (code != LBN_DBLCLK) return;
        // The selection stays on the double-clicked line, so the text can be edited and put back
        // with the replace button.
        int selected = SelectedIndex(list());
        if (selected >= 0) SetWindowTextW(edit(), Widen(ListLine(list(), size_t(selected))).c_str());
    });

    // The menu line and the Del key share this action, which runs in the wait state, unlike the
    // plain button above.
    auto menuRemove = [=] {
        WaitState wait(*f);
        DeleteSelectedLine(list());
    };
    auto menuClear = [=] {
        // The question is asked before the wait state begins, and a refusal leaves the list
        // untouched.
        if (!Confirm(LoadMsg(IDS_CONFIRM_CLEAR_LIST))) return;
        WaitState wait(*f);
        SendMessageW(list(), LB_RESETCONTENT, 0, 0);
    };
    if (side.menuRemove) form.OnCommand(side.menuRemove, [menuRemove](int) { menuRemove(); });
    if (side.menuClear) form.OnCommand(side.menuClear, [menuClear](int) { menuClear(); });
    // The menu lines' shortcuts, while the list has the focus: Del and Ctrl+Del.
    form.OnListKey(side.list, [menuRemove, menuClear](UINT key, bool ctrl) {
        if (key != VK_DELETE) return false;
        if (ctrl) menuClear(); else menuRemove();
        return true;
    });
}

}  // namespace

// The empty path is tested first so that an empty edit box gives no message. Bulk removal uses the
// silent check instead, or it would show one message per missing folder.
bool CheckFolderExists(const std::string& path) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    ShowMessage(MsgKind::Error, LoadMsg(IDS_DIR_NOT_FOUND));
    return false;
}

// The start index -1 searches the whole list from the top. "c:\data\" matches a listed "C:\Data\",
// but "C:\Data" without the final backslash does not.
bool ListHasLine(HWND list, const std::string& line) {
    // The list box's own exact search compares whole lines without regard to case.
    return SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(Widen(line).c_str())) != LB_ERR;
}

void AddFolderToList(HWND edit, HWND list) { AddLine(edit, list, CheckFolderExists, IDS_DIR_ALREADY_LISTED); }
void AddKeyToList(HWND edit, HWND list) { AddLine(edit, list, KeyExistsWithMessage, IDS_KEY_ALREADY_LISTED); }
void AddPatternToList(HWND edit, HWND list) {
    const std::string text = WindowText(edit);
    PatternFault fault;
    std::optional<ExcludePattern> pattern = ParseExcludePattern(text, fault);
    if (!pattern) {
        ShowMessage(MsgKind::Error, RefusedPatternText(text, fault));
        return;
    }
    // The parser's text, not the typed text, is compared and stored, so inputs that parse to the
    // same text count as duplicates.
    if (ListHasLine(list, pattern->text)) {
        ShowMessage(MsgKind::Error, LoadMsg(IDS_PATTERN_ALREADY_LISTED));
        return;
    }
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(Widen(pattern->text).c_str()));
}

void ReplaceFolderInList(HWND edit, HWND list) { ReplaceLine(edit, list, CheckFolderExists); }
void ReplaceKeyInList(HWND edit, HWND list) { ReplaceLine(edit, list, KeyExistsWithMessage); }

void DeleteSelectedLine(HWND list) {
    int selected = SelectedIndex(list);
    if (selected >= 0) SendMessageW(list, LB_DELETESTRING, selected, 0);
}

void RemoveMissingFolders(HWND list) { RemoveLinesThatFail(list, FolderExistsSilently); }
void RemoveMissingKeys(HWND list) { RemoveLinesThatFail(list, KeyExistsSilently); }

void RegisterSourceLists(MainWindow& form) {
    RegisterList(form, kFolderList);
    RegisterList(form, kKeyList);
    RegisterList(form, kExcludeList);
    MainWindow* f = &form;
    form.OnCommand(IDC_btSelectDirForSave, OnClick([f] {
        PickFolder(LoadMsg(IDS_PICK_DIR_TO_SAVE), f->Item(IDC_eDirForAddToSaveList), PickFolderOptions::Plain);
    }));
    // Despite its prefix this id is wired as a button, and the folder goes with a different edit
    // box.
    form.OnCommand(IDC_eSelectDestinationSave, OnClick([f] {
        PickFolder(LoadMsg(IDS_PICK_DESTINATION), f->Item(IDC_eDirDestinationSave),
                   PickFolderOptions::NewFolderAndEdit);
    }));
}

}  // namespace bv
