#include "keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace bvdrive {

namespace {

struct NamedKey {
    const char* name;
    WORD vk;
};

constexpr NamedKey kNamedKeys[] = {
    {"delete", VK_DELETE}, {"del", VK_DELETE}, {"suppr", VK_DELETE}, {"return", VK_RETURN},
    {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"tab", VK_TAB},
    {"space", VK_SPACE}, {"backspace", VK_BACK}, {"insert", VK_INSERT}, {"home", VK_HOME},
    {"end", VK_END}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"up", VK_UP},
    {"down", VK_DOWN}, {"left", VK_LEFT}, {"right", VK_RIGHT}, {"apps", VK_APPS},
};

bool IsExtended(WORD vk) {
    switch (vk) {
        case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_APPS:
            return true;
        default:
            return false;
    }
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

LPARAM KeyLParam(WORD vk, bool up) {
    LPARAM scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lp = 1 | (scan << 16) | (IsExtended(vk) ? (1 << 24) : 0);
    if (up) lp |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    return lp;
}

}  // namespace

std::optional<KeyChord> ParseKeyChord(const std::string& spec) {
    KeyChord chord;
    std::string rest = spec;
    // The last part is the key itself; "+" alone or at the end means the plus key.
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string mod = Lower(rest.substr(0, plus));
        if (mod == "ctrl" || mod == "control") chord.ctrl = true;
        else if (mod == "shift") chord.shift = true;
        else if (mod == "alt") chord.alt = true;
        else return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    std::string key = Lower(rest);
    for (const auto& named : kNamedKeys) {
        if (key == named.name) { chord.vk = named.vk; return chord; }
    }
    if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        int n = std::atoi(key.c_str() + 1);
        if (n >= 1 && n <= 24) { chord.vk = static_cast<WORD>(VK_F1 + n - 1); return chord; }
    }
    if (rest.size() == 1) {
        SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(rest[0])));
        if (scan == -1) return std::nullopt;
        chord.vk = LOBYTE(scan);
        if (HIBYTE(scan) & 1) chord.shift = true;
        return chord;
    }
    return std::nullopt;
}

bool FocusControl(HWND control) {
    HWND top = GetAncestor(control, GA_ROOT);
    DWORD target = GetWindowThreadProcessId(control, nullptr);
    DWORD self = GetCurrentThreadId();
    bool attached = AttachThreadInput(self, target, TRUE) != FALSE;
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(control);
    bool ok = GetFocus() == control;
    if (attached) AttachThreadInput(self, target, FALSE);
    return ok;
}

bool PressChord(HWND control, const KeyChord& chord) {
    if (!FocusControl(control)) return false;
    std::vector<INPUT> seq;
    if (chord.ctrl) seq.push_back(KeyInput(VK_CONTROL, false));
    if (chord.shift) seq.push_back(KeyInput(VK_SHIFT, false));
    if (chord.alt) seq.push_back(KeyInput(VK_MENU, false));
    seq.push_back(KeyInput(chord.vk, false));
    seq.push_back(KeyInput(chord.vk, true));
    if (chord.alt) seq.push_back(KeyInput(VK_MENU, true));
    if (chord.shift) seq.push_back(KeyInput(VK_SHIFT, true));
    if (chord.ctrl) seq.push_back(KeyInput(VK_CONTROL, true));
    UINT sent = SendInput(static_cast<UINT>(seq.size()), seq.data(), sizeof(INPUT));
    return sent == seq.size();
}

bool PostChord(HWND control, const KeyChord& chord) {
    UINT down = chord.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    UINT up = chord.alt ? WM_SYSKEYUP : WM_KEYUP;
    return PostMessageW(control, down, chord.vk, KeyLParam(chord.vk, false)) &&
           PostMessageW(control, up, chord.vk, KeyLParam(chord.vk, true));
}

}  // namespace bvdrive
