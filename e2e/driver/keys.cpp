/*
 * Turns text such as "Ctrl+F5" into a virtual key with modifier flags and delivers it to a control
 * in one of two ways. PressChord joins the input state of the control's thread, moves the focus
 * there and injects the keys with SendInput, so the modifiers really are down. PostChord posts the
 * two key messages and leaves focus and key state alone; of the modifiers, Alt alone has an effect
 * there, through the choice of message.
 */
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

// Keys of the separate navigation block share their scan codes with the numeric keypad; the
// extended flag tells the two apart.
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

// Packs the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// the extended flag in bit 24. A release also sets bits 30 (key was down) and 31 (key goes up).
// With scan code 0x53, Delete gives 0x01530001 down and 0xC1530001 up.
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
        // With "Ctrl++" the first round takes "Ctrl" and leaves "+", whose plus is the last
        // character, so the loop ends with the plus as the key. An empty modifier, as in "+a", is
        // rejected like an unknown one.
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
    // A lone "f" is too short for this and is handled as a character below. "f5" gives VK_F1 + 4;
    // "f25" is out of range and ends as no chord.
    if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        int n = std::atoi(key.c_str() + 1);
        if (n >= 1 && n <= 24) { chord.vk = static_cast<WORD>(VK_F1 + n - 1); return chord; }
    }
    // Works on `rest`, not on the lowered `key`, because case matters here: "A" makes the keyboard
    // layout ask for Shift, "a" does not.
    if (rest.size() == 1) {
        SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(rest[0])));
        if (scan == -1) return std::nullopt;
        chord.vk = LOBYTE(scan);
        if (HIBYTE(scan) & 1) chord.shift = true;
        return chord;
    }
    return std::nullopt;
}

namespace {

// While attached, this thread shares the program's input state: focus, active window, and the
// key state as of the last key event the program took from its queue.
class AttachedInput {
public:
    // The thread ids are declared before attached_ and so are set before AttachThreadInput uses
    // them. A failed attach is remembered, and the destructor then has nothing to undo.
    explicit AttachedInput(HWND window)
        : self_(GetCurrentThreadId()), target_(GetWindowThreadProcessId(window, nullptr)),
          attached_(AttachThreadInput(self_, target_, TRUE) != FALSE) {}
    ~AttachedInput() { if (attached_) AttachThreadInput(self_, target_, FALSE); }
    AttachedInput(const AttachedInput&) = delete;
    AttachedInput& operator=(const AttachedInput&) = delete;

private:
    DWORD self_, target_;
    bool attached_;
};

// Call it while attached: SetFocus and GetFocus deal with the calling thread's own input state.
// Success is judged by reading the focus back, not by the results of the calls before.
bool FocusAttached(HWND control) {
    HWND top = GetAncestor(control, GA_ROOT);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(control);
    return GetFocus() == control;
}

}  // namespace

bool FocusControl(HWND control) {
    AttachedInput attached(control);
    return FocusAttached(control);
}

int PressChord(HWND control, const KeyChord& chord) {
    // Has to live until SendInput has returned, since its destructor gives the shared input state
    // up.
    AttachedInput attached(control);
    if (!FocusAttached(control)) return -1;
    std::vector<WORD> modifiers;
    if (chord.ctrl) modifiers.push_back(VK_CONTROL);
    if (chord.shift) modifiers.push_back(VK_SHIFT);
    if (chord.alt) modifiers.push_back(VK_MENU);
    std::vector<INPUT> seq;
    for (WORD vk : modifiers) seq.push_back(KeyInput(vk, false));
    seq.push_back(KeyInput(chord.vk, false));
    seq.push_back(KeyInput(chord.vk, true));
    // Modifiers come up in the reverse of the order they went down. Ctrl+Shift+A is Ctrl, Shift, A
    // down, then A, Shift, Ctrl up: 6 events.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) seq.push_back(KeyInput(*it, true));
    // One call for the whole sequence keeps other keyboard or mouse input from getting between the
    // events.
    if (SendInput(static_cast<UINT>(seq.size()), seq.data(), sizeof(INPUT)) != seq.size()) return -1;
    return static_cast<int>(seq.size());
}

bool PostChord(HWND control, const KeyChord& chord) {
    // Windows reports keys pressed with Alt as WM_SYSKEY messages. A true result means that both
    // messages were queued, not that the control has handled them.
    UINT down = chord.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    UINT up = chord.alt ? WM_SYSKEYUP : WM_KEYUP;
    return PostMessageW(control, down, chord.vk, KeyLParam(chord.vk, false)) &&
           PostMessageW(control, up, chord.vk, KeyLParam(chord.vk, true));
}

}  // namespace bvdrive
