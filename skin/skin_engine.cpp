// Attaching a skin to a window tree: every window of the tree is subclassed and painted by
// the painter of its kind; windows created later join through a creation hook.
#include "skin/skin_engine.h"

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/skin_internal.h"

namespace bv::skin {

namespace detail {

namespace {

constexpr UINT_PTR kSubclassId = 0x42765369;  // "BvSi"
// The role is kept on the window itself, not in a SkinState, so it can be set before a skin is
// attached and outlasts a detach.
constexpr wchar_t kRoleProp[] = L"BvSkinRole";

// Owns one state for each skinned top window. Controls point back to their state, and the
// unique_ptr keeps its address fixed while entries come and go.
std::map<HWND, std::unique_ptr<SkinState>> g_states;
// Installed by AttachSkin when there is none yet, and removed when the last entry leaves g_states,
// by a detach or by the window's destruction.
HHOOK g_createHook = nullptr;

// A skin can be taken off, or a window destroyed, from inside one of its own messages (the
// skin list's change handler runs inside the combo box's and the page's messages). What is
// taken off then stays alive until the outermost message returns.
int g_depth = 0;
// States and controls that running SkinProc calls may still refer to. ~DispatchDepth empties both
// lists.
std::vector<std::unique_ptr<SkinState>> g_retiredStates;
std::vector<std::unique_ptr<Control>> g_retiredControls;

// Expects a state already taken out of g_states. The flag tells handlers further up the stack to
// stop painting. Outside any dispatch nobody holds a reference, so the state is not parked and is
// freed when `s` goes out of scope, brushes included.
void Retire(std::unique_ptr<SkinState> s) {
    s->retired = true;
    if (g_depth > 0) g_retiredStates.push_back(std::move(s));
}

// Counts nested SkinProc calls. Say a combo box message (depth 1) makes its page receive a command
// (depth 2) whose handler detaches the skin: the state is parked, survives the return to depth 1,
// and is freed at 0, when no frame uses it.
struct DispatchDepth {
    DispatchDepth() { ++g_depth; }
    ~DispatchDepth() {
        if (--g_depth == 0) {
            g_retiredControls.clear();
            g_retiredStates.clear();
        }
    }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;
};

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

// Window class names are not case-sensitive, so the comparison is not either.
bool Is(const std::wstring& cls, const wchar_t* name) { return _wcsicmp(cls.c_str(), name) == 0; }

// Paints before returning instead of waiting for the message queue, so that whatever the control
// has just drawn by itself is covered at once. No erase is asked for, and the frame is not
// included.
void RedrawNow(HWND w) { RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Containers answer their children's colour questions.
bool IsContainer(Kind k) { return k == Kind::TopLevel || k == Kind::Page || k == Kind::Panel || k == Kind::Tab; }
// Controls the engine draws itself; the system's visual styles are turned off for them so
// that their own state drawing stays plain and predictable.
bool DrawsItself(Kind k) { return !IsContainer(k) && k != Kind::Other; }

// One flat colour to stand for a container's gradient, halfway between its top and bottom, for
// places that take a single colour or brush. A container with no entry in the state counts as the
// top window.
Rgb SurfaceMiddle(const SkinState& s, HWND container) {
    const auto it = s.controls.find(container);
    const Kind k = it == s.controls.end() ? Kind::TopLevel : it->second->kind;
    if (k == Kind::Panel) return Mix(s.skin.panel.top, s.skin.panel.bottom, 0.5);
    if (k == Kind::Page || k == Kind::Tab) return Mix(s.skin.page.top, s.skin.page.bottom, 0.5);
    return Mix(s.skin.window.top, s.skin.window.bottom, 0.5);
}

// Windows reports the mouse leaving once per request, so tracking is asked for again after each
// WM_MOUSELEAVE, which clears the flag. The window is redrawn on entry; an up-down is redrawn on
// later moves too, since the pointer can pass from one arrow to the other without leaving.
void TrackHot(Control& c) {
    if (!c.tracking) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, c.hwnd, 0};
        c.tracking = TrackMouseEvent(&tme) != FALSE;
    }
    if (!c.hot) {
        c.hot = true;
        RedrawNow(c.hwnd);
    } else if (c.kind == Kind::UpDown) {
        RedrawNow(c.hwnd);
    }
}

// Messages after which a control may have drawn itself outside WM_PAINT.
bool ChangesLook(Kind k, UINT m) {
    // Asked after the control's own procedure has run. The first group counts for every kind, the
    // others just for the kinds named: WM_MOUSEMOVE, for example, gives true for a list but false
    // for a push button, whose hover is left to TrackHot.
    switch (m) {
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETTEXT: case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_KEYUP: case WM_CAPTURECHANGED:
    case WM_UPDATEUISTATE: case WM_CHANGEUISTATE: case WM_SYSKEYDOWN:
        return true;
    case BM_SETCHECK: case BM_SETSTATE: case BM_SETSTYLE: case BM_CLICK: case BM_SETIMAGE:
        return k == Kind::PushButton || k == Kind::CheckBox || k == Kind::Radio;
    case CB_SETCURSEL: case CB_SHOWDROPDOWN: case CB_SELECTSTRING: case CB_RESETCONTENT: case WM_MOUSEWHEEL:
    case WM_CHAR:
        return k == Kind::Combo || k == Kind::List || k == Kind::ComboList;
    case LB_SETCURSEL: case LB_SETSEL: case LB_SETCARETINDEX: case LB_SELECTSTRING: case WM_MOUSEMOVE:
    case LB_SETTOPINDEX: case WM_VSCROLL: case WM_HSCROLL:
        return k == Kind::List || k == Kind::ComboList;
    case PBM_SETPOS: case PBM_DELTAPOS: case PBM_STEPIT: case PBM_SETRANGE: case PBM_SETRANGE32:
    case PBM_SETSTATE:
        return k == Kind::Progress;
    case STM_SETICON: case STM_SETIMAGE:
        return k == Kind::Picture;
    case TCM_SETCURSEL: case TCM_SETITEMW: case TCM_INSERTITEMW:
        return k == Kind::Tab;
    default:
        return false;
    }
}

// Answers a colour question for a field. The system uses the returned brush without taking it
// over, so it comes from the state's cache and must not be deleted by the caller.
LRESULT ColourField(SkinState& s, HDC dc, bool enabled) {
    SetTextColor(dc, Cr(enabled ? s.skin.fieldText : s.skin.disabledText));
    SetBkColor(dc, Cr(s.skin.field));
    return reinterpret_cast<LRESULT>(s.Brush(s.skin.field));
}

void Subclass(SkinState& s, HWND w, bool creating);

// Sets `handled` to false when the message should go on to HandleControl, which passes it to the
// window's own procedure unless it paints it itself. When `handled` is true the return value is
// final.
LRESULT HandleContainer(Control& c, UINT m, WPARAM wp, LPARAM lp, bool& handled) {
    SkinState& s = *c.state;
    handled = true;
    switch (m) {
    case WM_ERASEBKGND: {
        // The tab control is painted whole through a buffer in WM_PAINT, so erasing first would
        // just flicker.
        if (c.kind == Kind::Tab) return 1;
        RECT r;
        GetClientRect(c.hwnd, &r);
        PaintBackground(s, c.hwnd, reinterpret_cast<HDC>(wp), r);
        return 1;
    }
    case WM_PRINTCLIENT: {
        // Left to HandleControl, which prints the tabs as well as the background.
        if (c.kind == Kind::Tab) {
            handled = false;
            return 0;
        }
        RECT r;
        GetClientRect(c.hwnd, &r);
        PaintBackground(s, c.hwnd, reinterpret_cast<HDC>(wp), r);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return ColourField(s, reinterpret_cast<HDC>(wp), IsWindowEnabled(reinterpret_cast<HWND>(lp)));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: {
        HDC dc = reinterpret_cast<HDC>(wp);
        HWND child = reinterpret_cast<HWND>(lp);
        // A read-only or disabled edit box asks with the message meant for static text. It still
        // gets the field background, and both cases come out as not enabled, so the text takes the
        // disabled colour.
        if (m == WM_CTLCOLORSTATIC && Is(ClassOf(child), L"Edit"))
            return ColourField(s, dc, IsWindowEnabled(child) && !(GetWindowLongPtrW(child, GWL_STYLE) & ES_READONLY));
        SetTextColor(dc, Cr(m == WM_CTLCOLORDLG ? SurfaceText(s, c.hwnd) : SurfaceText(s, child)));
        // The answer can be just one solid brush, so the middle of the container's gradient is
        // used for both the text background and the brush.
        SetBkColor(dc, Cr(SurfaceMiddle(s, c.hwnd)));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(s.Brush(SurfaceMiddle(s, c.hwnd)));
    }
    case WM_INITMENUPOPUP: {
        // The window's own handler goes first because it may add or change items, and SkinMenu
        // should see the finished menu. That handler may also take the skin off, hence the check
        // before `s` is used.
        const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
        if (c.state->retired) return r;
        SkinMenu(s, reinterpret_cast<HMENU>(wp));
        return r;
    }
    case WM_UNINITMENUPOPUP:
        // Breaks out instead of returning, so the window still gets the message.
        UnskinMenu(reinterpret_cast<HMENU>(wp));
        break;
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Owner-drawn items of controls, and menu items the skin code declines, go on to the
        // window's own procedure.
        if (mi->CtlType == ODT_MENU && MeasureMenuItem(s, c.hwnd, *mi)) return TRUE;
        break;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (di->CtlType == ODT_MENU && DrawMenuItem(s, *di)) return TRUE;
        break;
    }
    case WM_NCPAINT:
        if (c.kind == Kind::Panel) {
            // The default frame is drawn first, so that the skin's border ends up on top of it.
            const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
            if (c.state->retired) return r;
            PaintPanelBorder(c);
            return r;
        }
        break;
    default:
        break;
    }
    handled = false;
    return 0;
}

// Paints a control drawn by the engine into `dc`; false for kinds the system draws.
bool PaintControl(Control& c, HDC dc, const RECT& r) {
    switch (c.kind) {
    case Kind::Tab: PaintTab(c, dc, r); return true;
    case Kind::PushButton: PaintPushButton(c, dc, r); return true;
    case Kind::CheckBox:
    case Kind::Radio: PaintCheckBox(c, dc, r); return true;
    case Kind::Label: PaintLabel(c, dc, r); return true;
    case Kind::Picture: PaintPicture(c, dc, r); return true;
    case Kind::Progress: PaintProgress(c, dc, r); return true;
    case Kind::UpDown: PaintUpDown(c, dc, r); return true;
    case Kind::Combo: PaintCombo(c, dc, r); return true;
    case Kind::List:
    case Kind::ComboList: PaintList(c, dc, r); return true;
    case Kind::Group: PaintGroup(c, dc); return true;
    default: return false;
    }
}

// Unlike DrawsItself, this leaves out Edit: its theme is turned off and its border painted, but
// the text stays the system's work. Tab counts as a container, so callers that want it painted add
// it by name.
bool PaintedByEngine(Kind k) {
    return k != Kind::Edit && k != Kind::Other && !IsContainer(k);
}

// Takes the messages of controls, and those HandleContainer left over. Painting is done here; for
// most others the control's own procedure runs first and the skin is drawn over the result. After
// each such call `retired` is checked, since a handler may have detached the skin.
LRESULT HandleControl(Control& c, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_PAINT:
        if (c.kind == Kind::Group) {
            // Frame and caption only: the inside belongs to the controls in the group.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(c.hwnd, &ps);
            PaintGroup(c, dc);
            EndPaint(c.hwnd, &ps);
            return 0;
        }
        if (PaintedByEngine(c.kind) || c.kind == Kind::Tab) {
            BufferedPaint(c.hwnd, [&](HDC dc, const RECT& r) { PaintControl(c, dc, r); });
            return 0;
        }
        break;
    case WM_PRINTCLIENT:
        if (PaintedByEngine(c.kind) || c.kind == Kind::Tab) {
            RECT r;
            GetClientRect(c.hwnd, &r);
            // On screen the group box leaves its inside alone, but a print goes into the caller's
            // device context, so the background has to be laid down first.
            if (c.kind == Kind::Group) PaintBackground(*c.state, c.hwnd, reinterpret_cast<HDC>(wp), r);
            PaintControl(c, reinterpret_cast<HDC>(wp), r);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // The painters cover the whole area, or for a group just frame and caption, so an erase
        // would add flicker or wipe what lies beneath. Edit and Other still need the system's
        // erase.
        if (c.kind != Kind::Edit && c.kind != Kind::Other) return 1;
        break;
    case WM_NCPAINT:
        if (c.kind == Kind::Edit || c.kind == Kind::List || c.kind == Kind::ComboList || c.kind == Kind::Progress) {
            // The default pass draws the scroll bars and the plain border; the skin's border then
            // goes over the latter. An edit box with the focus gets the button border colour as a
            // highlight.
            const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
            if (c.state->retired) return r;
            const Rgb border = (c.kind == Kind::Edit && GetFocus() == c.hwnd) ? c.state->skin.buttonBorder
                                                                              : c.state->skin.fieldBorder;
            PaintFieldBorder(c, border);
            return r;
        }
        break;
    case WM_MOUSEMOVE: {
        const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
        if (c.state->retired) return r;
        if (c.kind == Kind::PushButton || c.kind == Kind::CheckBox || c.kind == Kind::Radio || c.kind == Kind::Combo ||
            c.kind == Kind::UpDown || (c.kind == Kind::Label && RoleOf(c.hwnd) == Role::Link))
            TrackHot(c);
        // True for lists here, which may draw their selection directly while the mouse moves.
        if (ChangesLook(c.kind, m)) RedrawNow(c.hwnd);
        return r;
    }
    case WM_MOUSELEAVE: {
        const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
        if (c.state->retired) return r;
        c.tracking = false;
        if (c.hot) {
            c.hot = false;
            RedrawNow(c.hwnd);
        }
        return r;
    }
    default:
        break;
    }
    const LRESULT r = DefSubclassProc(c.hwnd, m, wp, lp);
    if (c.state->retired) return r;
    if (ChangesLook(c.kind, m)) {
        RedrawNow(c.hwnd);
        // The border colour of an edit box depends on the focus, and RedrawNow does not touch the
        // frame, so a WM_NCPAINT is asked for separately.
        if (c.kind == Kind::Edit && (m == WM_SETFOCUS || m == WM_KILLFOCUS))
            RedrawWindow(c.hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
    // WM_COMMAND is not among the messages of ChangesLook, so the combo box gets its redraw after
    // it here.
    if (c.kind == Kind::Combo && m == WM_COMMAND) RedrawNow(c.hwnd);
    return r;
}

// Entry point of every joined window; `ref` is its Control, owned by the state's map. The depth
// guard must exist before any handler runs, because it keeps `c` and its state alive if the
// handler destroys the window or detaches the skin. Exceptions are caught here since they must not
// unwind through the system's calling code.
LRESULT CALLBACK SkinProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    Control& c = *reinterpret_cast<Control*>(ref);
    const DispatchDepth depth;
    if (c.state->retired) return DefSubclassProc(w, m, wp, lp);
    try {
        // The last message a window receives, so the subclass and the role property are removed
        // here. The control is parked, not freed, because outer calls for the same window may
        // still hold a reference to it.
        if (m == WM_NCDESTROY) {
            SkinState* s = c.state;
            RemoveWindowSubclass(w, SkinProc, kSubclassId);
            RemovePropW(w, kRoleProp);
            const bool top = c.kind == Kind::TopLevel;
            if (const auto it = s->controls.find(w); it != s->controls.end()) {
                g_retiredControls.push_back(std::move(it->second));
                s->controls.erase(it);
            }
            if (top) {
                // The entry is dropped just when it still holds this very state; another state
                // under the same handle is left alone.
                if (const auto it = g_states.find(w); it != g_states.end() && it->second.get() == s) {
                    auto state = std::move(it->second);
                    g_states.erase(it);
                    Retire(std::move(state));
                }
            }
            if (g_states.empty() && g_createHook) {
                UnhookWindowsHookEx(g_createHook);
                g_createHook = nullptr;
            }
            return DefSubclassProc(w, m, wp, lp);
        }
        if (m == WM_CREATE) {
            // Joined while being created: its place in the tree is known now.
            const LRESULT r = DefSubclassProc(w, m, wp, lp);
            // The kind was set to Other when the window joined from the hook. The control's own
            // WM_CREATE has run first, so a combo box now has its drop-down list, which can join
            // as well.
            c.kind = KindOf(w, c.state->top);
            if (DrawsItself(c.kind)) SetWindowTheme(w, L"", L"");
            if (c.kind == Kind::Combo) {
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                if (GetComboBoxInfo(w, &info) && info.hwndList) Subclass(*c.state, info.hwndList, false);
            }
            return r;
        }
        if (IsContainer(c.kind)) {
            bool handled = false;
            const LRESULT r = HandleContainer(c, m, wp, lp, handled);
            if (handled) return r;
        }
        return HandleControl(c, m, wp, lp);
    } catch (...) {
        return DefSubclassProc(w, m, wp, lp);
    }
}

// Joins one window to the state. A window that is already in the map is left as it is, so
// AttachSkin can walk the same tree again when skins are changed. With `creating` set, the real
// kind is worked out later, in WM_CREATE.
void Subclass(SkinState& s, HWND w, bool creating) {
    if (s.controls.contains(w) || RoleOf(w) == Role::Skip) return;
    auto control = std::make_unique<Control>();
    control->hwnd = w;
    control->state = &s;
    control->kind = creating ? Kind::Other : KindOf(w, s.top);
    if (!creating && control->kind == Kind::Other && w != s.top) return;  // nothing to paint or answer
    // On failure the control is freed here and the window stays unskinned. On success the raw
    // pointer given to the system stays valid, as moving the unique_ptr into the map does not move
    // the Control.
    if (!SetWindowSubclass(w, SkinProc, kSubclassId, reinterpret_cast<DWORD_PTR>(control.get()))) return;
    if (DrawsItself(control->kind)) SetWindowTheme(w, L"", L"");
    const Kind kind = control->kind;
    s.controls[w] = std::move(control);
    if (kind == Kind::Combo) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // The drop-down list is not a child window of the combo box, so EnumChildWindows does not
        // reach it and it has to be fetched this way.
        if (GetComboBoxInfo(w, &info) && info.hwndList) Subclass(s, info.hwndList, false);
    }
}

BOOL CALLBACK SubclassChild(HWND w, LPARAM state) {
    Subclass(*reinterpret_cast<SkinState*>(state), w, false);
    return TRUE;
}

SkinState* StateOfRoot(HWND root) {
    const auto it = g_states.find(root);
    return it == g_states.end() ? nullptr : it->second.get();
}

// Windows created while a skin is on: children of a skinned tree, and the drop-down lists
// of its combo boxes, join at once.
LRESULT CALLBACK OnCreateWindow(int code, WPARAM wp, LPARAM lp) {
    // Runs before the new window gets its first message, so SkinProc is in place for WM_CREATE.
    // Windows with neither the child style nor the drop-down list class, such as owned dialogs, do
    // not join. The hook chain is continued in all cases, even after an exception.
    if (code == HCBT_CREATEWND) {
        try {
            HWND w = reinterpret_cast<HWND>(wp);
            const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lp)->lpcs;
            if (cs && cs->hwndParent) {
                const bool child = (cs->style & WS_CHILD) != 0;
                const bool dropList = Is(ClassOf(w), L"ComboLBox");
                if (child || dropList) {
                    // A button created on a page is found through the page's root window. The
                    // second lookup serves a skinned window that is not itself a root, where the
                    // parent is the key in g_states.
                    if (SkinState* s = StateOfRoot(GetAncestor(cs->hwndParent, GA_ROOT)); s) Subclass(*s, w, true);
                    else if (SkinState* s2 = StateOfRoot(cs->hwndParent); s2) Subclass(*s2, w, true);
                }
            }
        } catch (...) {
        }
    }
    return CallNextHookEx(g_createHook, code, wp, lp);
}

void RepaintTree(HWND top) {
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A skin put on from inside a control's own message (the skin list's change handler runs in
// the combo box's key press) is drawn over by what that control paints directly once the
// handler returns, and that message never passed through SkinProc to be redrawn after. The
// handler itself still pumps messages before it returns, so the focused control is painted
// again a little later, twice in case the first comes too early.
HWND g_repaintTop = nullptr;
// Id of the pending timer, 0 when none is running. The series is shared by all windows, so a newer
// attach replaces an older one.
UINT_PTR g_repaintTimer = 0;
size_t g_repaintStep = 0;
constexpr UINT kRepaintDelaysMs[] = {100, 400};

// SetTimer repeats, so the timer is stopped first and each step starts its own. Step 0 fires after
// 100 ms and sets the 400 ms timer, so the second repaint comes about 500 ms after the attach;
// then the step reaches 2 and the series ends.
void CALLBACK RepaintFocusLater(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_repaintTimer = 0;
    // The skin may have been taken off or the window destroyed since the timer was set; then there
    // is no state and nothing is painted.
    if (g_repaintTop && StateOfRoot(g_repaintTop)) {
        HWND focus = GetFocus();
        if (focus && IsChild(g_repaintTop, focus)) RedrawNow(focus);
    }
    if (++g_repaintStep < std::size(kRepaintDelaysMs))
        g_repaintTimer = SetTimer(nullptr, 0, kRepaintDelaysMs[g_repaintStep], RepaintFocusLater);
    else
        g_repaintTop = nullptr;
}

void RepaintFocusSoon(HWND top) {
    if (g_repaintTimer) KillTimer(nullptr, g_repaintTimer);
    g_repaintTop = top;
    g_repaintStep = 0;
    g_repaintTimer = SetTimer(nullptr, 0, kRepaintDelaysMs[0], RepaintFocusLater);
}

}  // namespace

SkinState::~SkinState() {
    for (auto& [colour, brush] : brushes) DeleteObject(brush);
}

// Looks up the brush by colour and creates it on first use. The state owns it: it lasts until the
// next AttachSkin on the same window or the state's end, so callers must not keep it or delete it.
HBRUSH SkinState::Brush(Rgb colour) {
    HBRUSH& b = brushes[Cr(colour)];
    if (!b) b = CreateSolidBrush(Cr(colour));
    return b;
}

// A window without the property gives null, which becomes the role with value 0; SetRole removes
// the property for Auto.
Role RoleOf(HWND window) { return static_cast<Role>(reinterpret_cast<INT_PTR>(GetPropW(window, kRoleProp))); }

// Decides which painter a window gets: the top window first, then an explicit role, then class and
// style. Styles that the painters do not cover, such as owner-drawn lists or marquee progress
// bars, come out as Other and are left to the system.
Kind KindOf(HWND w, HWND top) {
    if (w == top) return Kind::TopLevel;
    const Role role = RoleOf(w);
    if (role == Role::Skip) return Kind::Other;
    if (role == Role::Panel) return Kind::Panel;
    const std::wstring cls = ClassOf(w);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    // The system's dialog class. Directly inside a tab control it is a page, anywhere else a
    // panel.
    if (Is(cls, L"#32770")) {
        HWND parent = GetParent(w);
        return parent && Is(ClassOf(parent), WC_TABCONTROLW) ? Kind::Page : Kind::Panel;
    }
    if (Is(cls, WC_TABCONTROLW)) return (style & (TCS_BUTTONS | TCS_VERTICAL | TCS_BOTTOM | TCS_OWNERDRAWFIXED)) ? Kind::Other : Kind::Tab;
    if (Is(cls, L"Button")) {
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return Kind::Group;
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return Kind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        // A check box with the push-like style looks like a button, so it is painted as one.
        case BS_AUTO3STATE: return (style & BS_PUSHLIKE) ? Kind::PushButton : Kind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return (style & BS_PUSHLIKE) ? Kind::PushButton : Kind::Radio;
        default: return Kind::Other;
        }
    }
    if (Is(cls, L"Static")) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: return Kind::Label;
        case SS_ICON:
        case SS_BITMAP: return Kind::Picture;
        default: return Kind::Other;
        }
    }
    if (Is(cls, L"Edit")) return Kind::Edit;
    if (Is(cls, L"ListBox"))
        return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTICOLUMN)) ? Kind::Other : Kind::List;
    if (Is(cls, L"ComboLBox"))
        return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ? Kind::Other : Kind::ComboList;
    if (Is(cls, L"ComboBox"))
        return ((style & 3) == CBS_DROPDOWNLIST && !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
                   ? Kind::Combo
                   : Kind::Other;
    if (Is(cls, PROGRESS_CLASSW)) return (style & PBS_MARQUEE) ? Kind::Other : Kind::Progress;
    if (Is(cls, UPDOWN_CLASSW)) return Kind::UpDown;
    return Kind::Other;
}

