/*
 * Runs the modal dialog in which the user ticks saved folders, files and keys, and hands the
 * ticked paths back to the caller. BrowseSet keeps a BrowseState on its stack; BrowseProc finds it
 * through the window's user data and passes it to the helpers. A worker reads the set and posts
 * kPartsRead, upon which AddParts takes the waiting parts and adds roots to the view. Folder items
 * get their children when first expanded, so the view may hold less than the saved tree. Restore
 * walks the view's boxes, asks for confirmation and fills the BrowseChoice before it ends the
 * dialog.
 */
#include "shell/browse_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "base/restore_pick.h"
#include "base/saved_tree.h"
#include "engine/restore_picked.h"
#include "engine/faults_msg.h"
#include "engine/set_contents.h"
#include "shell/browse_reading.h"
#include "shell/browse_msg.h"
#include "shell/main_msg.h"
#include "shell/pick_folder.h"
#include "shell/resource.h"
#include "win/language_module.h"
#include "win/message_box.h"
#include "win/string_table.h"
#include "win/text.h"

namespace bv {

namespace {

// Item data of the tree: a node of the saved tree (0 and up), the keys' folder, a key, or the
// line that stands for what is still being read.
constexpr LPARAM kKeysItem = -1;
// Keys are numbered downwards from -2, so the smallest value keeps clear of them; IsKeyItem still
// has to rule it out by name.
constexpr LPARAM kReadingItem = std::numeric_limits<LPARAM>::min();
// Key 0 becomes -2 and key 3 becomes -5, from which KeyOf gives 3 again.
LPARAM KeyItem(std::size_t key) { return -2 - LPARAM(key); }
bool IsKeyItem(LPARAM data) { return data <= -2 && data != kReadingItem; }
std::size_t KeyOf(LPARAM data) { return std::size_t(-2 - data); }

// Posted, not handled at once: the tree view switches the box after it has sent the notification,
// so a look during the notification would find the old state.
constexpr UINT kCheckChanged = WM_APP + 40;  // posted after a check box was clicked: lParam the item
constexpr UINT kPartsRead = WM_APP + 41;     // posted by the reading: parts of the set wait
constexpr UINT_PTR kFilterTimer = 1;
// With a filter, opened folders are filled until this many items stand in the tree.
constexpr int kFilterShownItems = 500;
constexpr std::size_t kSummaryLines = 10;

// Used on the window's thread; the worker's results reach it through TakeBrowseParts. `unreadable`
// runs parallel to the tree's roots and `matching` to its nodes, so both must follow whenever the
// tree grows.
struct BrowseState {
    std::string password;  // an encrypted set's
    std::string indexPath, setLine;
    BrowseChoice* choice = nullptr;
    SetFiles set;
    SavedTree tree;
    std::vector<bool> unreadable;  // per root
    std::vector<bool> matching;
    std::string filter;
    HWND dialog = nullptr, view = nullptr;
    std::map<std::wstring, int> icons;  // system image list index per extension
    // Counted by Insert since the last ShowTree; parts that come later add to the same count,
    // which OpenMatches holds against kFilterShownItems.
    int inserted = 0;
    // The set is read on a worker (shell/browse_reading.h); the tree fills as its parts come.
    std::shared_ptr<BrowseReading> reading;
    bool read = false;                 // every part has come
    HTREEITEM readingItem = nullptr;   // "Lecture…", last of the roots while reading
    // New roots go in after this one, which keeps them in the order they came and above the
    // reading line.
    HTREEITEM lastRoot = nullptr;      // the last saved folder's item shown
};

// Asks the shell once per extension: a.txt and b.txt share the entry ".txt". Folders use a
// backslash as their key, which no extension can be.
int IconFor(BrowseState& state, const std::wstring& name, bool folder) {
    std::wstring key = folder ? L"\\" : PathFindExtensionW(name.c_str());
    auto found = state.icons.find(key);
    if (found != state.icons.end()) return found->second;
    SHFILEINFOW info{};
    std::wstring asked = folder ? L"folder" : L"file" + key;
    // With SHGFI_USEFILEATTRIBUTES the shell judges by the name and attributes given, so
    // "file.txt" need not exist.
    SHGetFileInfoW(asked.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    state.icons[key] = info.iIcon;
    return info.iIcon;
}

std::wstring LabelOf(const SavedNode& node) {
    std::wstring label = Widen(node.name);
    if (node.folder) return label;
    wchar_t size[64] = L"";
    StrFormatByteSizeW(LONGLONG(node.size), size, 64);
    std::string when = LocalTimeText(node.modified);
    if (when.size() > 16) when.resize(16);  // to the minute
    return label + L"    (" + size + L", " + Widen(when) + L")";
}

HTREEITEM Insert(BrowseState& state, HTREEITEM parent, const std::wstring& text, LPARAM data, int icon, bool hasChildren,
                 bool checked, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.lParam = data;
    insert.item.iImage = insert.item.iSelectedImage = icon;
    // This only decides whether the expand button is drawn; a folder's children are added by Fill
    // when it is opened.
    insert.item.cChildren = hasChildren ? 1 : 0;
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    // State image 1 is the empty box and 2 the ticked one; 0 shows no box at all.
    insert.item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    ++state.inserted;
    return TreeView_InsertItem(state.view, &insert);
}

LPARAM DataOf(HWND view, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    TreeView_GetItem(view, &tv);
    return tv.lParam;
}

// Compared with 1 because an item without a box gives 0 minus 1, which a plain test would take for
// ticked.
bool IsChecked(HWND view, HTREEITEM item) { return TreeView_GetCheckState(view, item) == 1; }

// A folder's children, folders first, each group by name as Explorer sorts them.
void Fill(BrowseState& state, HTREEITEM item, int node) {
    // CheckChanged can only reach items that exist. A tick set on a folder before it was opened
    // arrives at its children here.
    const bool checked = IsChecked(state.view, item);
    std::vector<int> children;
    for (int child : state.tree.Children(node))
        if (state.matching[std::size_t(child)]) children.push_back(child);
    std::vector<std::wstring> names(std::size_t(state.tree.Count() > 0 ? 0 : 0));
    std::vector<std::pair<std::wstring, int>> sorted;
    sorted.reserve(children.size());
    for (int child : children) sorted.emplace_back(Widen(state.tree[child].name), child);
    // StrCmpLogicalW compares digits as numbers: "img2" stands before "img10".
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        const bool fa = state.tree[a.second].folder, fb = state.tree[b.second].folder;
        if (fa != fb) return fa;
        return StrCmpLogicalW(a.first.c_str(), b.first.c_str()) < 0;
    });
    SendMessageW(state.view, WM_SETREDRAW, FALSE, 0);
    for (const auto& [name, child] : sorted) {
        const SavedNode& saved = state.tree[child];
        Insert(state, item, LabelOf(saved), LPARAM(child), IconFor(state, name, saved.folder),
               saved.folder && saved.firstChild >= 0, checked);
    }
    SendMessageW(state.view, WM_SETREDRAW, TRUE, 0);
}

// Puts the key's last level into a throwaway tree so that keys follow the same matching rule as
// files. The root is node 0 and the entry node 1, hence the index.
bool KeyMatches(const BrowseState& state, const std::string& key) {
    if (state.filter.empty()) return true;
    SavedTree one;
    one.AddEntry(one.AddRoot(""), LastLevelOf(key), 0, 0);
    return one.Matching(state.filter)[1];
}

// The saved folder of rank `i` as a root of the view, after the roots shown before it.
HTREEITEM InsertRoot(BrowseState& state, std::size_t i) {
    // `i` is the rank among the roots and serves for `unreadable`; `root` is the node number and
    // serves for the tree and the item data.
    const int root = state.tree.Roots()[i];
    std::wstring label = Widen(state.tree[root].name);
    if (state.unreadable[i]) label += L" " + Widen(LoadMsg(IDS_BROWSE_ARCHIVE_UNREADABLE));
    HTREEITEM item = Insert(state, TVI_ROOT, label, LPARAM(root), IconFor(state, L"", true), state.tree[root].firstChild >= 0,
                            false, state.lastRoot ? state.lastRoot : TVI_FIRST);
    state.lastRoot = item;
    return item;
}

// Runs after the last root is in, since the keys' folder goes to the end. The keys are inserted at
// once, because the expanding handler fills nothing for negative item data.
void ShowKeys(BrowseState& state) {
    bool anyKey = false;
    for (const SavedKeyFile& key : state.set.keys) anyKey = anyKey || (!key.keyPath.empty() && KeyMatches(state, key.keyPath));
    if (!anyKey) return;
    HTREEITEM keys = Insert(state, TVI_ROOT, Widen(LoadMsg(IDS_BROWSE_KEYS)), kKeysItem, IconFor(state, L"", true), true, false);
    // The item data carries the index in `set.keys`, not the line's position: if the filter hides
    // key 0, the first line shown may be key 1, with data -3.
    for (std::size_t i = 0; i < state.set.keys.size(); ++i)
        if (!state.set.keys[i].keyPath.empty() && KeyMatches(state, state.set.keys[i].keyPath))
            Insert(state, keys, Widen(state.set.keys[i].keyPath), KeyItem(i), IconFor(state, L"x.reg", false), false, false);
    if (!state.filter.empty()) TreeView_Expand(state.view, keys, TVE_EXPAND);
}

// With a filter the matches are shown opened, as far as a screenful or so goes.
void OpenMatches(BrowseState& state, std::vector<HTREEITEM> open) {
    if (state.filter.empty()) return;
    // `open` grows while it is walked, so folders open level by level. TreeView_Expand makes
    // BrowseProc call Fill, after which the children can be read back. The limit is tested before
    // each folder: at 499 items, a folder with 300 matches still gets them all and the count ends
    // at 799.
    for (std::size_t at = 0; at < open.size() && state.inserted < kFilterShownItems; ++at)
        if (TreeView_Expand(state.view, open[at], TVE_EXPAND))
            for (HTREEITEM child = TreeView_GetChild(state.view, open[at]); child;
                 child = TreeView_GetNextSibling(state.view, child))
                if (DataOf(state.view, child) >= 0 && state.tree[int(DataOf(state.view, child))].folder)
                    open.push_back(child);
}

// Builds the view anew at the start and after a filter change, from whichever roots have come so
// far. Item handles, ticks and opened folders from before do not outlive it.
void ShowTree(BrowseState& state) {
    state.matching = state.tree.Matching(state.filter);
    state.inserted = 0;
    SendMessageW(state.view, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteAllItems(state.view);
    // These handles belonged to items just deleted. With lastRoot null, InsertRoot begins at the
    // top again.
    state.lastRoot = state.readingItem = nullptr;
    std::vector<HTREEITEM> open;
    for (std::size_t i = 0; i < state.tree.Roots().size(); ++i)
        if (state.matching[std::size_t(state.tree.Roots()[i])]) open.push_back(InsertRoot(state, i));
    if (state.read) {
        ShowKeys(state);
    } else {
        // No icon asked of the shell: its image list comes with the first part.
        state.readingItem = Insert(state, TVI_ROOT, Widen(LoadMsg(IDS_BROWSE_READING)), kReadingItem, 0, false, false);
        TVITEMW noBox{};  // nothing to tick on it
        noBox.mask = TVIF_STATE;
        noBox.hItem = state.readingItem;
        noBox.stateMask = TVIS_STATEIMAGEMASK;
        noBox.state = INDEXTOSTATEIMAGEMASK(0);
        TreeView_SetItem(state.view, &noBox);
    }
    OpenMatches(state, std::move(open));
    SendMessageW(state.view, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(state.view, nullptr, TRUE);
}

// Parts of the set have been read: each saved folder joins the tree where the user sees it,
// without touching what the user opened or ticked; the keys come once everything is there.
void AddParts(BrowseState& state) {
    if (!state.reading) return;
    // One call takes everything that waits, so a later message may find nothing left to do.
    for (BrowsePart& part : TakeBrowseParts(*state.reading)) {
        if (part.archive < 0) {
            state.set = std::move(part.set);
            if (part.images) TreeView_SetImageList(state.view, part.images, TVSIL_NORMAL);
        } else {
            // Order matters: the tree, `unreadable` and `matching` must all know the new root
            // before InsertRoot and OpenMatches look it up. A part brings one root, so the new one
            // has the last rank.
            state.tree.Append(std::move(part.tree));
            state.unreadable.push_back(part.unreadable);
            state.matching = state.tree.Matching(state.filter);
            const std::size_t rank = state.tree.Roots().size() - 1;
            if (state.matching[std::size_t(state.tree.Roots()[rank])]) OpenMatches(state, {InsertRoot(state, rank)});
        }
        // Tested for the index part too, so a set without archives also loses its reading line and
        // shows its keys.
        if (part.last) {
            state.read = true;
            if (state.readingItem) TreeView_DeleteItem(state.view, state.readingItem);
            state.readingItem = nullptr;
            ShowKeys(state);
        }
    }
}

// A box clicked: what lies below takes the same state; a box cleared clears the folders above.
void CheckChanged(BrowseState& state, HTREEITEM item) {
    const bool checked = IsChecked(state.view, item);
    // Takes in the items below at any depth. Setting a box from code sends no click, so this does
    // not set itself off again.
    std::vector<HTREEITEM> below{item};
    while (!below.empty()) {
        HTREEITEM at = below.back();
        below.pop_back();
        for (HTREEITEM child = TreeView_GetChild(state.view, at); child; child = TreeView_GetNextSibling(state.view, child)) {
            TreeView_SetCheckState(state.view, child, checked);
            below.push_back(child);
        }
    }
    // GatherPicks takes a ticked folder as a whole, so a cleared file under a ticked folder would
    // still be restored. Ticking does not work upwards: with both of two files ticked one by one,
    // their folder stays unticked.
    if (!checked)
        for (HTREEITEM up = TreeView_GetParent(state.view, item); up; up = TreeView_GetParent(state.view, up))
            TreeView_SetCheckState(state.view, up, FALSE);
}

std::string PathOfItem(const BrowseState& state, LPARAM data) {
    if (IsKeyItem(data)) return state.set.keys[KeyOf(data)].keyPath;
    return state.tree.SavedPath(int(data));
}

// Collects the topmost ticked items: a ticked folder gives one path and nothing below it is
// visited, while an unticked folder with two ticked files gives two.
void GatherPicks(const BrowseState& state, HTREEITEM first, std::vector<std::string>& picks) {
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(state.view, item)) {
        const LPARAM data = DataOf(state.view, item);
        if (IsChecked(state.view, item)) {
            // The keys' folder has no path of its own, so its keys are named one by one, as far as
            // the filter shows them.
            if (data == kKeysItem) {
                for (HTREEITEM key = TreeView_GetChild(state.view, item); key; key = TreeView_GetNextSibling(state.view, key))
                    picks.push_back(PathOfItem(state, DataOf(state.view, key)));
            } else {
                picks.push_back(PathOfItem(state, data));
            }
            continue;
        }
        GatherPicks(state, TreeView_GetChild(state.view, item), picks);
    }
}

// Twelve picks give ten paths and a closing line; ten picks give just the ten paths.
std::string Summary(const std::vector<std::string>& picks) {
    std::string text;
    for (std::size_t i = 0; i < picks.size() && i < kSummaryLines; ++i) text += (i ? "\r\n" : "") + picks[i];
    if (picks.size() > kSummaryLines) text += "\r\n" + LoadMsg(IDS_LIST_MORE);
    return text;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string TextOf(HWND control) {
    int length = GetWindowTextLengthW(control);
    // One character more than the text, for the null that GetWindowTextW writes; the resize below
    // takes it off again.
    std::wstring text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(std::size_t(length));
    return Narrow(text);
}

void PickTarget(BrowseState& state) {
    if (PickFolder(LoadMsg(IDS_BROWSE_PICK_TARGET), GetDlgItem(state.dialog, IDC_eBrowseTarget),
                   PickFolderOptions::NewFolderAndEdit))
        CheckRadioButton(state.dialog, IDC_rbBrowseOrigin, IDC_rbBrowseOther, IDC_rbBrowseOther);
}

void Restore(BrowseState& state) {
    std::vector<std::string> picks;
    GatherPicks(state, TreeView_GetRoot(state.view), picks);
    if (picks.empty()) {
        ShowMessage(MsgKind::Information, LoadMsg(IDS_BROWSE_NOTHING_TICKED));
        return;
    }
    // The radio button decides, not the text: a folder left in the box is ignored while the
    // original places are chosen, and `target` stays empty to say so.
    const bool elsewhere = Checked(state.dialog, IDC_rbBrowseOther);
    const std::string target = elsewhere ? TextOf(GetDlgItem(state.dialog, IDC_eBrowseTarget)) : std::string();
    if (elsewhere && target.empty()) {
        ShowMessage(MsgKind::Information, LoadMsg(IDS_BROWSE_NO_TARGET));
        return;
    }
    zip::WhenFileExists answer = Checked(state.dialog, IDC_rbBrowseReplace) ? zip::WhenFileExists::Replace
                                 : Checked(state.dialog, IDC_rbBrowseSkip)  ? zip::WhenFileExists::Skip
                                                                            : zip::WhenFileExists::KeepBoth;
    const std::string where = elsewhere ? target : LoadMsg(IDS_BROWSE_TO_ORIGIN);
    if (!Confirm(FormatMsg(LoadMsg(IDS_BROWSE_CONFIRM), {Summary(picks), where, PickedRestoreAnswerText(answer)}))) return;
    // The caller's choice is first touched here, after the confirmation, so the early returns
    // above leave it as it was and the window open.
    state.choice->picks = std::move(picks);
    state.choice->target = target;
    state.choice->whenExists = answer;
    EndDialog(state.dialog, IDOK);
}

void Start(BrowseState& state) {
    SetWindowTextW(state.dialog, Widen(FormatMsg(LoadMsg(IDS_BROWSE_CAPTION), {state.setLine})).c_str());
    CheckRadioButton(state.dialog, IDC_rbBrowseOrigin, IDC_rbBrowseOther, IDC_rbBrowseOrigin);
    CheckRadioButton(state.dialog, IDC_rbBrowseKeepBoth, IDC_rbBrowseReplace, IDC_rbBrowseKeepBoth);
    state.view = GetDlgItem(state.dialog, IDC_tvBrowse);

    // Every archive's directory, read once on a worker; nothing of the entries' data. The tree
    // says "Lecture…" until the last has come.
    ShowTree(state);
    // The worker announces its parts by posted messages, which the dialog gets to after this call
    // has returned and `reading` is set.
    state.reading = StartBrowseReading(state.indexPath, state.dialog, kPartsRead, state.password);
}

INT_PTR CALLBACK BrowseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it; a dialog receives some messages earlier, hence the
    // tests below.
    auto* state = reinterpret_cast<BrowseState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    try {
        switch (message) {
        case WM_INITDIALOG:
            state = reinterpret_cast<BrowseState*>(lParam);
            SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
            state->dialog = dialog;
            Start(*state);
            return TRUE;
        case WM_NOTIFY: {
            if (!state) break;
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom != IDC_tvBrowse) break;
            if (header->code == TVN_ITEMEXPANDINGW) {
                auto* expanding = reinterpret_cast<NMTREEVIEWW*>(lParam);
                const LPARAM data = expanding->itemNew.lParam;
                // A folder that already has items keeps them along with their ticks, so it is
                // filled once.
                if ((expanding->action & TVE_EXPAND) && data >= 0 && !TreeView_GetChild(state->view, expanding->itemNew.hItem))
                    Fill(*state, expanding->itemNew.hItem, int(data));
                // A dialog procedure answers a notification through DWLP_MSGRESULT; FALSE lets the
                // expansion go on.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, FALSE);
                return TRUE;
            }
            if (header->code == NM_CLICK) {
                TVHITTESTINFO hit{};
                // NM_CLICK brings no position, so the cursor is asked. Clicks on the icon or label
                // miss the state image and are passed over.
                GetCursorPos(&hit.pt);
                ScreenToClient(state->view, &hit.pt);
                if (TreeView_HitTest(state->view, &hit) && (hit.flags & TVHT_ONITEMSTATEICON))
                    PostMessageW(dialog, kCheckChanged, 0, LPARAM(hit.hItem));
                break;
            }
            if (header->code == TVN_KEYDOWN && reinterpret_cast<NMTVKEYDOWN*>(lParam)->wVKey == VK_SPACE) {
                if (HTREEITEM selected = TreeView_GetSelection(state->view))
                    PostMessageW(dialog, kCheckChanged, 0, LPARAM(selected));
                break;
            }
            break;
        }
        case kCheckChanged:
            if (state) CheckChanged(*state, reinterpret_cast<HTREEITEM>(lParam));
            return TRUE;
        case kPartsRead:
            if (state) AddParts(*state);
            return TRUE;
        case WM_DESTROY:
            if (state && state->reading) StopBrowseReading(*state->reading);
            break;
        case WM_TIMER:
            if (state && wParam == kFilterTimer) {
                KillTimer(dialog, kFilterTimer);
                state->filter = TextOf(GetDlgItem(dialog, IDC_eBrowseFilter));
                ShowTree(*state);
            }
            return TRUE;
        case WM_COMMAND:
            if (!state) break;
            switch (LOWORD(wParam)) {
            case IDC_eBrowseFilter:
                // Setting the timer again under the same id starts it anew: "abc" typed quickly
                // rebuilds the tree once, 250 ms after the last letter.
                if (HIWORD(wParam) == EN_CHANGE) SetTimer(dialog, kFilterTimer, 250, nullptr);
                return TRUE;
            case IDC_rbBrowseOther:
                if (HIWORD(wParam) == BN_CLICKED && TextOf(GetDlgItem(dialog, IDC_eBrowseTarget)).empty()) PickTarget(*state);
                return TRUE;
            case IDC_btBrowseTarget:
                if (HIWORD(wParam) == BN_CLICKED) PickTarget(*state);
                return TRUE;
            case IDC_btBrowseRestore:
                if (HIWORD(wParam) == BN_CLICKED) Restore(*state);
                return TRUE;
            case IDCANCEL:
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
    } catch (const std::exception&) {
        // An exception must not pass through the system code that called this procedure, so the
        // window closes as if cancelled.
        EndDialog(dialog, IDCANCEL);
    }
    return FALSE;
}

}  // namespace

bool BrowseSet(HWND owner, const std::string& indexPath, const std::string& setLine, BrowseChoice& choice,
               const std::string& password) {
    // Can live on the stack because the dialog is modal: the call below returns after the window
    // has ended.
    BrowseState state;
    state.indexPath = indexPath;
    state.password = password;
    state.setLine = setLine;
    state.choice = &choice;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    return DialogBoxIndirectParamW(instance, DialogTemplate(StringModule(), IDD_BROWSE), owner, BrowseProc,
                                   LPARAM(&state)) == IDOK;
}

}  // namespace bv
