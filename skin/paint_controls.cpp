// How each kind of control looks under a skin.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "skin/skin_internal.h"

namespace bv::skin::detail {

namespace {

// Measures the font selected in the DC, so a FontScope must be set up before the call.
int TextHeight(HDC dc) {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// Moves the text 45 percent of the way to its background: black on white becomes a grey of 115.
Rgb Faded(Rgb text, Rgb background) { return Mix(text, background, 0.45); }

// Selects a font for the length of a block and puts the old one back on every way out, early
// returns included. It does not own the font.
class FontScope {
public:
    FontScope(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~FontScope() { SelectObject(dc_, old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Takes the rectangle by value because DrawTextW wants one it may change; the caller's stays as it
// was.
void Text(HDC dc, const std::wstring& text, RECT r, UINT flags, Rgb colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Cr(colour));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// The button's image (image list or icon), drawn at the side the button asks for; returns
// the rectangle left for the text.
RECT DrawButtonImage(HWND button, HDC dc, RECT r, bool enabled) {
    // An image list has priority over an icon; without either, the whole rectangle is left for the
    // text.
    BUTTON_IMAGELIST il{};
    if (SendMessageW(button, BCM_GETIMAGELIST, 0, LPARAM(&il)) && il.himl) {
        int w = 0, h = 0;
        ImageList_GetIconSize(il.himl, &w, &h);
        const int y = (r.top + r.bottom - h) / 2;
        const int count = ImageList_GetImageCount(il.himl);
        // Button image lists hold the images by state: normal, hot, pressed, disabled. With fewer
        // than four images the first one also serves for a disabled button.
        const int index = (!enabled && count > 3) ? 3 : 0;
        if (il.uAlign == BUTTON_IMAGELIST_ALIGN_RIGHT) {
            // With a right edge of 100, no margin and an image 16 wide, the image starts at 80 and
            // the text must end at 78.
            const int x = r.right - il.margin.right - w - 4;
            ImageList_Draw(il.himl, index, dc, x, y, ILD_TRANSPARENT);
            r.right = x - 2;
        } else if (il.uAlign == BUTTON_IMAGELIST_ALIGN_CENTER) {
            // A centred image takes no room from the text, which is then drawn over it. Alignment
            // at the top or bottom is treated like the left side.
            ImageList_Draw(il.himl, index, dc, (r.left + r.right - w) / 2, y, ILD_TRANSPARENT);
        } else {
            const int x = r.left + il.margin.left + 4;
            ImageList_Draw(il.himl, index, dc, x, y, ILD_TRANSPARENT);
            r.left = x + w + 2;
        }
        return r;
    }
    HICON icon = reinterpret_cast<HICON>(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0));
    if (icon && (GetWindowLongPtrW(button, GWL_STYLE) & BS_ICON)) {
        // At most 16 pixels, less in a low button. With a right edge of 100 the icon covers 78 to
        // 94 and the text ends at 76.
        const int size = std::min<int>(16, r.bottom - r.top - 4);
        DrawIconEx(dc, r.right - size - 6, (r.top + r.bottom - size) / 2, icon, size, size, 0, nullptr, DI_NORMAL);
        r.right -= size + 8;
    }
    return r;
}

}  // namespace

void PaintPushButton(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    // The rounded face leaves the corners of the rectangle free, so what lies behind the button
    // has to be there first.
    PaintBackground(*c.state, c.hwnd, dc, r);
    const LRESULT st = SendMessageW(c.hwnd, BM_GETSTATE, 0, 0);
    const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
    const bool enabled = IsWindowEnabled(c.hwnd);
    // A checked button counts as pressed, so one that keeps its check stays drawn as pushed in.
    const bool pressed = (st & BST_PUSHED) || (st & BST_CHECKED);
    // The button type is a number in the low bits and not a set of flags, so it has to be masked
    // and compared.
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const Gradient& face = pressed ? k.buttonPressed : (c.hot && enabled ? k.buttonHot : k.button);
    RoundGradient(dc, r, face, k.buttonBorder, 5);
    if (isDefault && enabled) {
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        RoundFrame(dc, inner, Mix(k.buttonBorder, face.top, 0.35), 4);
    }
    RECT content = r;
    InflateRect(&content, -3, -2);
    // Done before the image is placed, so image and text move together by one pixel.
    if (pressed) OffsetRect(&content, 1, 1);
    content = DrawButtonImage(c.hwnd, dc, content, enabled);
    FontScope font(dc, FontOf(c.hwnd));
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    // DT_VCENTER works only together with DT_SINGLELINE, so text over several lines starts at the
    // top of the content area.
    if (style & BS_MULTILINE) flags = DT_CENTER | DT_WORDBREAK;
    if (HideAccelerators(c.hwnd)) flags |= DT_HIDEPREFIX;
    const Rgb text = enabled ? k.buttonText : Faded(k.buttonText, Mix(face.top, face.bottom, 0.5));
    Text(dc, WindowText(c.hwnd), content, flags, text);
    if (GetFocus() == c.hwnd && !HideFocus(c.hwnd)) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        SetTextColor(dc, Cr(k.buttonText));
        SetBkColor(dc, Cr(face.bottom));
        // Drawn by XOR: a second call on the same place would remove the frame, so it relies on
        // the freshly painted face below it.
        DrawFocusRect(dc, &focus);
    }
}

// Paints check boxes and radio buttons. They share the place of the box, the colours and the text,
// and differ in the shape and the mark.
void PaintCheckBox(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    PaintBackground(*c.state, c.hwnd, dc, r);
    FontScope font(dc, FontOf(c.hwnd));
    const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
    const bool enabled = IsWindowEnabled(c.hwnd);
    const LRESULT check = SendMessageW(c.hwnd, BM_GETCHECK, 0, 0);
    const bool pressed = (SendMessageW(c.hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    // Follows the font within limits: a text height of 16 gives a box of 15, a height of 30 gives
    // 18 and a height of 8 gives 11.
    const int size = std::clamp(TextHeight(dc) - 1, 11, 18);
    const bool textLeft = (style & BS_LEFTTEXT) != 0;
    RECT box;
    box.top = (r.top + r.bottom - size) / 2;
    box.bottom = box.top + size;
    // With BS_LEFTTEXT the box moves to the right end and the text takes the room before it.
    box.left = textLeft ? r.right - size - 1 : r.left + 1;
    box.right = box.left + size;
    Rgb inside = k.checkBox;
    // Pressed outranks hot, since the mouse is usually over the control while it is held down.
    if (pressed) inside = Mix(k.checkBox, k.checkMark, 0.25);
    else if (c.hot && enabled) inside = Mix(k.checkBox, k.selection, 0.12);
    const Rgb border = enabled ? k.checkBorder : Faded(k.checkBorder, k.checkBox);
    const Rgb mark = enabled ? k.checkMark : Faded(k.checkMark, k.checkBox);
    if (c.kind == Kind::Radio) {
        HBRUSH fill = CreateSolidBrush(Cr(inside));
        HPEN pen = CreatePen(PS_SOLID, 1, Cr(border));
        HGDIOBJ ob = SelectObject(dc, fill), op = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        // Brush and pen must be out of the DC before they are deleted, so the old ones go back
        // first.
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(fill);
        DeleteObject(pen);
        if (check == BST_CHECKED) {
            HBRUSH dot = CreateSolidBrush(Cr(mark));
            // An ellipse is outlined with the current pen, so the pen takes the colour of the mark
            // to keep the dot in one colour.
            HPEN none = CreatePen(PS_SOLID, 1, Cr(mark));
            ob = SelectObject(dc, dot);
            op = SelectObject(dc, none);
            // A box of 15 gives an inset of 5 and so a dot 5 wide.
            const int inset = size / 3;
            Ellipse(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
            SelectObject(dc, ob);
            SelectObject(dc, op);
            DeleteObject(dot);
            DeleteObject(none);
        }
    } else {
        FillSolid(dc, box, inside);
        FrameRect1(dc, box, border);
        if (check == BST_CHECKED) {
            HPEN pen = CreatePen(PS_SOLID, std::max(2, size / 6), Cr(mark));
            HGDIOBJ op = SelectObject(dc, pen);
            // Points are given as parts of the box size, so the tick grows with the font. For a
            // size of 12 they are (3, 6), (5, 8) and (9, 3) from the box corner, drawn 2 pixels
            // thick.
            const POINT tick[3] = {{box.left + size / 4, box.top + size / 2},
                                   {box.left + size * 5 / 12, box.top + size * 7 / 10},
                                   {box.left + size * 3 / 4, box.top + size / 4}};
            Polyline(dc, tick, 3);
            SelectObject(dc, op);
            DeleteObject(pen);
        } else if (check == BST_INDETERMINATE) {
            // The third state is a filled square in the middle: a size of 12 is reduced by 3 on
            // each side to 6.
            RECT inner = box;
            InflateRect(&inner, -size / 4, -size / 4);
            FillSolid(dc, inner, mark);
        }
    }
    RECT text = r;
    if (textLeft) text.right = box.left - 4;
    else text.left = box.right + 4;
    UINT flags = (style & BS_MULTILINE) ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (HideAccelerators(c.hwnd)) flags |= DT_HIDEPREFIX;
    const Rgb colour = enabled ? SurfaceText(*c.state, c.hwnd) : k.disabledText;
    const std::wstring caption = WindowText(c.hwnd);
    Text(dc, caption, text, flags, colour);
    if (GetFocus() == c.hwnd && !HideFocus(c.hwnd) && !caption.empty()) {
        RECT measure = text;
        // DT_CALCRECT measures without drawing and leaves the top where it was, so the height is
        // centred by hand below. A text 13 high in an area from 0 to 21 gets a focus frame from 3
        // to 18.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure, flags | DT_CALCRECT);
        const int h = measure.bottom - measure.top;
        measure.top = (text.top + text.bottom - h) / 2 - 1;
        measure.bottom = measure.top + h + 2;
        measure.left -= 1;
        // Keeps the frame inside the control when the text is as wide as its area.
        measure.right = std::min(measure.right + 1, r.right);
        SetTextColor(dc, Cr(colour));
        DrawFocusRect(dc, &measure);
    }
}

// The order matters: frame first, then background behind the caption to break the line, then the
// caption. Background is asked for only in that strip, not for the inside of the group.
void PaintGroup(const Control& c, HDC dc) {
    const Skin& k = c.state->skin;
    RECT r;
    GetClientRect(c.hwnd, &r);
    FontScope font(dc, FontOf(c.hwnd));
    const int th = TextHeight(dc);
    RECT frame = r;
    // Starts the frame half a text line lower, so its top line runs through the middle of the
    // caption.
    frame.top += th / 2;
    RoundFrame(dc, frame, k.groupBorder, 6);
    const std::wstring caption = WindowText(c.hwnd);
    // Without a caption the top line stays unbroken.
    if (caption.empty()) return;
    UINT flags = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_END_ELLIPSIS;
    if (HideAccelerators(c.hwnd)) flags |= DT_HIDEPREFIX;
    RECT text = {r.left + 9, r.top, r.right - 9, r.top + th};
    RECT measure = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure, flags | DT_CALCRECT);
    // Three pixels wider than the measured text on each side, but ending at least 6 pixels before
    // the right edge, so that a long caption leaves the corner of the frame alone.
    RECT behind = {text.left - 3, r.top, std::min(measure.right + 3, r.right - 6), r.top + th};
    PaintBackground(*c.state, c.hwnd, dc, behind);
    Text(dc, caption, text, flags, IsWindowEnabled(c.hwnd) ? k.groupText : k.disabledText);
}

// Translates the styles of a static control into DrawTextW flags, so a label breaks, aligns and
// shortens its text as its style asks.
void PaintLabel(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    PaintBackground(*c.state, c.hwnd, dc, r);
    const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
    UINT flags = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: flags |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: flags |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: flags |= DT_SINGLELINE; break;
    default: flags |= DT_WORDBREAK; break;
    }
    // Vertical centring needs a single line, so the word break chosen above is taken out again.
    if (style & SS_CENTERIMAGE) flags = (flags & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // With SS_NOPREFIX an '&' is ordinary text, so there is no accelerator mark to hide.
    if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    else if (HideAccelerators(c.hwnd)) flags |= DT_HIDEPREFIX;
    // The three styles are values of a two-bit field: SS_WORDELLIPSIS has both bits set, so
    // testing single bits would confuse it with the others.
    if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS) flags |= DT_END_ELLIPSIS;
    if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS) flags |= DT_PATH_ELLIPSIS;
    if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS) flags |= DT_WORD_ELLIPSIS;
    Rgb colour = SurfaceText(*c.state, c.hwnd);
    // Later choices win: the link colour replaces the surface text, and a disabled label loses
    // both.
    if (RoleOf(c.hwnd) == Role::Link) colour = c.hot ? k.linkHot : k.link;
    if (!IsWindowEnabled(c.hwnd)) colour = k.disabledText;
    FontScope font(dc, FontOf(c.hwnd));
    Text(dc, WindowText(c.hwnd), r, flags, colour);
}

// Draws the icon or bitmap the control holds. Both handles stay with the control and are not
// deleted here; if there is none, the background alone is left.
void PaintPicture(const Control& c, HDC dc, const RECT& r) {
    PaintBackground(*c.state, c.hwnd, dc, r);
    const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
        HICON icon = reinterpret_cast<HICON>(SendMessageW(c.hwnd, STM_GETICON, 0, 0));
        if (!icon) return;
        ICONINFO info{};
        // Used when the size of the icon cannot be read.
        int w = 32, h = 32;
        if (GetIconInfo(icon, &info)) {
            BITMAP bm{};
            if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
                w = bm.bmWidth;
                // An icon without a colour bitmap keeps two masks one above the other, so a mask
                // 64 high means an icon of 32.
                h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            }
            // GetIconInfo makes new bitmaps for the caller, and each paint would lose two of them
            // if they were not deleted.
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        if (style & SS_REALSIZECONTROL) {
            // The shorter side counts, so the icon stays square: a control of 40 by 30 gives 30.
            const int side = std::min<int>(r.right - r.left, r.bottom - r.top);
            w = h = side;
        }
        int x = 0, y = 0;
        if (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) {
            x = (r.right - r.left - w) / 2;
            y = (r.bottom - r.top - h) / 2;
        }
        DrawIconEx(dc, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
        return;
    }
    HBITMAP bmp = reinterpret_cast<HBITMAP>(SendMessageW(c.hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP bm{};
    if (!bmp || !GetObjectW(bmp, sizeof bm, &bm)) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bmp);
    const bool stretch = (style & SS_REALSIZECONTROL) != 0;
    const int w = stretch ? r.right - r.left : bm.bmWidth, h = stretch ? r.bottom - r.top : bm.bmHeight;
    // Bitmaps of 32 bits are blended by their alpha channel, which AlphaBlend expects already
    // multiplied into the colours. Others are copied without transparency.
    if (bm.bmBitsPixel == 32) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, 0, 0, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, blend);
    } else {
        // HALFTONE averages pixels when shrinking instead of dropping lines.
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, w, h, src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
    // A bitmap can be selected into one DC at a time, so it is released before the DC goes away.
    SelectObject(src, old);
    DeleteDC(src);
}

// The body starts at the lower edge of the first tab. With no tab to measure it starts 2 pixels
// above the display area, but not above the control.
RECT TabBody(HWND tab) {
    RECT client;
    GetClientRect(tab, &client);
    RECT body = client;
    RECT item;
    if (TabCtrl_GetItemCount(tab) > 0 && TabCtrl_GetItemRect(tab, 0, &item)) {
        body.top = item.bottom;
    } else {
        RECT display = client;
        TabCtrl_AdjustRect(tab, FALSE, &display);
        body.top = std::max<LONG>(0, display.top - 2);
    }
    return body;
}

// Tabs overlap, so the order makes the picture: unselected tabs, the frame of the body, then the
// selected tab over both.
void PaintTab(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    PaintBackground(*c.state, c.hwnd, dc, r);
    const RECT body = TabBody(c.hwnd);
    const int count = TabCtrl_GetItemCount(c.hwnd);
    const int selected = TabCtrl_GetCurSel(c.hwnd);
    const bool enabled = IsWindowEnabled(c.hwnd);
    HIMAGELIST images = TabCtrl_GetImageList(c.hwnd);
    FontScope font(dc, FontOf(c.hwnd));
    auto drawTab = [&](int i) {
        RECT item;
        if (!TabCtrl_GetItemRect(c.hwnd, i, &item)) return;
        const bool active = i == selected;
        // The selected tab grows by 2 pixels to each side and upwards, so one from 60 to 120
        // covers 58 to 122 and lies over its neighbours.
        if (active) {
            item.left -= 2;
            item.right += 2;
            item.top -= 2;
            item.bottom = body.top + 1;
        } else {
            item.top += 1;
            item.bottom = body.top + 1;
        }
        const Gradient& face = active ? k.tabActive : k.tab;
        RECT shape = item;
        shape.bottom += 4;  // rounded at the top only: the bottom corners fall under the body line
        // Saving the DC state lets RestoreDC take back the clipping, which would otherwise cut off
        // everything drawn later.
        SaveDC(dc);
        IntersectClipRect(dc, item.left, item.top, item.right, item.bottom);
        RoundGradient(dc, shape, face, k.tabBorder, 6);
        RestoreDC(dc, -1);
        // Covers the body's top line below the selected tab with the page colour, so tab and page
        // join. The pixel left out on each side keeps the tab's own border.
        if (active) FillSolid(dc, RECT{item.left + 1, body.top, item.right - 1, body.top + 1}, k.page.top);
        wchar_t text[128] = {};
        TCITEMW ti{};
        ti.mask = TCIF_TEXT | TCIF_IMAGE;
        ti.pszText = text;
        // One less than the buffer, which starts zeroed, so the text is terminated; longer
        // captions are cut.
        ti.cchTextMax = 127;
        TabCtrl_GetItem(c.hwnd, i, &ti);
        RECT content = item;
        content.top += active ? 1 : 0;
        content.bottom = body.top;
        content.left += 6;
        // An index of -1 means the tab has no image.
        if (images && ti.iImage >= 0) {
            int w = 0, h = 0;
            ImageList_GetIconSize(images, &w, &h);
            ImageList_Draw(images, ti.iImage, dc, content.left, (content.top + content.bottom - h) / 2,
                           ILD_TRANSPARENT);
            content.left += w + 2;
        }
        const Rgb fg = active ? k.tabActiveText : k.tabText;
        // A disabled tab fades its text towards the middle colour of its face.
        const Rgb colour = enabled ? fg : Faded(fg, Mix(face.top, face.bottom, 0.5));
        UINT flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
        if (HideAccelerators(c.hwnd)) flags |= DT_HIDEPREFIX;
        Text(dc, text, content, flags, colour);
        if (active && GetFocus() == c.hwnd && !HideFocus(c.hwnd)) {
            RECT focus = item;
            InflateRect(&focus, -3, -3);
            focus.bottom = body.top - 1;
            SetTextColor(dc, Cr(colour));
            DrawFocusRect(dc, &focus);
        }
    };
    for (int i = 0; i < count; ++i)
        if (i != selected) drawTab(i);
    FrameRect1(dc, body, k.tabBorder);
    // The selection is -1 when no tab is selected.
    if (selected >= 0) drawTab(selected);
}

// Fills the whole area with the track, then lays the finished part over it one pixel inside.
void PaintProgress(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    FillSolid(dc, r, k.progressTrack);
    PBRANGE range{};
    SendMessageW(c.hwnd, PBM_GETRANGE, FALSE, LPARAM(&range));
    const int pos = static_cast<int>(SendMessageW(c.hwnd, PBM_GETPOS, 0, 0));
    // An empty range leaves just the track and would otherwise divide by zero below.
    if (range.iHigh <= range.iLow) return;
    // Position 65 in a range of 0 to 100 gives 0.65, so a bar area 200 wide is filled for 130
    // pixels. The limits keep a position outside the range within the track.
    const double part = std::clamp((pos - range.iLow) / double(range.iHigh - range.iLow), 0.0, 1.0);
    RECT bar = r;
    InflateRect(&bar, -1, -1);
    // A vertical bar grows from the bottom, so its top moves; a horizontal one grows from the
    // left.
    if (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & PBS_VERTICAL)
        bar.top = bar.bottom - static_cast<LONG>((bar.bottom - bar.top) * part);
    else
        bar.right = bar.left + static_cast<LONG>((bar.right - bar.left) * part);
    // Nothing is left to draw at position 0 or in a very small control; the light line below would
    // still paint a row.
    if (bar.right <= bar.left || bar.bottom <= bar.top) return;
    // The last rectangle has the full inner height at every position and does not shrink with the
    // bar.
    FillGradient(dc, bar, k.progressBar, RECT{r.left, r.top + 1, r.right, r.bottom - 1});
    // A light line along the top gives the bar some depth.
    FillSolid(dc, RECT{bar.left, bar.top, bar.right, bar.top + 1}, Mix(k.progressBar.top, Rgb{255, 255, 255}, 0.4));
}

// One window holds both buttons, so the hot flag does not tell which half is meant; the mouse
// position decides that.
void PaintUpDown(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    PaintBackground(*c.state, c.hwnd, dc, r);
    const bool horizontal = (GetWindowLongPtrW(c.hwnd, GWL_STYLE) & UDS_HORZ) != 0;
    const bool enabled = IsWindowEnabled(c.hwnd);
    POINT mouse;
    GetCursorPos(&mouse);
    ScreenToClient(c.hwnd, &mouse);
    // The high bit of the key state means held down. Asking for the capture as well leaves out a
    // press that began in another window.
    const bool down = GetCapture() == c.hwnd && (GetKeyState(VK_LBUTTON) & 0x8000);
    // The second half starts where the first ends, so an odd size leaves no gap: a height of 21
    // splits into 10 and 11.
    RECT halves[2] = {r, r};
    if (horizontal) {
        halves[0].right = (r.left + r.right) / 2;
        halves[1].left = halves[0].right;
    } else {
        halves[0].bottom = (r.top + r.bottom) / 2;
        halves[1].top = halves[0].bottom;
    }
    for (int i = 0; i < 2; ++i) {
        const bool over = c.hot && PtInRect(&halves[i], mouse);
        const Gradient& face = !enabled ? k.button : (over && down ? k.buttonPressed : (over ? k.buttonHot : k.button));
        RoundGradient(dc, halves[i], face, k.buttonBorder, 3);
        const Rgb arrow = enabled ? k.buttonText : Faded(k.buttonText, face.bottom);
        if (horizontal) {
            // Left and right arrows: a column of rows growing or shrinking.
            const RECT& b = halves[i];
            // A half 20 high gives h = 5, so the arrow is six columns with heights of 1, 3, 5, 7,
            // 9 and 11. The first half has its tip on the left, the second mirrors it.
            const int h = std::max<int>(2, (b.bottom - b.top) / 4);
            const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
            for (int j = 0; j <= h; ++j) {
                const int x = i == 0 ? cx - h / 2 + j : cx + h / 2 - j;
                FillSolid(dc, RECT{x, cy - j, x + 1, cy + j + 1}, arrow);
            }
        } else {
            DrawArrow(dc, halves[i], arrow, i == 0);
        }
    }
}

// Paints the closed part of a drop-down list: field, arrow button and the selected entry, which is
// asked from the control at each paint.
void PaintCombo(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    const bool enabled = IsWindowEnabled(c.hwnd);
    const bool dropped = SendMessageW(c.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const Rgb field = enabled ? k.field : Mix(k.field, k.window.bottom, 0.4);
    FillSolid(dc, r, field);
    FrameRect1(dc, r, c.hot || dropped ? k.buttonBorder : k.fieldBorder);
    // The arrow button is as wide as a system scroll bar, so it follows the user's settings.
    const int arrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT button = {r.right - arrowWidth - 1, r.top + 1, r.right - 1, r.bottom - 1};
    const Gradient& face = dropped ? k.buttonPressed : (c.hot && enabled ? k.buttonHot : k.button);
    FillGradient(dc, button, face, button);
    FillSolid(dc, RECT{button.left - 1, button.top, button.left, button.bottom}, k.fieldBorder);
    DrawArrow(dc, button, enabled ? k.buttonText : Faded(k.buttonText, face.bottom), false);
    const int sel = static_cast<int>(SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0));
    std::wstring text;
    // Without a selection the index is negative and the field stays empty.
    if (sel >= 0) {
        const LRESULT len = SendMessageW(c.hwnd, CB_GETLBTEXTLEN, sel, 0);
        if (len > 0) {
            // CB_GETLBTEXT also writes a closing zero, so the buffer is one longer and is then cut
            // to the copied length: "abc" needs 4 and ends at 3.
            text.resize(static_cast<size_t>(len) + 1);
            text.resize(static_cast<size_t>(SendMessageW(c.hwnd, CB_GETLBTEXT, sel, LPARAM(text.data()))));
        }
    }
    RECT area = {r.left + 2, r.top + 2, button.left - 2, r.bottom - 2};
    // While the list is open the field loses its highlight, even with the focus.
    const bool focused = GetFocus() == c.hwnd && !dropped;
    if (focused) FillSolid(dc, area, k.selection);
    RECT textArea = area;
    textArea.left += 2;
    FontScope font(dc, FontOf(c.hwnd));
    const Rgb colour = !enabled ? k.disabledText : (focused ? k.selectionText : k.fieldText);
    Text(dc, text, textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, colour);
    if (focused && !HideFocus(c.hwnd)) {
        SetTextColor(dc, Cr(k.selectionText));
        SetBkColor(dc, Cr(k.selection));
        DrawFocusRect(dc, &area);
    }
}

// The list box keeps scrolling, item places and selection itself; this method asks for them and
// paints the visible rows from the top one down.
void PaintList(const Control& c, HDC dc, const RECT& r) {
    const Skin& k = c.state->skin;
    const bool enabled = IsWindowEnabled(c.hwnd);
    // Filled whole, so the room below the last row is covered too.
    FillSolid(dc, r, k.field);
    const int count = static_cast<int>(SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0));
    const int caret = static_cast<int>(SendMessageW(c.hwnd, LB_GETCARETINDEX, 0, 0));
    const bool focused = GetFocus() == c.hwnd && !HideFocus(c.hwnd);
    FontScope font(dc, FontOf(c.hwnd));
    for (int i = static_cast<int>(SendMessageW(c.hwnd, LB_GETTOPINDEX, 0, 0)); i >= 0 && i < count; ++i) {
        RECT item;
        if (SendMessageW(c.hwnd, LB_GETITEMRECT, i, LPARAM(&item)) == LB_ERR) break;
        // Rows below the visible area end the loop; a row partly inside is still drawn.
        if (item.top >= r.bottom) break;
        // Works for lists with one or with several selected rows. LB_ERR is negative and so counts
        // as not selected.
        const bool selected = SendMessageW(c.hwnd, LB_GETSEL, i, 0) > 0;
        if (selected) FillSolid(dc, item, enabled ? k.selection : Mix(k.selection, k.field, 0.5));
        // A failed length query counts as 0, so the buffer has room for at least the closing zero.
        std::wstring text(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(c.hwnd, LB_GETTEXTLEN, i, 0))) + 1,
                          L'\0');
        text.resize(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(c.hwnd, LB_GETTEXT, i, LPARAM(text.data())))));
        RECT textArea = item;
        textArea.left += 2;
        const Rgb colour = !enabled ? k.disabledText : (selected ? k.selectionText : k.fieldText);
        Text(dc, text, textArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS, colour);
        // The caret row can differ from the selected one in a list with multiple selection, so the
        // colours follow this row's own state.
        if (focused && i == caret) {
            SetTextColor(dc, Cr(selected ? k.selectionText : k.fieldText));
            SetBkColor(dc, Cr(selected ? k.selection : k.field));
            DrawFocusRect(dc, &item);
        }
    }
}