// Tries the root of the window's tree first, then the window itself, for a skin attached to a
// window that is not a root.
SkinState* StateOf(HWND window) {
    if (SkinState* s = StateOfRoot(GetAncestor(window, GA_ROOT))) return s;
    return StateOfRoot(window);
}

}  // namespace detail

using namespace detail;

// Puts a skin on, or changes the one that is there: an existing state is reused, its old brushes
// are deleted, and windows already joined stay joined. The new skin is stored before any window
// joins, because joining can already cause painting.
void AttachSkin(HWND top, const Skin& skin) {
    auto& slot = g_states[top];
    if (!slot) {
        slot = std::make_unique<SkinState>();
        slot->top = top;
    }
    SkinState& s = *slot;
    s.skin = skin;
    for (auto& [colour, brush] : s.brushes) DeleteObject(brush);
    s.brushes.clear();
    Subclass(s, top, false);
    EnumChildWindows(top, SubclassChild, reinterpret_cast<LPARAM>(&s));
    if (!g_createHook) g_createHook = SetWindowsHookExW(WH_CBT, OnCreateWindow, nullptr, GetCurrentThreadId());
    RepaintTree(top);
    RepaintFocusSoon(top);
}

// The state leaves g_states before the windows are touched, so lookups during the messages that
// follow no longer find it. The subclasses go and the system's themes come back before the
// repaint, which therefore shows the plain look. A window without a skin is left alone.
void DetachSkin(HWND top) {
    const auto it = g_states.find(top);
    if (it == g_states.end()) return;
    std::unique_ptr<SkinState> s = std::move(it->second);
    g_states.erase(it);
    SkinState* state = s.get();
    for (auto& [w, control] : state->controls) {
        // Removes the subclass but not the role property, so a skin attached later finds the same
        // roles.
        RemoveWindowSubclass(w, SkinProc, kSubclassId);
        if (DrawsItself(control->kind)) SetWindowTheme(w, nullptr, nullptr);
    }
    Retire(std::move(s));
    if (g_states.empty() && g_createHook) {
        UnhookWindowsHookEx(g_createHook);
        g_createHook = nullptr;
    }
    RepaintTree(top);
}

// The pointer leads into the state: null without a skin, no longer valid after a detach, and
// showing the new skin after another AttachSkin.
const Skin* SkinOf(HWND top) {
    const auto it = g_states.find(top);
    return it == g_states.end() ? nullptr : &it->second->skin;
}

// Without a skin this just stores the role, which Subclass and KindOf read later. With one, the
// kind is worked out again and the window is marked for repainting at its next WM_PAINT.
void SetRole(HWND window, Role role) {
    if (role == Role::Auto) RemovePropW(window, kRoleProp);
    else SetPropW(window, kRoleProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(role)));
    if (SkinState* s = StateOf(window)) {
        const auto it = s->controls.find(window);
        if (it != s->controls.end() && role != Role::Skip) it->second->kind = KindOf(window, s->top);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

}  // namespace bv::skin
