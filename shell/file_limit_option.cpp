/*
 * Sets the range and first value of the spin control, and reads the limit back from the box's
 * text.
 */
#include "shell/file_limit_option.h"

#include <windows.h>
#include <commctrl.h>

#include "base/file_limit.h"
#include "shell/main_window.h"
#include "shell/resource.h"

namespace bv {

void RegisterFileLimitOption(MainWindow& form) {
    // The 32-bit messages are needed: UDM_SETRANGE stops at 32,767, below even the default.
    SendMessageW(form.Item(IDC_seMaxFilesSpin), UDM_SETRANGE32, WPARAM(kDefaultFileLimit), LPARAM(kMostFileLimit));
    SendMessageW(form.Item(IDC_seMaxFilesSpin), UDM_SETPOS32, 0, LPARAM(kDefaultFileLimit));
}

std::optional<long long> FileLimitFromWindow(const MainWindow& form) { return ParseFileLimit(form.Text(IDC_seMaxFiles)); }

}  // namespace bv
