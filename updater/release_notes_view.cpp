/*
 * Fills a rich edit box with release notes, formatting line by line. PrepareNotesBox subclasses
 * the box and sets its default look; ShowReleaseNotes then empties it and appends each line at the
 * end with heading or body attributes from Format.
 */
#include "updater/release_notes_view.h"

#include <commctrl.h>
#include <richedit.h>

#include "win/text.h"

namespace bv::updater {

namespace {

// Rich edit heights are in twips, twentieths of a point, so 10 points are 200 and 12 points are
// 240.
constexpr LONG kBodyTwips = 10 * 20;
constexpr LONG kHeadingTwips = 12 * 20;

CHARFORMAT2W Format(bool heading) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE | CFM_FACE;
    format.dwEffects = heading ? CFE_BOLD : 0;
    format.yHeight = heading ? kHeadingTwips : kBodyTwips;
    format.crTextColor = heading ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT);
    wcscpy_s(format.szFaceName, L"Tahoma");
    return format;
}

// The dialog selects all the text of an edit box that gets the focus; the notes keep none.
LRESULT CALLBACK NotesBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_GETDLGCODE) return DefSubclassProc(hwnd, msg, wp, lp) & ~LRESULT(DLGC_HASSETSEL);
    // The subclass has to come off before the window is gone; the id 1 must match the one given to
    // SetWindowSubclass.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, NotesBoxProc, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void PrepareNotesBox(HWND box) {
    SetWindowSubclass(box, NotesBoxProc, 1, 0);
    CHARFORMAT2W format = Format(false);
    SendMessageW(box, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&format));
    SendMessageW(box, EM_SETTARGETDEVICE, 0, 1);  // a line width of 1 means: never wrap
}

void ShowReleaseNotes(HWND box, const std::vector<NoteLine>& lines) {
    SetWindowTextW(box, L"");
    bool first = true;
    for (const NoteLine& line : lines) {
        // Attributes first, then the text: each line carries its own.
        GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
        LRESULT end = SendMessageW(box, EM_GETTEXTLENGTHEX, WPARAM(&length), 0);
        // An empty selection at the end makes the next format apply to the text inserted there and
        // leaves earlier lines alone.
        SendMessageW(box, EM_SETSEL, WPARAM(end), LPARAM(end));
        CHARFORMAT2W format = Format(line.IsHeading);
        SendMessageW(box, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
        // The break goes in front of each line but the first, so the notes don't end in an empty
        // line.
        std::wstring text = (first ? L"" : L"\r\n") + Widen(line.Text);
        SendMessageW(box, EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
        first = false;
    }
    // Puts the caret back at the start with nothing selected, as the appending left it at the end.
    SendMessageW(box, EM_SETSEL, 0, 0);
}

}  // namespace bv::updater
