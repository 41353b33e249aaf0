#pragma once
// The labels that act as links (web page, mail) and the hints of the details window.
#include <windows.h>

#include <string>

namespace bv::updater {

struct MainWindow;

// Bold fonts, hand cursor, underline under the mouse, and the hint window for the labels
// and the action button that show a hint.
void SetUpLinks(MainWindow& window);

// Sets the hint of a control (an empty hint shows nothing).
void SetLinkHint(HWND tooltip, HWND control, const std::string& text);

// Width at 96 DPI that `text` needs in the link's font.
int LinkTextWidth(HWND link, const std::string& text);

// Opens the web page in the browser, maximised, when it is an http or https address.
void OpenWebPageLink(HWND owner, const std::string& webPage);

// Opens a new mail to the address, when it is a plain mail address.
void OpenMailLink(HWND owner, const std::string& mail);

}  // namespace bv::updater
