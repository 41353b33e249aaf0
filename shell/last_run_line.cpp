/*
 * Reads the record of the last unattended run during the window's restore steps and shows a notice
 * if it deserves one. That step also stores the log path in a shared LastRunLine, from which the
 * link's click handler later opens the log.
 */
#include "shell/last_run_line.h"

#include <windows.h>

#include <memory>

#include "base/last_run.h"
#include "shell/main_window.h"
#include "shell/resource.h"
#include "shell/schedule_msg.h"
#include "shell/unattended_run.h"
#include "win/string_table.h"
#include "win/unique_handle.h"

namespace bv {

namespace {

// Held by both handlers through a shared_ptr: WM_SETFONT does not hand over the font, so it must
// live as long as the link may draw with it.
struct LastRunLine {
    std::string logPath;
    UniqueGdiObject linkFont;
};

HFONT UnderlinedFontOf(HWND control) {
    LOGFONTW font{};
    HFONT base = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null for a control that uses the system font, so a stock font is copied
    // instead.
    GetObjectW(base ? base : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfUnderline = TRUE;
    return CreateFontIndirectW(&font);
}

}  // namespace

void RegisterLastRunLine(MainWindow& form, const std::string& settingsPath) {
    auto line = std::make_shared<LastRunLine>();
    MainWindow* f = &form;
    form.restoreSettings.push_back([f, line, settingsPath] {
        std::optional<LastRun> run = ReadLastRun(LastRunPathFor(settingsPath));
        if (!run || !DeservesNotice(*run)) return;
        const std::string what =
            FormatMsg(LoadMsg(run->outcome == 1 ? IDS_LASTRUN_WARNINGS : IDS_LASTRUN_FAILED), {run->reason});
        f->SetText(IDC_lLastRun, FormatMsg(LoadMsg(IDS_LASTRUN_LINE), {run->when, what}));
        ShowWindow(f->Item(IDC_lLastRun), SW_SHOW);
        line->logPath = run->logPath;
        if (!line->logPath.empty()) {
            HWND link = f->Item(IDC_lLastRunLog);
            line->linkFont.reset(UnderlinedFontOf(link));
            SendMessageW(link, WM_SETFONT, WPARAM(line->linkFont.get()), FALSE);
            f->SetText(IDC_lLastRunLog, LoadMsg(IDS_LASTRUN_OPEN_LOG));
            ShowWindow(link, SW_SHOW);
        }
        // The line is on the Save tab: that tab is the one shown.
        f->SetActivePageIndex(0);
    });
    form.OnCommand(IDC_lLastRunLog, [f, line](int code) {
        if (code == STN_CLICKED && !line->logPath.empty()) OpenLogFile(f->Handle(), line->logPath);
    });
}

}  // namespace bv
