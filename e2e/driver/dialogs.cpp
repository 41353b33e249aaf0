/*
 * Finds the visible dialog boxes of other processes, describes one as JSON, and works out which
 * button a word, number or caption means. Nothing is remembered between calls: each one walks the
 * windows again, so the result shows the box as it is at that time. Description and button search
 * both consider only direct children of the box. Pressing the button is left to the caller.
 */
#include "dialogs.h"

#include "json.h"
#include "window_query.h"
#include "win/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace bvdrive {

namespace {

// The id a system message box gives to its text. Control ids are cut to 16 bits before the
// comparison, so -1 matches as well.
constexpr int kMessageTextId = 0xFFFF;

// Names must be in lower case, because FindDialogButton lowers the request before comparing.
struct CommonButton {
    const char* name;
    int id;
};

constexpr CommonButton kCommonButtons[] = {
    {"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
    {"yes", IDYES}, {"no", IDNO}, {"close", IDCLOSE}, {"help", IDHELP}, {"tryagain", IDTRYAGAIN},
    {"continue", IDCONTINUE},
};

bool IsButton(HWND hwnd) { return _wcsicmp(ClassOf(hwnd).c_str(), L"Button") == 0; }
bool IsStatic(HWND hwnd) { return _wcsicmp(ClassOf(hwnd).c_str(), L"Static") == 0; }

bool IsIconStatic(HWND hwnd) {
    // The type is a number within the masked bits and not a set of flags, so it is compared for
    // equality. Statics of these types show a picture and have no message to read.
    LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & SS_TYPEMASK;
    return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE;
}

}  // namespace

std::vector<HWND> FindDialogs(DWORD pid, const std::vector<HWND>& excluded, const std::wstring& caption) {
    std::vector<HWND> found;
    DWORD self = GetCurrentProcessId();
    for (HWND w : TopLevelWindows()) {
        // #32770 is the system's class for dialog boxes, message boxes included.
        if (ClassOf(w) != L"#32770" || !IsWindowVisible(w)) continue;
        DWORD owner = ProcessOf(w);
        // A pid of 0 accepts any process except the driver's own.
        if (owner == self || (pid != 0 && owner != pid)) continue;
        if (std::find(excluded.begin(), excluded.end(), w) != excluded.end()) continue;
        if (!caption.empty() && !SameCaption(TextOf(w), caption)) continue;
        found.push_back(w);
    }
    return found;
}

std::string DescribeDialog(HWND dialog) {
    JsonArray buttons, statics;
    std::string message;
    bool haveMessage = false;
    for (HWND child : Descendants(dialog)) {
        // The walk also reaches nested windows, whose buttons and texts do not belong to the box
        // itself.
        if (GetParent(child) != dialog) continue;
        if (IsButton(child)) {
            buttons.Push(JsonObject()
                             .Add("id", static_cast<int64_t>(GetDlgCtrlID(child)))
                             .Add("text", bv::Narrow(TextOf(child)))
                             .Add("hwnd", HwndText(child))
                             .Add("usable", Usable(child))
                             .Str());
        } else if (IsStatic(child) && !IsIconStatic(child)) {
            std::string text = bv::Narrow(TextOf(child));
            statics.PushText(text);
            if ((GetDlgCtrlID(child) & 0xFFFF) == kMessageTextId && !haveMessage) {
                message = text;
                haveMessage = true;
            }
        }
    }
    // Ordinary dialogs have no message id, so their non-empty statics are joined instead: "Name:"
    // and "Size:" become two lines. A message static that is present but empty still counts as
    // found and prevents this.
    if (!haveMessage) {
        for (HWND child : Descendants(dialog)) {
            if (GetParent(child) != dialog || !IsStatic(child) || IsIconStatic(child)) continue;
            std::string text = bv::Narrow(TextOf(child));
            if (text.empty()) continue;
            if (!message.empty()) message += "\n";
            message += text;
        }
    }
    return JsonObject()
        .Add("hwnd", HwndText(dialog))
        .Add("caption", bv::Narrow(TextOf(dialog)))
        .Add("text", message)
        .Raw("buttons", buttons.Str())
        .Raw("statics", statics.Str())
        .Add("owner", HwndText(GetWindow(dialog, GW_OWNER)))
        .Add("pid", static_cast<int64_t>(ProcessOf(dialog)))
        .Str();
}

// Gives the button and its id, or null. Null with a nonzero *id means the request named an id that
// no button here has, which CmdPress then sends as a command; null with 0 means nothing matched.
HWND FindDialogButton(HWND dialog, const std::string& which, int* id) {
    *id = 0;
    std::string lower = which;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A request made only of digits is taken as an id, so "2" means IDCANCEL and is not looked up
    // as a caption.
    if (!which.empty() && std::all_of(which.begin(), which.end(), [](unsigned char c) { return std::isdigit(c); })) {
        *id = std::atoi(which.c_str());
    } else {
        for (const auto& common : kCommonButtons) {
            if (lower == common.name) *id = common.id;
        }
    }
    std::wstring caption = bv::Widen(which);
    for (HWND child : Descendants(dialog)) {
        if (GetParent(child) != dialog || !IsButton(child)) continue;
        // An id of 0 means no number or common name was recognised, so captions decide. "Save"
        // goes this way, while "OK" is matched by IDOK whatever its button says.
        if (*id != 0 ? GetDlgCtrlID(child) == *id : SameCaption(TextOf(child), caption)) {
            *id = GetDlgCtrlID(child);
            return child;
        }
    }
    return nullptr;
}

}  // namespace bvdrive