// Paints over the system's border, which lies outside the client area, and leaves windows without
// a border alone.
void PaintFieldBorder(const Control& c, Rgb border) {
    const LONG_PTR style = GetWindowLongPtrW(c.hwnd, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(c.hwnd, GWL_EXSTYLE);
    const bool edge = (exStyle & WS_EX_CLIENTEDGE) != 0;
    if (!edge && !(style & WS_BORDER)) return;
    HDC dc = GetWindowDC(c.hwnd);
    if (!dc) return;
    RECT r;
    GetWindowRect(c.hwnd, &r);
    // A window DC has its origin at the window's corner, so screen coordinates are moved there:
    // (100, 50)-(300, 80) becomes (0, 0)-(200, 30).
    OffsetRect(&r, -r.left, -r.top);
    FrameRect1(dc, r, border);
    // A client edge is two pixels wide by default. The outer ring shows the border colour and the
    // inner one takes the control's fill, so one thin line remains visible; WS_BORDER adds a third
    // ring, also filled.
    if (edge) {
        InflateRect(&r, -1, -1);
        const Skin& k = c.state->skin;
        FrameRect1(dc, r, c.kind == Kind::Progress ? k.progressTrack : k.field);
        if (style & WS_BORDER) {
            InflateRect(&r, -1, -1);
            FrameRect1(dc, r, k.field);
        }
    }
    ReleaseDC(c.hwnd, dc);
}

// Draws one ring in the panel's border colour, and only if a style gives the window a border to
// draw on.
void PaintPanelBorder(const Control& c) {
    if (!(GetWindowLongPtrW(c.hwnd, GWL_STYLE) & WS_BORDER) &&
        !(GetWindowLongPtrW(c.hwnd, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)))
        return;
    HDC dc = GetWindowDC(c.hwnd);
    if (!dc) return;
    RECT r;
    GetWindowRect(c.hwnd, &r);
    OffsetRect(&r, -r.left, -r.top);
    FrameRect1(dc, r, c.state->skin.panelBorder);
    ReleaseDC(c.hwnd, dc);
}

}  // namespace bv::skin::detail
