/*
 * Reads list box lines out as UTF-8 and replaces one in place.
 */
#include "shell/list_lines.h"

#include "win/text.h"

namespace bv {

std::string ListLine(HWND list, size_t index) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) return {};
    // LB_GETTEXTLEN leaves out the final null that LB_GETTEXT writes: "abc" gives 3, needs 4, and
    // is cut back to 3.
    std::wstring text(size_t(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, index, LPARAM(text.data()));
    text.resize(size_t(length));
    return Narrow(text);
}

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) lines.push_back(ListLine(list, size_t(i)));
    return lines;
}

void SetListLine(HWND list, size_t index, const std::string& text) {
    // A line is replaced by deleting and inserting, and deleting the selected line drops the
    // selection, so it is read first.
    LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(list, LB_DELETESTRING, index, 0);
    SendMessageW(list, LB_INSERTSTRING, index, LPARAM(Widen(text).c_str()));
    if (selected != LB_ERR) SendMessageW(list, LB_SETCURSEL, selected, 0);
}

}  // namespace bv
